// Drawing on cairo. Colours are straight RGBA bytes; cairo works premultiplied underneath.
#include "kit/draw_context.h"

#include <cairo.h>

#include <cmath>

namespace lx1::kit {

namespace {
constexpr double two_pi = 6.283185307179586;

// The length of the well-formed sequence starting at i, or 0 when it is ill-formed.
size_t utf8_sequence(const std::string& text, size_t i) {
  // Plain char may be signed, in which case bytes from 0x80 up would compare as negative numbers.
  const auto byte = [&](size_t k) { return static_cast<unsigned char>(text[k]); };
  const unsigned char b0 = byte(i);
  if (b0 < 0x80) return 1;
  size_t length;
  // These bounds apply to the second byte only; later bytes are checked against 80..BF. E0 80 80
  // fails because its second byte lies below A0.
  unsigned char low = 0x80, high = 0xBF;
  // C0 and C1 are left out because they could only start overlong forms. They fall through to 0,
  // as do stray continuation bytes and anything above F4.
  if (b0 >= 0xC2 && b0 <= 0xDF) {
    length = 2;
  } else if (b0 >= 0xE0 && b0 <= 0xEF) {
    length = 3;
    if (b0 == 0xE0) low = 0xA0;   // overlong
    if (b0 == 0xED) high = 0x9F;  // surrogates
  } else if (b0 >= 0xF0 && b0 <= 0xF4) {
    length = 4;
    if (b0 == 0xF0) low = 0x90;   // overlong
    if (b0 == 0xF4) high = 0x8F;  // past U+10FFFF
  } else {
    return 0;
  }
  // A sequence cut off by the end of the text is ill-formed; the check also keeps the loop below
  // from reading past the end.
  if (i + length > text.size()) return 0;
  for (size_t k = 1; k < length; ++k) {
    const unsigned char b = byte(i + k);
    if (b < (k == 1 ? low : 0x80) || b > (k == 1 ? high : 0xBF)) return 0;
  }
  return length;
}

// Changes the font of cr itself, so callers that must not leave it behind wrap the call in
// cairo_save and cairo_restore. A null font means upright Arial at size 12.
void select_font(cairo_t* cr, const CFontDesc* font) {
  std::string name = "Arial";
  double size = 12;
  int32_t style = kNormalFace;
  if (font) {
    name = font->getName();
    size = font->getSize();
    style = font->getStyle();
  }
  cairo_select_font_face(cr, name.c_str(), (style & kItalicFace) ? CAIRO_FONT_SLANT_ITALIC : CAIRO_FONT_SLANT_NORMAL,
                         (style & kBoldFace) ? CAIRO_FONT_WEIGHT_BOLD : CAIRO_FONT_WEIGHT_NORMAL);
  cairo_set_font_size(cr, size);
}

}  // namespace

bool isValidUtf8(const std::string& text) {
  for (size_t i = 0; i < text.size();) {
    const size_t n = utf8_sequence(text, i);
    if (n == 0) return false;
    i += n;
  }
  return true;
}

std::string toValidUtf8(const std::string& text) {
  if (isValidUtf8(text)) return text;
  std::string out;
  out.reserve(text.size() + 8);
  for (size_t i = 0; i < text.size();) {
    const size_t n = utf8_sequence(text, i);
    if (n == 0) {
      // Only one byte is replaced before scanning resumes, so valid text right after a broken
      // sequence survives: E2 82 41 becomes two replacement characters and then "A". Each
      // replacement grows the text by two bytes.
      out += "\xEF\xBF\xBD";
      ++i;
    } else {
      out.append(text, i, n);
      i += n;
    }
  }
  return out;
}

double measureStringWidth(const CFontDesc* font, const std::string& text) {
  if (text.empty()) return 0;
  // Cairo measures text only through a context, so a one-pixel scratch surface supplies one;
  // nothing is drawn on it.
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 1, 1);
  cairo_t* cr = cairo_create(surface);
  double width = 0;
  if (cairo_status(cr) == CAIRO_STATUS_SUCCESS) {
    select_font(cr, font);
    cairo_text_extents_t ext;
    cairo_text_extents(cr, toValidUtf8(text).c_str(), &ext);
    // The advance, unlike the inked width, counts leading and trailing spaces. If cairo reports an
    // error, the width stays 0.
    if (cairo_status(cr) == CAIRO_STATUS_SUCCESS) width = ext.x_advance;
  }
  cairo_destroy(cr);
  cairo_surface_destroy(surface);
  return width;
}

CDrawContext::CDrawContext(_cairo* cr, const CRect& surfaceRect, double scaleFactor) {
  init(cr, surfaceRect, scaleFactor);
}

void CDrawContext::init(_cairo* cr, const CRect& surfaceRect, double scaleFactor) {
  // The context holds a reference of its own, released in the destructor, so the caller may drop
  // its reference afterwards. A null cr is accepted: the drawing methods then return without
  // effect while the state setters keep working.
  cr_ = cr ? cairo_reference(cr) : nullptr;
  surface_ = surfaceRect;
  scale_ = scaleFactor > 0 ? scaleFactor : 1.0;
}

CDrawContext::~CDrawContext() {
  if (cr_) cairo_destroy(cr_);
}

void CDrawContext::saveGlobalState() {
  // The kit's state and cairo's are pushed together and must be popped together, or colours and
  // fonts would no longer match the clip and transform.
  saved_.push_back(state_);
  if (cr_) cairo_save(cr_);
}

void CDrawContext::restoreGlobalState() {
  // An unmatched restore is ignored here, because cairo_restore without a save puts the cairo
  // context into an error state.
  if (saved_.empty()) return;
  state_ = saved_.back();
  saved_.pop_back();
  if (cr_) cairo_restore(cr_);
}

void CDrawContext::setClipRect(const CRect& rect) {
  if (!cr_) return;
  cairo_rectangle(cr_, rect.left, rect.top, rect.getWidth(), rect.getHeight());
  // cairo_clip intersects with the present clip, so a larger rect cannot widen it again; only
  // restoring a saved state does. It also consumes the path.
  cairo_clip(cr_);
}

CRect CDrawContext::getClipRect() const {
  if (!cr_) return {};
  double x1, y1, x2, y2;
  cairo_clip_extents(cr_, &x1, &y1, &x2, &y2);
  return {x1, y1, x2, y2};
}

void CDrawContext::translate(double dx, double dy) {
  if (cr_) cairo_translate(cr_, dx, dy);
}

void CDrawContext::scale(double sx, double sy) {
  if (cr_) cairo_scale(cr_, sx, sy);
}

// The colour's own alpha and the global alpha multiply: alpha 128 at global alpha 0.5 paints at
// about 0.25.
void CDrawContext::applyColor(const CColor& c) {
  cairo_set_source_rgba(cr_, c.red / 255.0, c.green / 255.0, c.blue / 255.0,
                        c.alpha / 255.0 * static_cast<double>(state_.globalAlpha));
}

void CDrawContext::applyFill() {
  applyColor(state_.fillColor);
  cairo_set_antialias(cr_, state_.drawMode.antiAliased() ? CAIRO_ANTIALIAS_DEFAULT : CAIRO_ANTIALIAS_NONE);
}

void CDrawContext::applyStroke() {
  applyColor(state_.frameColor);
  cairo_set_antialias(cr_, state_.drawMode.antiAliased() ? CAIRO_ANTIALIAS_DEFAULT : CAIRO_ANTIALIAS_NONE);
  cairo_set_line_width(cr_, state_.lineWidth);
  const auto& d = state_.lineStyle.getDashLengths();
  std::vector<double> dashes;
  // Dash lengths count in line widths: 1 on, 1 off at width 2 gives dashes and gaps of 2 units. An
  // empty list switches dashing off, which clears dashes left by an earlier stroke.
  for (double v : d) dashes.push_back(v * state_.lineWidth);
  cairo_set_dash(cr_, dashes.data(), static_cast<int>(dashes.size()), 0);
}

CPoint CDrawContext::align(const CPoint& p, bool stroke) const {
  if (!state_.drawMode.integralMode()) return p;
  double x = p.x, y = p.y;
  // Rounding happens in device space and is mapped back, so snapping holds under any translation
  // or scale in force. The caller must have checked cr_ for null.
  cairo_user_to_device(cr_, &x, &y);
  x = std::round(x);
  y = std::round(y);
  if (stroke) {
    const long device_width = std::lround(state_.lineWidth * scale_);
    // A stroke an odd number of device pixels wide is sharp only when centred on a pixel. Width 1
    // at scale 1 moves from 10 to 10.5 and fills pixel 10; at scale 2 it is two pixels wide and
    // stays on the boundary.
    if (device_width % 2 == 1) {
      x += 0.5;
      y += 0.5;
    }
  }
  cairo_device_to_user(cr_, &x, &y);
  return {x, y};
}

// Paints and consumes the path the caller has built. Filling comes first, so the stroke lies on
// top, and then uses the preserving call because a plain cairo_fill would leave nothing to stroke.
// Colour and antialiasing are set before each step, since cairo has a single source for both.
void CDrawContext::finishPath(CDrawStyle style) {
  if (style == kDrawFilled || style == kDrawFilledAndStroked) {
    applyFill();
    if (style == kDrawFilledAndStroked)
      cairo_fill_preserve(cr_);
    else
      cairo_fill(cr_);
  }
  if (style == kDrawStroked || style == kDrawFilledAndStroked) {
    applyStroke();
    cairo_stroke(cr_);
  }
  cairo_new_path(cr_);
}

void CDrawContext::drawLine(const CPoint& from, const CPoint& to) {
  if (!cr_) return;
  const CPoint a = align(from, true), b = align(to, true);
  cairo_move_to(cr_, a.x, a.y);
  cairo_line_to(cr_, b.x, b.y);
  finishPath(kDrawStroked);
}

void CDrawContext::drawLines(const LineList& lines) {
  for (const auto& [a, b] : lines) drawLine(a, b);
}

void CDrawContext::drawRect(const CRect& rect, CDrawStyle style) {
  if (!cr_) return;
  // Only a pure outline gets the half-pixel shift. With a fill involved the corners stay on pixel
  // edges, so the filled area ends cleanly.
  const bool stroke_only = style == kDrawStroked;
  CPoint a = align(rect.getTopLeft(), stroke_only), b = align(rect.getBottomRight(), stroke_only);
  // For a rectangle from 0 to 10 with width 1 at scale 1, the corners align to 0.5 and 10.5;
  // pulling the far one back a device pixel to 9.5 makes the frame cover pixels 0 to 9.
  if (stroke_only && state_.drawMode.integralMode()) {
    // The outline lies inside the rectangle, as a pixel-aligned frame.
    b.x -= 1.0 / scale_;
    b.y -= 1.0 / scale_;
  }
  cairo_rectangle(cr_, a.x, a.y, b.x - a.x, b.y - a.y);
  finishPath(style);
}

void CDrawContext::drawRoundRect(const CRect& rect, double radius, CDrawStyle style) {
  if (!cr_) return;
  // The radius is limited to half the shorter side, so opposite corners cannot overlap: 15 on a 40
  // x 20 rectangle becomes 10. Negative radii become 0.
  const double r = std::max(0.0, std::min(radius, std::min(rect.getWidth(), rect.getHeight()) / 2));
  const double l = rect.left, t = rect.top, rr = rect.right, b = rect.bottom;
  // Without a new sub-path, cairo would draw a line from any current point to the first arc. The
  // arcs run from the top right corner clockwise, and cairo joins them with the straight sides.
  cairo_new_sub_path(cr_);
  cairo_arc(cr_, rr - r, t + r, r, -two_pi / 4, 0);
  cairo_arc(cr_, rr - r, b - r, r, 0, two_pi / 4);
  cairo_arc(cr_, l + r, b - r, r, two_pi / 4, two_pi / 2);
  cairo_arc(cr_, l + r, t + r, r, two_pi / 2, 3 * two_pi / 4);
  cairo_close_path(cr_);
  finishPath(style);
}

void CDrawContext::drawEllipse(const CRect& rect, CDrawStyle style) {
  if (!cr_ || rect.isEmpty()) return;
  const CPoint c = rect.getCenter();
  cairo_save(cr_);
  cairo_translate(cr_, c.x, c.y);
  cairo_scale(cr_, rect.getWidth() / 2, rect.getHeight() / 2);
  cairo_arc(cr_, 0, 0, 1, 0, two_pi);
  // The path outlives the restore, but the scaling does not. Stroking with the scale still in
  // force would stretch the line width along with the unit circle.
  cairo_restore(cr_);
  finishPath(style);
}

void CDrawContext::drawPolygon(const PointList& points, CDrawStyle style) {
  // Two points are enough: the closed path then runs along the line and back.
  if (!cr_ || points.size() < 2) return;
  cairo_move_to(cr_, points[0].x, points[0].y);
  for (size_t i = 1; i < points.size(); ++i) cairo_line_to(cr_, points[i].x, points[i].y);
  cairo_close_path(cr_);
  finishPath(style);
}

void CDrawContext::drawPoint(const CPoint& p, const CColor& c) {
  if (!cr_) return;
  const CColor saved = state_.fillColor;
  // The fill colour is borrowed so that finishPath can do the painting, and is put back
  // afterwards. The square is one device pixel, 0.5 units wide at scale 2.
  state_.fillColor = c;
  const CPoint a = align(p, false);
  cairo_rectangle(cr_, a.x, a.y, 1.0 / scale_, 1.0 / scale_);
  finishPath(kDrawFilled);
  state_.fillColor = saved;
}

void CDrawContext::clearRect(const CRect& rect) {
  if (!cr_) return;
  // The save and restore confine the CLEAR operator to this call; otherwise later drawing would
  // erase too.
  cairo_save(cr_);
  cairo_set_operator(cr_, CAIRO_OPERATOR_CLEAR);
  cairo_rectangle(cr_, rect.left, rect.top, rect.getWidth(), rect.getHeight());
  cairo_fill(cr_);
  cairo_restore(cr_);
}

void CDrawContext::drawBitmap(CBitmap* bitmap, const CRect& dest, const CPoint& offset, float alpha) {
  if (!cr_ || !bitmap || !bitmap->isLoaded() || dest.isEmpty()) return;
  const auto& platform = bitmap->getPlatformBitmap();
  const double f = platform->getScaleFactor();
  cairo_save(cr_);
  cairo_rectangle(cr_, dest.left, dest.top, dest.getWidth(), dest.getHeight());
  cairo_clip(cr_);
  // The image is shifted so that offset lands on the corner of dest: with dest.left 50 and
  // offset.x 10 it starts at 40 and the clip hides the first 10 units. Translating before scaling
  // keeps the offset in logical units; the scaling then shrinks a scale 2 bitmap to half its pixel
  // size.
  cairo_translate(cr_, dest.left - offset.x, dest.top - offset.y);
  cairo_scale(cr_, 1.0 / f, 1.0 / f);
  cairo_set_source_surface(cr_, platform->surface(), 0, 0);
  // The filter belongs to the source pattern, so it has to be set after the source.
  cairo_pattern_set_filter(cairo_get_source(cr_), CAIRO_FILTER_GOOD);
  cairo_paint_with_alpha(cr_, static_cast<double>(alpha) * static_cast<double>(state_.globalAlpha));
  cairo_restore(cr_);
}

void CDrawContext::applyFont() { select_font(cr_, state_.font.get()); }

// Measures with the context's current font and transform; the save and restore keep the font
// selection from staying behind.
double CDrawContext::getStringWidth(const std::string& text) {
  if (!cr_) return 0;
  cairo_save(cr_);
  applyFont();
  cairo_text_extents_t ext;
  cairo_text_extents(cr_, toValidUtf8(text).c_str(), &ext);
  cairo_restore(cr_);
  return ext.x_advance;
}

void CDrawContext::drawString(const std::string& text, const CRect& rect, CHoriTxtAlign align, bool antialias) {
  if (!cr_ || text.empty()) return;
  cairo_save(cr_);
  applyFont();
  cairo_font_extents_t fe;
  cairo_font_extents(cr_, &fe);
  cairo_text_extents_t te;
  cairo_text_extents(cr_, toValidUtf8(text).c_str(), &te);
  double x = rect.left;
  if (align == kCenterText) x = rect.left + (rect.getWidth() - te.x_advance) / 2;
  if (align == kRightText) x = rect.right - te.x_advance;
  // Centres the span from ascent to descent rather than the inked shape, so the baseline does not
  // depend on the letters. With top 0, height 20, ascent 11 and descent 3 it lies at 10 + 4 = 14,
  // and the span runs from 3 to 17.
  const double y = rect.top + rect.getHeight() / 2 + (fe.ascent - fe.descent) / 2;
  cairo_restore(cr_);
  // Only the position is worked out here; the other overload selects the font again and draws.
  // Text wider than rect runs over its edges, as no clip is set.
  drawString(text, CPoint(x, y), antialias);
}

void CDrawContext::drawString(const std::string& text, const CPoint& point, bool antialias) {
  if (!cr_ || text.empty()) return;
  cairo_save(cr_);
  applyFont();
  cairo_font_options_t* options = cairo_font_options_create();
  cairo_font_options_set_antialias(options, antialias ? CAIRO_ANTIALIAS_GRAY : CAIRO_ANTIALIAS_NONE);
  cairo_set_font_options(cr_, options);
  // Cairo copies the options when they are set, so they can be released before the text is drawn.
  cairo_font_options_destroy(options);
  applyColor(state_.fontColor);
  cairo_move_to(cr_, point.x, point.y);
  cairo_show_text(cr_, toValidUtf8(text).c_str());
  cairo_restore(cr_);
}

SharedPointer<COffscreenContext> COffscreenContext::create(CFrame*, CCoord width, CCoord height, double scaleFactor) {
  if (width <= 0 || height <= 0 || scaleFactor <= 0) return nullptr;
  // Pixel sizes round up to cover the whole logical area: 10.5 units at scale 1.5 make 15.75,
  // hence 16 pixels.
  auto platform = std::make_shared<CPlatformBitmap>(static_cast<int32_t>(std::ceil(width * scaleFactor)),
                                                    static_cast<int32_t>(std::ceil(height * scaleFactor)));
  if (!platform->valid()) return nullptr;
  platform->setScaleFactor(scaleFactor);
  cairo_t* cr = cairo_create(platform->surface());
  if (cairo_status(cr) != CAIRO_STATUS_SUCCESS) {
    cairo_destroy(cr);
    return nullptr;
  }
  // The transform lets callers draw in logical units. The same factor goes to init, because scale_
  // is used to work out device pixel sizes and is not read back from cairo.
  cairo_scale(cr, scaleFactor, scaleFactor);
  auto context = owned(new COffscreenContext());
  context->init(cr, CRect(0, 0, width, height), scaleFactor);
  cairo_destroy(cr);  // the context holds its own reference
  context->bitmap_ = makeOwned<CBitmap>(std::move(platform));
  return context;
}

COffscreenContext::~COffscreenContext() = default;

// Must be paired with endDraw, which discards state changes made in between and flushes the
// surface so its pixels can be read directly.
void COffscreenContext::beginDraw() { saveGlobalState(); }

void COffscreenContext::endDraw() {
  restoreGlobalState();
  if (bitmap_ && bitmap_->isLoaded()) cairo_surface_flush(bitmap_->getPlatformBitmap()->surface());
}

}  // namespace lx1::kit

// fontconfig and cairo keep what they learn about fonts (the parsed configuration, the
// matched patterns of each font face) until the process ends, held where the leak checker
// cannot see it. Those caches live once per process, not per drawing; tell the checker so.
extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig.so\n"; }
