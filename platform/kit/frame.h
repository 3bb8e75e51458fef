#pragma once
// The frame: the root view, opened in a native window. It turns the window's events into
// mouse and key dispatch (capture, enter and exit, wheel, keyboard hooks first), collects
// dirty regions and redraws them from idle, scales everything by its zoom (the UI scale),
// and shows tooltips after a delay.
#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "kit/timer.h"
#include "kit/view_container.h"

struct _cairo_surface;

namespace lx1::native {
struct window_event;
}

namespace lx1::kit {

class CFrame;

class IKeyboardHook {
 public:
  virtual ~IKeyboardHook() = default;
  // 1 when handled (the key goes no further), -1 when not.
  virtual int32_t onKeyDown(const VstKeyCode& code, CFrame* frame) = 0;
  virtual int32_t onKeyUp(const VstKeyCode& code, CFrame* frame) = 0;
};

// The look of the kit-drawn option menu (the option menu itself comes with its control).
struct GenericOptionMenuTheme {
  SharedPointer<CFontDesc> font;
  CColor backgroundColor{64, 64, 64, 235};
  CColor textColor{255, 255, 255, 255};
  CColor selectedTextColor{255, 255, 255, 255};
  CColor selectedBackgroundColor{0, 0, 255, 255};
  CColor disabledTextColor{150, 150, 150, 255};
  CColor titleTextColor{150, 150, 150, 255};
  CColor separatorColor{100, 100, 100, 255};
  CPoint inset{5, 5};
  uint32_t menuAnimationTime = 160;
};

// The look of the kit-drawn dialogs (message boxes, the save dialog) opened over a frame.
struct DialogTheme {
  CColor background{240, 240, 240, 255};
  CColor text{20, 20, 20, 255};
  CColor fieldBackground{255, 255, 255, 255};
  CColor fieldFrame{140, 140, 140, 255};
  CColor folderText{30, 60, 140, 255};
  CColor selectedBackground{200, 215, 240, 255};
  CColor buttonBackground{255, 255, 255, 255};
  CColor buttonHovered{235, 240, 248, 255};
  CColor buttonPressed{170, 190, 215, 255};
  CColor buttonFrame{140, 140, 140, 255};
  CColor primaryButtonFrame{40, 100, 190, 255};
};

// How a dialog over a native window looks: the zoom and dialog theme of the frame open in
// that window, the defaults (zoom 1) for a window without one.
struct DialogLook {
  double zoom = 1.0;
  DialogTheme theme;
};
DialogLook dialogLookFor(void* window);

enum class PlatformType { kDefaultNative = 0 };
class IPlatformFrameConfig {};
class VSTGUIEditorInterface {};

class CFrame : public CViewContainer {
 public:
  CFrame(const CRect& size, VSTGUIEditorInterface* editor = nullptr);
  ~CFrame() override;

  // Opens the frame in the native window (the frame-parent handle of a framework window).
  // False when the window is not there.
  bool open(void* parent, PlatformType type = PlatformType::kDefaultNative, IPlatformFrameConfig* config = nullptr);
  // Leaves the window: no more events or drawing; the views are released.
  void close();
  bool isOpen() const { return handle_ != nullptr; }
  void* getPlatformHandle() const { return handle_; }

  // Draws what became dirty since the last call and runs the thread's due timers.
  void idle();
  void invalid() override { invalidRect(getViewSize()); }
  void invalidRect(const CRect& rect) override;  // in frame units
  bool hasDirtyRegion() const { return !dirty_.empty(); }

  // The UI scale: one unit is zoom physical pixels.
  bool setZoom(double zoom);
  double getZoom() const { return zoom_; }

  void enableTooltips(bool state, uint32_t delayTimeMs = 1000);
  bool tooltipsEnabled() const { return tooltips_; }
  std::string getShownTooltip() const { return tooltipShown_ ? tooltipText_ : std::string(); }

  void registerKeyboardHook(IKeyboardHook* hook);
  void unregisterKeyboardHook(IKeyboardHook* hook);
  bool setFocusView(CView* view);
  CView* getFocusView() const { return focus_.get(); }
  CView* getMouseOverView() const { return hover_.get(); }

  // The look of dialogs opened over this frame's window (dialogLookFor).
  void setDialogTheme(const DialogTheme& theme) { dialogTheme_ = theme; }
  const DialogTheme& getDialogTheme() const { return dialogTheme_; }

  void setupGenericOptionMenu(bool enable, GenericOptionMenuTheme theme = GenericOptionMenuTheme());
  bool genericOptionMenuEnabled() const { return genericMenu_; }
  const GenericOptionMenuTheme& getGenericOptionMenuTheme() const { return menuTheme_; }

  // Entry points of the window's events (positions in physical pixels).
  void handleEvent(const native::window_event& event);

  // Dispatch in frame units; the window's events come through these.
  CMouseEventResult onMouseDown(CPoint& where, const CButtonState& buttons) override;
  CMouseEventResult onMouseUp(CPoint& where, const CButtonState& buttons) override;
  CMouseEventResult onMouseMoved(CPoint& where, const CButtonState& buttons) override;
  CMouseEventResult onMouseExited(CPoint& where, const CButtonState& buttons) override;
  bool onWheel(const CPoint& where, const CMouseWheelAxis& axis, const float& distance,
               const CButtonState& buttons) override;
  int32_t onKeyDown(VstKeyCode& key) override;
  int32_t onKeyUp(VstKeyCode& key) override;

  // A view left the tree: the frame lets go of it as hover or focus view.
  void onViewRemoved(CView* view);

  // Draws the whole frame into a bitmap at the frame's zoom (what the window shows).
  SharedPointer<CBitmap> renderToBitmap();

 private:
  void updateHover(const CPoint& where, const CButtonState& buttons);
  void hideTooltip();
  void checkTooltip();
  CRect tooltipRect(CDrawContext* context) const;
  void redraw();
  void drawInto(CDrawContext* context, const CRect& updateRect);

  void* handle_ = nullptr;
  double zoom_ = 1.0;
  std::vector<CRect> dirty_;
  SharedPointer<CView> hover_;
  SharedPointer<CView> focus_;
  std::vector<IKeyboardHook*> hooks_;
  CPoint lastMouse_;

  bool tooltips_ = false;
  uint32_t tooltipDelay_ = 1000;
  bool tooltipShown_ = false;
  bool tooltipArmed_ = false;
  std::string tooltipText_;
  CPoint tooltipAt_;
  CRect tooltipDrawn_;
  std::chrono::steady_clock::time_point hoverSince_;

  bool genericMenu_ = false;
  GenericOptionMenuTheme menuTheme_;
  DialogTheme dialogTheme_;

  _cairo_surface* backing_ = nullptr;  // physical pixels of the window
};

// Draws a view (and its children) into a new bitmap of its size at the scale factor; the
// view need not be attached. nullptr for an empty view.
SharedPointer<CBitmap> renderView(CView* view, double scaleFactor = 1.0);

}  // namespace lx1::kit
