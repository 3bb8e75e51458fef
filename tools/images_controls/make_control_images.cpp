// Draws the grading panels' images from geometry only (no fonts), so every run writes the
// same pixels. All are double-resolution (scale 2):
// - the colour wheels of the eight pads (121 x 121 units): the hue runs counter-clockwise
//   from red at the top, the saturation grows from grey at the centre to full at the edge of
//   the pad's travel, so that a handle's angle and distance show the hue and chroma it sets;
// - the callout slider's handle (27 x 23) and track (137 x 38);
// - the arc sliders' strips (75 x 103): a band along the arrows' arc, shaded from the value
//   at the bottom end to the one at the top.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <numbers>
#include <string>

#include "kit/draw_context.h"

using namespace lx1::kit;

namespace {

constexpr double kScale = 2;
constexpr double kPi = std::numbers::pi;

struct rgb {
  double r, g, b;
};

rgb mix(rgb a, rgb b, double t) { return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t}; }

// Hue in degrees (0 red, 120 green, 240 blue), saturation and value 0..1.
rgb hsv(double h, double s, double v) {
  h = std::fmod(h, 360.0);
  if (h < 0) h += 360;
  const double c = v * s, x = c * (1 - std::fabs(std::fmod(h / 60, 2.0) - 1)), m = v - c;
  rgb o{0, 0, 0};
  if (h < 60)
    o = {c, x, 0};
  else if (h < 120)
    o = {x, c, 0};
  else if (h < 180)
    o = {0, c, x};
  else if (h < 240)
    o = {0, x, c};
  else if (h < 300)
    o = {x, 0, c};
  else
    o = {c, 0, x};
  return {o.r + m, o.g + m, o.b + m};
}

uint8_t byte(double v) { return static_cast<uint8_t>(std::clamp(std::floor(v * 255 + 0.5), 0.0, 255.0)); }

bool save(CBitmap* bitmap, const std::string& folder, const std::string& name) {
  const std::string path = folder + "/" + name;
  if (!bitmap || !bitmap->getPlatformBitmap() || !bitmap->getPlatformBitmap()->savePNG(path)) {
    std::fprintf(stderr, "cannot write %s\n", path.c_str());
    return false;
  }
  return true;
}

bool draw(const std::string& folder, const std::string& name, double w, double h,
          const std::function<void(CDrawContext&)>& paint) {
  auto context = COffscreenContext::create(nullptr, w, h, kScale);
  if (!context) return false;
  context->beginDraw();
  context->setDrawMode(kAntiAliasing | kNonIntegralMode);
  paint(*context);
  context->endDraw();
  return save(context->getBitmap(), folder, name);
}

// The colour wheel, computed per pixel. A pad is the image's size plus one unit; its handle
// travels (pad - 12) / 2 units from the centre, and chroma 100 lies at the wheel radius
// (pad - 4.75) / pad of that travel. The disc ends at the pad's hit radius.
bool wheel(const std::string& folder, const std::string& name, double tint_value) {
  const double size = 121, pad = size + 1;
  const double travel = (pad - 12) / 2;
  const double full = travel * (pad - 4.75) / pad;
  const double disc = (pad - 4.75) / 2;
  const int px = static_cast<int>(size * kScale);
  CBitmap bitmap(px, px);
  auto access = CBitmapPixelAccess::create(&bitmap, false);
  if (!access) return false;
  const double c = size / 2;
  for (int y = 0; y < px; ++y)
    for (int x = 0; x < px; ++x) {
      // Four samples per pixel smooth the rim.
      double r = 0, g = 0, b = 0, a = 0;
      for (int sy = 0; sy < 2; ++sy)
        for (int sx = 0; sx < 2; ++sx) {
          const double ux = (x + 0.25 + 0.5 * sx) / kScale - c, uy = (y + 0.25 + 0.5 * sy) / kScale - c;
          const double d = std::sqrt(ux * ux + uy * uy);
          if (d > disc) continue;
          double hue = std::atan2(-ux, -uy) * 180 / kPi;  // 0 at the top, counter-clockwise
          if (hue < 0) hue += 360;
          rgb colour = hsv(hue, std::min(1.0, d / full), tint_value);
          if (d > disc - 1.0) colour = mix(colour, rgb{0.12, 0.12, 0.12}, 0.6);  // a dark rim
          r += colour.r, g += colour.g, b += colour.b, a += 1;
        }
      access->setPosition(static_cast<uint32_t>(x), static_cast<uint32_t>(y));
      if (a == 0) {
        access->setColor(CColor(0, 0, 0, 0));
        continue;
      }
      access->setColor(CColor(byte(r / a), byte(g / a), byte(b / a), byte(a / 4)));
    }
  access = nullptr;
  return save(&bitmap, folder, name);
}

void handle(CDrawContext& c) {
  // A pointer up to the track and a rounded grip.
  c.setFillColor(CColor(150, 150, 150, 255));
  c.setFrameColor(CColor(40, 40, 40, 255));
  c.setLineWidth(1);
  c.drawPolygon({CPoint(13.5, 1), CPoint(19, 8), CPoint(8, 8)}, kDrawFilledAndStroked);
  c.drawRoundRect(CRect(4.5, 8.5, 22.5, 21.5), 3, kDrawFilledAndStroked);
  c.setFrameColor(CColor(95, 95, 95, 255));
  for (double x : {10.5, 13.5, 16.5}) c.drawLine(CPoint(x, 11.5), CPoint(x, 18.5));
}

void track(CDrawContext& c) {
  // The handle (placed 15 units down) points up at the track from below; the callout text
  // above the handle keeps clear of it. The track spans the handle's centre travel.
  c.setFillColor(CColor(24, 24, 24, 255));
  c.setFrameColor(CColor(70, 70, 70, 255));
  c.setLineWidth(1);
  c.drawRoundRect(CRect(11.5, 18.5, 125.5, 21.5), 1.5, kDrawFilledAndStroked);
  c.setFrameColor(CColor(80, 80, 80, 255));
  for (int i = 0; i <= 10; ++i) {
    const double x = 13.5 + i * 11.0;
    c.drawLine(CPoint(x, 23.5), CPoint(x, i % 5 == 0 ? 28.5 : 26.0));
  }
}

// An arc band of an arc slider's strip: the pivot in the middle of the right edge (pivot_right)
// or the left one; shaded from `from` at the bottom end to `to` at the top end.
std::function<void(CDrawContext&)> arc_strip(bool pivot_right, rgb from, rgb to) {
  return [=](CDrawContext& c) {
    const double w = 75, h = 103, l = h / 2;
    const double px = pivot_right ? w : 0;
    const double outer = w - 4, inner = w - 12;
    const double top = 4, bottom = h - 4;
    const double start = -std::asin((bottom - l) / w), end = std::asin((l - top) / w);
    const int steps = 48;
    c.setLineWidth(0);
    for (int i = 0; i < steps; ++i) {
      const double a0 = start + (end - start) * i / steps, a1 = start + (end - start) * (i + 1) / steps;
      const rgb col = mix(from, to, (i + 0.5) / steps);
      auto at = [&](double radius, double angle) {
        const double dx = radius * std::cos(angle);
        return CPoint(pivot_right ? px - dx : px + dx, l - radius * std::sin(angle));
      };
      c.setFillColor(CColor(byte(col.r), byte(col.g), byte(col.b), 255));
      c.drawPolygon({at(inner, a0), at(outer, a0), at(outer, a1 + 0.002), at(inner, a1 + 0.002)}, kDrawFilled);
    }
    // Thin ticks at the ends and the middle.
    c.setFrameColor(CColor(60, 60, 60, 255));
    c.setLineWidth(1);
    for (double angle : {start, (start + end) / 2, end}) {
      const double dx0 = (inner - 3) * std::cos(angle), dx1 = (outer + 2) * std::cos(angle);
      c.drawLine(CPoint(pivot_right ? px - dx0 : px + dx0, l - (inner - 3) * std::sin(angle)),
                 CPoint(pivot_right ? px - dx1 : px + dx1, l - (outer + 2) * std::sin(angle)));
    }
  };
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: make_control_images <resources/images folder>\n");
    return 2;
  }
  const std::string out = argv[1];
  bool ok = true;
  // The zones' wheels differ only in brightness, darker for the darker zones.
  const struct {
    const char* name;
    double value;
  } wheels[] = {
      {"master_xy_background.png", 0.92}, {"shadows_xy_background.png", 0.78},
      {"mids_xy_background.png", 0.86},   {"highlights_xy_background.png", 0.98},
      {"sky_xy_background.png", 0.92},    {"greenery_xy_background.png", 0.92},
      {"skin_xy_background.png", 0.92},   {"film_contrast_xy_background.png", 0.92},
  };
  for (const auto& w : wheels) ok = wheel(out, w.name, w.value) && ok;
  ok = draw(out, "slider_handle.png", 27, 23, handle) && ok;
  ok = draw(out, "slider_background.png", 137, 38, track) && ok;
  const rgb grey{0.45, 0.45, 0.45}, dark{0.12, 0.12, 0.12}, light{0.85, 0.85, 0.85};
  const rgb skin{0.86, 0.62, 0.48}, pale{0.55, 0.5, 0.47}, bright_skin{1.0, 0.84, 0.72}, dark_skin{0.42, 0.28, 0.2};
  // Strips left of a pad have their pivot on the right edge.
  ok = draw(out, "global_saturation_background.png", 75, 103, arc_strip(true, grey, rgb{0.9, 0.25, 0.3})) && ok;
  ok = draw(out, "gray_slider_background_left.png", 75, 103, arc_strip(true, dark, light)) && ok;
  ok = draw(out, "gray_slider_background_right.png", 75, 103, arc_strip(false, dark, light)) && ok;
  ok =
      draw(out, "skin_brightness_slider_background_right.png", 75, 103, arc_strip(false, dark_skin, bright_skin)) && ok;
  ok = draw(out, "skin_protection_slider_background_left.png", 75, 103, arc_strip(true, pale, skin)) && ok;
  return ok ? 0 : 1;
}
