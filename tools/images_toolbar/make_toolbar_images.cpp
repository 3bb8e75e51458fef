// Draws the toolbar's images from geometry only (no fonts), so every run writes the same
// pixels: button backgrounds (normal above, pressed below), icons as 2 x 2 grids of states
// (columns normal and hovered, rows off and on), the preset menu and the panel tiles.
#include <cmath>
#include <cstdio>
#include <functional>
#include <string>

#include "kit/draw_context.h"

using namespace lx1::kit;

namespace {

using painter = std::function<void(CDrawContext&)>;

// Renders one image: the painter draws in units on a w x h canvas and scale sets the resolution,
// so the same painter serves both the plain file and its @2x twin. Returns false if the canvas
// cannot be created or the PNG cannot be written; only the second case prints a message.
bool write(const std::string& folder, const std::string& name, double w, double h, double scale, const painter& paint) {
  auto context = COffscreenContext::create(nullptr, w, h, scale);
  if (!context) return false;
  context->beginDraw();
  // Painters start from this mode. Non-integral coordinates matter because the glyphs lie at
  // fractions of a cell.
  context->setDrawMode(kAntiAliasing | kNonIntegralMode);
  paint(*context);
  context->endDraw();
  const std::string path = folder + "/" + name;
  if (!context->getBitmap()->getPlatformBitmap()->savePNG(path)) {
    std::fprintf(stderr, "cannot write %s\n", path.c_str());
    return false;
  }
  return true;
}

// Paints one state of a button into r; button_background stacks two of these.
void button_face(CDrawContext& c, const CRect& r, bool pressed) {
  c.setFillColor(pressed ? CColor(28, 28, 28, 255) : CColor(58, 58, 58, 255));
  c.setFrameColor(pressed ? CColor(12, 12, 12, 255) : CColor(84, 84, 84, 255));
  c.setLineWidth(1);
  CRect in = r;
  // The one-unit outline is centred on its path, so the path is pulled in by half a unit. For a
  // 23-unit width it runs from 0.5 to 22.5 and the stroke covers 0 to 23, without spilling into
  // the state above or below.
  in.left += 0.5;
  in.top += 0.5;
  in.right -= 0.5;
  in.bottom -= 0.5;
  c.drawRoundRect(in, 3, kDrawFilledAndStroked);
}

// A two-state button background of w x 22 units per state.
painter button_background(double w) {
  // w is captured by value because the painter runs after this function has returned. The two
  // faces need an image 44 units high, which main passes.
  return [w](CDrawContext& c) {
    button_face(c, CRect(0, 0, w, 22), false);
    button_face(c, CRect(0, 22, w, 44), true);
  };
}

// The glyph of one icon, drawn into a cell with the given ink.
using glyph = std::function<void(CDrawContext&, const CRect& cell, const CColor& ink)>;

// A 2 x 2 grid of cells of cw x ch units: hovered inks are brighter, the on row is lit.
painter icon_grid(double cw, double ch, const glyph& g, bool disabled = false) {
  // Copies the glyph and sizes into the painter, which outlives the arguments. The image must be 2
  // * cw by 2 * ch units: 28 x 14 cells need 56 x 28.
  return [=](CDrawContext& c) {
    for (int row = 0; row < 2; ++row)
      for (int col = 0; col < 2; ++col) {
        CColor ink = row == 0 ? (col == 0 ? CColor(175, 175, 175, 255) : CColor(235, 235, 235, 255))
                              : (col == 0 ? CColor(232, 150, 48, 255) : CColor(255, 186, 92, 255));
        // Overrides all four inks, so a disabled icon looks the same in every state while the grid
        // keeps its layout.
        if (disabled) ink = CColor(82, 82, 82, 255);
        // The clip keeps a glyph's strokes out of the neighbouring cells. It is undone after each
        // cell, so the next one starts from the full canvas.
        c.saveGlobalState();
        const CRect cell(col * cw, row * ch, (col + 1) * cw, (row + 1) * ch);
        c.setClipRect(cell);
        g(c, cell, ink);
        c.restoreGlobalState();
      }
  };
}

// Maps fractions of a cell to canvas units: (0.5, 0.5) in the 14 x 14 cell at (14, 0) is (21, 7).
// In a 28 x 14 cell equal fractions span twice as far across as down.
CPoint at(const CRect& cell, double x, double y) {
  return {cell.left + x * cell.getWidth(), cell.top + y * cell.getHeight()};
}

// Sets frame and fill to the same ink, so a glyph can mix outlines and filled shapes without
// setting colours again.
void stroke(CDrawContext& c, const CColor& ink, double width) {
  c.setFrameColor(ink);
  c.setFillColor(ink);
  c.setLineWidth(width);
}

void help(CDrawContext& c, const CRect& k, const CColor& ink) {
  stroke(c, ink, 1.4);
  c.drawEllipse(CRect(at(k, 0.1, 0.1), at(k, 0.9, 0.9)));
  // The question mark: a hook of short segments and a dot.
  LineList hook;
  const CPoint pts[] = {at(k, 0.36, 0.38), at(k, 0.40, 0.28), at(k, 0.50, 0.24), at(k, 0.60, 0.28),
                        at(k, 0.63, 0.37), at(k, 0.57, 0.46), at(k, 0.50, 0.52), at(k, 0.50, 0.60)};
  // Joins each point to the next: eight points give seven segments, and the bound i + 1 keeps the
  // last pair inside the array.
  for (size_t i = 0; i + 1 < std::size(pts); ++i) hook.emplace_back(pts[i], pts[i + 1]);
  c.drawLines(hook);
  c.drawEllipse(CRect(at(k, 0.45, 0.67), at(k, 0.55, 0.77)), kDrawFilled);
}

void save(CDrawContext& c, const CRect& k, const CColor& ink) {
  stroke(c, ink, 1.2);
  // Five points instead of four: the step from (0.75, 0.15) to (0.85, 0.25) cuts the top right
  // corner.
  c.drawPolygon({at(k, 0.15, 0.15), at(k, 0.75, 0.15), at(k, 0.85, 0.25), at(k, 0.85, 0.85), at(k, 0.15, 0.85)});
  c.drawRect(CRect(at(k, 0.3, 0.15), at(k, 0.65, 0.38)), kDrawFilled);
  c.drawRect(CRect(at(k, 0.27, 0.55), at(k, 0.73, 0.85)));
}

void trash(CDrawContext& c, const CRect& k, const CColor& ink) {
  stroke(c, ink, 1.2);
  c.drawLine(at(k, 0.15, 0.25), at(k, 0.85, 0.25));
  c.drawLine(at(k, 0.40, 0.15), at(k, 0.60, 0.15));
  c.drawPolygon({at(k, 0.24, 0.30), at(k, 0.76, 0.30), at(k, 0.70, 0.87), at(k, 0.30, 0.87)});
  c.drawLine(at(k, 0.42, 0.40), at(k, 0.42, 0.77));
  c.drawLine(at(k, 0.58, 0.40), at(k, 0.58, 0.77));
}

void lut_export(CDrawContext& c, const CRect& k, const CColor& ink) {
  // A lattice cube beside an arrow pointing out of it.
  stroke(c, ink, 1.1);
  // The cube is sized from the cell's height, so its front stays square in a wide cell. With 28 x
  // 14 units, s is 8.68 and d about 2.6, so the cube ends about 14.6 units across, just short of
  // the arrow's start at 15.4.
  const double s = k.getHeight() * 0.62, x0 = k.left + k.getWidth() * 0.12, y0 = k.top + k.getHeight() * 0.26;
  const double d = s * 0.3;
  c.drawRect(CRect(x0, y0, x0 + s, y0 + s));
  c.drawPolygon({CPoint(x0, y0), CPoint(x0 + d, y0 - d), CPoint(x0 + s + d, y0 - d), CPoint(x0 + s, y0)});
  c.drawPolygon(
      {CPoint(x0 + s, y0), CPoint(x0 + s + d, y0 - d), CPoint(x0 + s + d, y0 + s - d), CPoint(x0 + s, y0 + s)});
  c.drawLine(CPoint(x0 + s / 2, y0), CPoint(x0 + s / 2, y0 + s));
  c.drawLine(CPoint(x0, y0 + s / 2), CPoint(x0 + s, y0 + s / 2));
  c.drawLine(at(k, 0.55, 0.5), at(k, 0.85, 0.5));
  c.drawPolygon({at(k, 0.85, 0.32), at(k, 0.95, 0.5), at(k, 0.85, 0.68)}, kDrawFilled);
}

// Draws a triangle with a bar behind its base. The forward values mirror the back ones about the
// cell's middle (0.2 and 0.8, 0.62 and 0.38), so the two icons stay a matching pair.
void step(CDrawContext& c, const CRect& k, const CColor& ink, bool back) {
  stroke(c, ink, 1.0);
  const double tip = back ? 0.2 : 0.8, base = back ? 0.62 : 0.38;
  c.drawPolygon({at(k, tip, 0.5), at(k, base, 0.22), at(k, base, 0.78)}, kDrawFilled);
  const double bar = back ? 0.72 : 0.28;
  // The bar extends 0.1 away from the triangle: 0.72 to 0.82 for back, 0.18 to 0.28 for forward.
  // min and max put the left edge first in both cases.
  c.drawRect(CRect(at(k, std::min(bar, bar + (back ? 0.1 : -0.1)), 0.25),
                   at(k, std::max(bar, bar + (back ? 0.1 : -0.1)), 0.75)),
             kDrawFilled);
}

void cross(CDrawContext& c, const CRect& k, const CColor& ink) {
  stroke(c, ink, 1.6);
  c.drawLine(at(k, 0.25, 0.25), at(k, 0.75, 0.75));
  c.drawLine(at(k, 0.75, 0.25), at(k, 0.25, 0.75));
}

// Appends 24 chords of a circle around the cell's centre to out, leaving what it already holds.
// Since y grows downward, angles run clockwise on screen: 0 is right, 90 the bottom, -90 the top.
// The radius is in units, not a fraction.
void arc(CDrawContext& c, const CRect& k, double from_deg, double to_deg, double radius, LineList& out) {
  const CPoint m = at(k, 0.5, 0.5);
  const int n = 24;
  CPoint prev;
  for (int i = 0; i <= n; ++i) {
    const double a = (from_deg + (to_deg - from_deg) * i / n) * M_PI / 180.0;
    const CPoint p(m.x + radius * std::cos(a), m.y + radius * std::sin(a));
    // The first point has no predecessor and only seeds prev.
    if (i) out.emplace_back(prev, p);
    prev = p;
  }
  (void)c;
}

void reset(CDrawContext& c, const CRect& k, const CColor& ink) {
  stroke(c, ink, 1.4);
  LineList lines;
  const double r = k.getWidth() * 0.32;
  arc(c, k, -60, 220, r, lines);
  c.drawLines(lines);
  const CPoint m = at(k, 0.5, 0.5);
  // Must equal the start angle given to arc above, or the arrowhead leaves the end of the line.
  // The head's offsets below are in units, so they do not scale with the cell.
  const double a = -60 * M_PI / 180.0;
  const CPoint end(m.x + r * std::cos(a), m.y + r * std::sin(a));
  c.drawPolygon({CPoint(end.x - 3.2, end.y - 1.2), CPoint(end.x + 1.6, end.y - 2.6), CPoint(end.x + 0.4, end.y + 2.2)},
                kDrawFilled);
}

void power(CDrawContext& c, const CRect& k, const CColor& ink) {
  stroke(c, ink, 1.5);
  LineList lines;
  // Sweeps 280 degrees and leaves an 80-degree gap centred on the top, through which the upright
  // bar passes.
  arc(c, k, -50, 230, k.getWidth() * 0.32, lines);
  c.drawLines(lines);
  c.drawLine(at(k, 0.5, 0.12), at(k, 0.5, 0.5));
}

// Coordinates are fixed for a 185 x 22 image, the size main passes; the outline lies half a unit
// inside it.
painter preset_menu(bool clicked) {
  return [clicked](CDrawContext& c) {
    c.setFillColor(clicked ? CColor(38, 38, 38, 255) : CColor(26, 26, 26, 255));
    c.setFrameColor(clicked ? CColor(110, 110, 110, 255) : CColor(78, 78, 78, 255));
    c.setLineWidth(1);
    c.drawRoundRect(CRect(0.5, 0.5, 184.5, 21.5), 3, kDrawFilledAndStroked);
    // The opening end: a divider and a downward triangle in the rightmost 17 units.
    c.drawLine(CPoint(168, 3), CPoint(168, 19));
    c.setFillColor(clicked ? CColor(235, 235, 235, 255) : CColor(175, 175, 175, 255));
    c.drawPolygon({CPoint(172.5, 9), CPoint(180.5, 9), CPoint(176.5, 14)}, kDrawFilled);
  };
}

painter panel(const CColor& fill, const CColor& light, const CColor& dark) {
  return [=](CDrawContext& c) {
    // Replaces the smoothing mode set by write: the edges lie on whole units, so the one-unit
    // lines at top and bottom stay crisp. They are painted over the fill and must come after it.
    c.setDrawMode(kAliasing);
    c.setFillColor(fill);
    c.drawRect(CRect(0, 0, 12, 12), kDrawFilled);
    c.setFillColor(light);
    c.drawRect(CRect(0, 0, 12, 1), kDrawFilled);
    c.setFillColor(dark);
    c.drawRect(CRect(0, 11, 12, 12), kDrawFilled);
  };
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s <resources/images folder>\n", argv[0]);
    return 2;
  }
  const std::string out = argv[1];
  bool ok = true;
  // Backgrounds at scale 1, each with a double-resolution twin that the editor prefers.
  for (const double scale : {1.0, 2.0}) {
    const std::string at = scale == 1.0 ? "" : "@2x";
    // The &= operator does not short-circuit, so after a failure the remaining images are still
    // written and ok stays false.
    ok &= write(out, "button" + at + ".png", 23, 44, scale, button_background(23));
    ok &= write(out, "button_lut" + at + ".png", 46, 44, scale, button_background(46));
  }
  // Icons at scale 2: 14 x 14 unit cells (28 x 14 for the LUT button's wider face).
  ok &= write(out, "help.png", 28, 28, 2, icon_grid(14, 14, help));
  ok &= write(out, "save.png", 28, 28, 2, icon_grid(14, 14, save));
  ok &= write(out, "delete.png", 28, 28, 2, icon_grid(14, 14, trash));
  ok &= write(out, "delete_disabled.png", 28, 28, 2, icon_grid(14, 14, trash, true));
  ok &= write(out, "lut_export.png", 56, 28, 2, icon_grid(28, 14, lut_export));
  ok &= write(out, "close.png", 28, 28, 2, icon_grid(14, 14, cross));
  ok &= write(out, "reset.png", 28, 28, 2, icon_grid(14, 14, reset));
  ok &= write(out, "bypass.png", 28, 28, 2, icon_grid(14, 14, power));
  // Undo and redo are loaded at scale 1; their double-resolution twins keep them sharp.
  for (const double scale : {1.0, 2.0}) {
    const std::string at = scale == 1.0 ? "" : "@2x";
    // The lambda fixes the direction, because a glyph takes no such argument.
    ok &= write(out, "step_back" + at + ".png", 28, 28, scale,
                icon_grid(14, 14, [](CDrawContext& c, const CRect& k, const CColor& i) { step(c, k, i, true); }));
    ok &= write(out, "step_forward" + at + ".png", 28, 28, scale,
                icon_grid(14, 14, [](CDrawContext& c, const CRect& k, const CColor& i) { step(c, k, i, false); }));
  }
  ok &= write(out, "preset_menu.png", 185, 22, 2, preset_menu(false));
  ok &= write(out, "preset_menu_clicked.png", 185, 22, 2, preset_menu(true));
  for (const double scale : {1.0, 2.0}) {
    const std::string at = scale == 1.0 ? "" : "@2x";
    ok &= write(out, "panel_top" + at + ".png", 12, 12, scale,
                panel(CColor(38, 38, 38, 255), CColor(60, 60, 60, 255), CColor(24, 24, 24, 255)));
    ok &= write(out, "panel_first" + at + ".png", 12, 12, scale,
                panel(CColor(47, 47, 47, 255), CColor(66, 66, 66, 255), CColor(30, 30, 30, 255)));
  }
  // Exits with 1 if any image failed; 2 is kept for wrong usage.
  return ok ? 0 : 1;
}
