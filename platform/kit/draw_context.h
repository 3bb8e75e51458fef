#pragma once
// Drawing: lines, rectangles, rounded rectangles, ellipses, polygons, bitmaps and text in
// logical units, on cairo. An offscreen context draws into a bitmap of its own.
#include <string>
#include <vector>

#include "kit/base.h"
#include "kit/bitmap.h"
#include "kit/font.h"
#include "kit/geometry.h"

struct _cairo;

namespace lx1::kit {

class CFrame;

// True when text is well-formed UTF-8 (no overlong forms, surrogates or values past U+10FFFF).
bool isValidUtf8(const std::string& text);
// text with every ill-formed sequence replaced by U+FFFD: cairo refuses ill-formed text by
// putting its context into an error state, after which it draws nothing more.
std::string toValidUtf8(const std::string& text);
// The advance width of text in font (the kit's default font when null), in font units (one
// unit per point of the font's size), measured without any view or context.
double measureStringWidth(const CFontDesc* font, const std::string& text);

enum CDrawStyle { kDrawStroked = 0, kDrawFilled, kDrawFilledAndStroked };
enum CHoriTxtAlign { kLeftText = 0, kCenterText, kRightText };

class CDrawMode {
 public:
  enum : int32_t { kAliasing = 0, kAntiAliasing = 1, kNonIntegralMode = 0xF000000 };
  constexpr CDrawMode(int32_t mode = kAliasing) : mode_(mode) {}
  int32_t modeIgnoringIntegralMode() const { return mode_ & ~kNonIntegralMode; }
  bool integralMode() const { return (mode_ & kNonIntegralMode) == 0; }
  bool antiAliased() const { return modeIgnoringIntegralMode() == kAntiAliasing; }
  int32_t operator()() const { return mode_; }

 private:
  int32_t mode_;
};
inline constexpr int32_t kAliasing = CDrawMode::kAliasing;
inline constexpr int32_t kAntiAliasing = CDrawMode::kAntiAliasing;
inline constexpr int32_t kNonIntegralMode = CDrawMode::kNonIntegralMode;

class CLineStyle {
 public:
  CLineStyle() = default;
  explicit CLineStyle(std::vector<double> dashes) : dashes_(std::move(dashes)) {}
  const std::vector<double>& getDashLengths() const { return dashes_; }

 private:
  std::vector<double> dashes_;  // empty: solid
};
inline const CLineStyle kLineSolid{};
inline const CLineStyle kLineOnOffDash{{1.0, 1.0}};

using PointList = std::vector<CPoint>;
using LinePair = std::pair<CPoint, CPoint>;
using LineList = std::vector<LinePair>;

class CDrawContext : public CBaseObject {
 public:
  // Draws on a cairo context the caller keeps alive; scale is its device pixels per unit.
  CDrawContext(_cairo* cr, const CRect& surfaceRect, double scaleFactor);
  ~CDrawContext() override;

  void setLineWidth(double w) { state_.lineWidth = w; }
  double getLineWidth() const { return state_.lineWidth; }
  void setLineStyle(const CLineStyle& s) { state_.lineStyle = s; }
  void setDrawMode(CDrawMode m) { state_.drawMode = m; }
  CDrawMode getDrawMode() const { return state_.drawMode; }
  void setFillColor(const CColor& c) { state_.fillColor = c; }
  CColor getFillColor() const { return state_.fillColor; }
  void setFrameColor(const CColor& c) { state_.frameColor = c; }
  CColor getFrameColor() const { return state_.frameColor; }
  void setFontColor(const CColor& c) { state_.fontColor = c; }
  CColor getFontColor() const { return state_.fontColor; }
  void setFont(const SharedPointer<CFontDesc>& font) { state_.font = font; }
  const SharedPointer<CFontDesc>& getFont() const { return state_.font; }
  void setGlobalAlpha(float a) { state_.globalAlpha = a; }
  float getGlobalAlpha() const { return state_.globalAlpha; }

  // Saves and restores everything above plus the clip and the transform.
  void saveGlobalState();
  void restoreGlobalState();
  // Narrows the clip to rect (in current units); getClipRect answers the clip's bounds.
  void setClipRect(const CRect& rect);
  CRect getClipRect() const;
  // Moves the origin; used inside a save / restore pair.
  void translate(double dx, double dy);
  void scale(double sx, double sy);

  void drawLine(const CPoint& from, const CPoint& to);
  void drawLines(const LineList& lines);
  void drawRect(const CRect& rect, CDrawStyle style = kDrawStroked);
  void drawRoundRect(const CRect& rect, double radius, CDrawStyle style = kDrawStroked);
  void drawEllipse(const CRect& rect, CDrawStyle style = kDrawStroked);
  void drawPolygon(const PointList& points, CDrawStyle style = kDrawStroked);  // closed
  void drawPoint(const CPoint& p, const CColor& c);
  void clearRect(const CRect& rect);  // transparent
  void drawBitmap(CBitmap* bitmap, const CRect& dest, const CPoint& offset = CPoint(0, 0), float alpha = 1.f);
  // Text on one line, vertically centred in rect, aligned horizontally.
  void drawString(const std::string& text, const CRect& rect, CHoriTxtAlign align = kCenterText, bool antialias = true);
  // Text with its baseline starting at point.
  void drawString(const std::string& text, const CPoint& point, bool antialias = true);
  double getStringWidth(const std::string& text);

  double getScaleFactor() const { return scale_; }
  const CRect& getSurfaceRect() const { return surface_; }
  _cairo* cairo() const { return cr_; }

 protected:
  CDrawContext() = default;
  void init(_cairo* cr, const CRect& surfaceRect, double scaleFactor);

 private:
  struct state {
    double lineWidth = 1.0;
    CLineStyle lineStyle;
    CDrawMode drawMode;
    CColor fillColor = kWhiteCColor;
    CColor frameColor = kBlackCColor;
    CColor fontColor = kBlackCColor;
    SharedPointer<CFontDesc> font;
    float globalAlpha = 1.f;
  };
  void applyFill();
  void applyStroke();
  void applyColor(const CColor& c);
  void applyFont();
  // In integral mode coordinates snap to device pixels (stroke centres on pixel centres).
  CPoint align(const CPoint& p, bool stroke) const;
  void finishPath(CDrawStyle style);

  _cairo* cr_ = nullptr;
  CRect surface_;
  double scale_ = 1.0;
  state state_;
  std::vector<state> saved_;
};

// Draws into a bitmap of its own: width x height logical units at the given scale factor.
class COffscreenContext : public CDrawContext {
 public:
  // nullptr when the size is empty or the pixels cannot be had. The frame may be null.
  static SharedPointer<COffscreenContext> create(CFrame* frame, CCoord width, CCoord height, double scaleFactor = 1.0);
  ~COffscreenContext() override;

  void beginDraw();
  void endDraw();
  CBitmap* getBitmap() const { return bitmap_.get(); }

 private:
  COffscreenContext() = default;
  SharedPointer<CBitmap> bitmap_;
};

}  // namespace lx1::kit
