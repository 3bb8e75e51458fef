/*
 * Measures the text and labels, sizes a window from them, and runs a nested loop on it until the
 * user answers. The buttons and the keyboard hook both write to one dialog_state on the stack of
 * runMessageDialog(), and the loop ends when its answer stops being kNotShown or the window is
 * gone. The buttons and the frame are given plain pointers to that state, so it is declared
 * outside the block that holds the frame. Layout is in logical units; the zoom is applied to the
 * native window size and given to the frame.
 */
#include "kit/message_dialog.h"

#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <sstream>
#include <vector>

#include "kit/control.h"
#include "kit/frame.h"
#include "native/window_layer.h"

namespace lx1::kit {

namespace {

constexpr double font_size = 12;
constexpr double line_height = 17;
constexpr double margin = 20;
constexpr double button_width = 96;
constexpr double button_height = 26;
constexpr double max_text_width = 420;

std::function<void(CFrame*)>& turn_hook() {
  static std::function<void(CFrame*)> hook;
  return hook;
}

SharedPointer<CFontDesc> dialog_font() { return makeOwned<CFontDesc>("Arial", font_size); }

class dialog_text : public CView {
 public:
  dialog_text(const CRect& r, std::vector<std::string> lines, CColor ink)
      : CView(r), lines_(std::move(lines)), ink_(ink) {}
  void draw(CDrawContext* c) override {
    c->setFont(dialog_font());
    c->setFontColor(ink_);
    CRect line(getViewSize().left, getViewSize().top, getViewSize().right, getViewSize().top + line_height);
    for (const auto& text : lines_) {
      c->drawString(text, line, kLeftText, true);
      line.offset(0, line_height);
    }
    setDirty(false);
  }
  const std::vector<std::string>& lines() const { return lines_; }

 private:
  std::vector<std::string> lines_;
  CColor ink_;
};

// A push button: pressed while the mouse is down on it, answered on a release over it.
class dialog_button : public CControl {
 public:
  dialog_button(const CRect& r, IControlListener* l, int32_t tag, std::string label, bool primary,
                const DialogTheme& theme)
      : CControl(r, l, tag), label_(std::move(label)), primary_(primary), theme_(theme) {}
  void draw(CDrawContext* c) override {
    c->setDrawMode(kAntiAliasing);
    c->setFillColor(pressed_ ? theme_.buttonPressed : hovered_ ? theme_.buttonHovered : theme_.buttonBackground);
    c->setFrameColor(primary_ ? theme_.primaryButtonFrame : theme_.buttonFrame);
    c->setLineWidth(primary_ ? 2 : 1);
    CRect r = getViewSize();
    r.inset(1, 1);
    c->drawRoundRect(r, 4, kDrawFilledAndStroked);
    c->setFont(dialog_font());
    c->setFontColor(theme_.text);
    c->drawString(label_, getViewSize(), kCenterText, true);
    setDirty(false);
  }
  const std::string& label() const { return label_; }
  CMouseEventResult onMouseDown(CPoint&, const CButtonState& buttons) override {
    // Other buttons return before beginEdit(), so only a left press starts the edit that
    // onMouseMoved() checks and onMouseUp() or onMouseCancel() ends.
    if (!buttons.isLeftButton()) return kMouseEventNotHandled;
    beginEdit();
    pressed_ = true;
    invalid();
    return kMouseEventHandled;
  }
  CMouseEventResult onMouseMoved(CPoint& where, const CButtonState&) override {
    // Only a press that began here is tracked: dragging off the button shows it released and
    // dragging back shows it pressed again, with a redraw just when that changes.
    if (getEditing()) {
      const bool inside = getViewSize().pointInside(where);
      if (inside != pressed_) {
        pressed_ = inside;
        invalid();
      }
    }
    return kMouseEventHandled;
  }
  CMouseEventResult onMouseUp(CPoint& where, const CButtonState&) override {
    // setValue(1) comes before valueChanged(), since dialog_state::valueChanged() reads the value
    // and ignores 0.5 or less. A release outside only resets the button.
    if (getViewSize().pointInside(where) && pressed_) {
      setValue(1.f);
      valueChanged();
    }
    pressed_ = false;
    invalid();
    endEdit();
    return kMouseEventHandled;
  }
  CMouseEventResult onMouseCancel() override {
    pressed_ = false;
    invalid();
    endEdit();
    return kMouseEventHandled;
  }
  CMouseEventResult onMouseEntered(CPoint&, const CButtonState&) override {
    hovered_ = true;
    invalid();
    return kMouseEventHandled;
  }
  CMouseEventResult onMouseExited(CPoint&, const CButtonState&) override {
    hovered_ = false;
    invalid();
    return kMouseEventHandled;
  }

 private:
  std::string label_;
  bool primary_;
  DialogTheme theme_;
  bool pressed_ = false;
  bool hovered_ = false;
};

class dialog_state : public IControlListener, public IKeyboardHook {
 public:
  explicit dialog_state(bool two) : two_(two) {}
  void valueChanged(CControl* c) override {
    if (c->getValue() > 0.5f) answer = c->getTag() == 0 ? DialogAnswer::kFirst : DialogAnswer::kSecond;
  }
  int32_t onKeyDown(const VstKeyCode& key, CFrame*) override {
    if (key.virt == VKEY_RETURN || key.virt == VKEY_ENTER)
      answer = DialogAnswer::kFirst;
    else if (key.virt == VKEY_ESCAPE)
      answer = two_ ? DialogAnswer::kSecond : DialogAnswer::kFirst;
    else
      return -1;
    return 1;
  }
  int32_t onKeyUp(const VstKeyCode&, CFrame*) override { return -1; }
  // kNotShown doubles as "not answered yet": the loop in runMessageDialog() goes on while it
  // stays.
  DialogAnswer answer = DialogAnswer::kNotShown;

 private:
  bool two_;
};

// Splits at line ends, then wraps at spaces to fit the width.
std::vector<std::string> wrap(const std::string& text, double width,
                              const std::function<double(const std::string&)>& measure) {
  std::vector<std::string> lines;
  std::istringstream paragraphs(text);
  std::string paragraph;
  while (std::getline(paragraphs, paragraph)) {
    std::istringstream words(paragraph);
    std::string word, line;
    while (words >> word) {
      const std::string candidate = line.empty() ? word : line + " " + word;
      // A line breaks only when it already holds a word, so one word wider than the limit stays
      // whole on its own line. With width 420, a line of 400 that a word would take to 450 is
      // pushed and the word starts the next; exactly 420 still fits.
      if (!line.empty() && measure(candidate) > width) {
        lines.push_back(line);
        line = word;
      } else {
        line = candidate;
      }
    }
    // Pushed also when no word was read, so a blank line in the text survives: "a", blank, "b"
    // gives three lines. Runs of spaces shrink to one.
    lines.push_back(line);
  }
  if (lines.empty()) lines.emplace_back();
  return lines;
}

}  // namespace

void setMessageDialogTurnHook(std::function<void(CFrame*)> hook) { turn_hook() = std::move(hook); }

DialogAnswer runMessageDialog(void* parent, const std::string& caption, const std::string& text,
                              const std::string& firstLabel, const std::string& secondLabel) {
  const bool two = !secondLabel.empty();
  const std::string first = firstLabel.empty() ? "OK" : firstLabel;

  // Measure with a scratch context.
  cairo_surface_t* scratch = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 1, 1);
  cairo_t* cr = cairo_create(scratch);
  std::vector<std::string> lines;
  double text_width = 0, first_width = 0, second_width = 0;
  {
    // Scale 1.0 gives widths in logical units. The block ends this context before the cairo
    // objects under it are destroyed.
    CDrawContext measure(cr, CRect(0, 0, 1, 1), 1.0);
    measure.setFont(dialog_font());
    auto width_of = [&](const std::string& s) { return measure.getStringWidth(s); };
    lines = wrap(text, max_text_width, width_of);
    for (const auto& l : lines) text_width = std::max(text_width, width_of(l));
    first_width = width_of(first);
    second_width = two ? width_of(secondLabel) : 0;
  }
  cairo_destroy(cr);
  cairo_surface_destroy(scratch);

  // Both buttons share the width of the longer label plus 24: labels of 40 and 90 give 114, so two
  // buttons take 2 * 114 + 10 = 238. With text 200 wide the box is max(300, 240, 278) = 300.
  const double bw = std::max(button_width, std::max(first_width, second_width) + 24);
  const double buttons_width = two ? 2 * bw + 10 : bw;
  const double w = std::ceil(std::max({300.0, text_width + 2 * margin, buttons_width + 2 * margin}));
  const double text_height = static_cast<double>(lines.size()) * line_height;
  const double h = std::ceil(margin + text_height + margin + button_height + margin * 0.75);

  // At the UI scale and in the theme of the window it is opened over.
  const DialogLook look = dialogLookFor(parent);
  native::window_layer& layer = native::get_window_layer();
  native::create_spec spec;
  // Rounded up so that the scaled layout fits: 300 by 98 at zoom 1.25 needs 375 by 122.5, so the
  // height becomes 123.
  spec.width = static_cast<int32_t>(std::ceil(w * look.zoom));
  spec.height = static_cast<int32_t>(std::ceil(h * look.zoom));
  spec.title = caption;
  spec.owner = parent;
  native::handle handle = layer.create(spec);
  if (!handle) return DialogAnswer::kNotShown;

  dialog_state state(two);
  {
    auto frame = makeOwned<CFrame>(CRect(0, 0, w, h));
    if (!frame->open(handle)) {
      layer.destroy(handle);
      return DialogAnswer::kNotShown;
    }
    frame->setZoom(look.zoom);
    frame->setDialogTheme(look.theme);
    frame->setBackgroundColor(look.theme.background);
    frame->addView(
        makeOwned<dialog_text>(CRect(margin, margin, w - margin, margin + text_height), lines, look.theme.text));
    const double top = margin + text_height + margin;
    // Right-aligned: with a box of 300 and buttons of 114, the first starts at 300 - 20 - 238 = 42
    // and the second at 42 + 114 + 10 = 166, ending at 280, the right margin.
    double left = w - margin - buttons_width;
    frame->addView(
        makeOwned<dialog_button>(CRect(left, top, left + bw, top + button_height), &state, 0, first, true, look.theme));
    if (two) {
      left += bw + 10;
      frame->addView(makeOwned<dialog_button>(CRect(left, top, left + bw, top + button_height), &state, 1, secondLabel,
                                              false, look.theme));
    }
    frame->registerKeyboardHook(&state);
    runModalDialogLoop(
        handle, frame, [&] { return state.answer != DialogAnswer::kNotShown; }, turn_hook());
    frame->close();
  }
  // Must be read before destroy(), after which a window closed by the user could not be told from
  // one closed here.
  const bool closed = !layer.is_live(handle);
  layer.destroy(handle);
  if (closed && state.answer == DialogAnswer::kNotShown) return two ? DialogAnswer::kSecond : DialogAnswer::kFirst;
  return state.answer;
}

message_dialog_texts messageDialogTexts(CFrame* frame) {
  message_dialog_texts shown;
  if (!frame) return shown;
  for (const auto& v : frame->getChildren()) {
    // Both types are local to this source, so the casts pick out the box's own views and skip any
    // others. A blank wrapped line still adds its joining space.
    if (const auto* t = dynamic_cast<const dialog_text*>(v.get()))
      for (const std::string& line : t->lines()) shown.text += (shown.text.empty() ? "" : " ") + line;
    if (const auto* b = dynamic_cast<const dialog_button*>(v.get())) shown.labels.push_back(b->label());
  }
  return shown;
}

void runModalDialogLoop(void* window, CFrame* frame, const std::function<bool()>& done,
                        const std::function<void(CFrame*)>& turn) {
  native::window_layer& layer = native::get_window_layer();
  const auto handle = static_cast<native::handle>(window);
  layer.set_modal(handle);
  while (!done() && layer.is_live(handle)) {
    layer.pump();
    frame->idle();
    if (turn) turn(frame);
    // Checked again because pump(), idle() or turn() may just have brought the answer; without it
    // a finished dialog would sit through one more wait.
    if (!done()) layer.wait(10);
  }
  // Runs also when the window has gone, so that set_modal() is undone on both ways out of the
  // loop.
  layer.clear_modal(handle);
}

}  // namespace lx1::kit
