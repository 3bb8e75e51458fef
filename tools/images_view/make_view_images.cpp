// Draws the editor view's own images from geometry only (no fonts), so every run writes the
// same pixels: the random-look dice as a 2 x 2 grid of button states (columns normal and
// hovered, rows off and on), at double resolution.
#include <cmath>
#include <cstdio>
#include <string>

#include "kit/draw_context.h"

using namespace lx1::kit;

namespace {

constexpr double pi = 3.14159265358979323846;

struct die {
  double cx, cy, side, degrees;
  int face;
};

CPoint turned(const die& d, double u, double v) {
  // u, v in -1..1 across the die's face.
  const double a = d.degrees * pi / 180, h = d.side / 2;
  return {d.cx + (u * std::cos(a) - v * std::sin(a)) * h, d.cy + (u * std::sin(a) + v * std::cos(a)) * h};
}

void draw_die(CDrawContext& c, const die& d, double ox, double oy, const CColor& body, const CColor& pip) {
  die at = d;
  at.cx += ox;
  at.cy += oy;
  // The outline with its corners cut, as a rounded body reads at this size.
  PointList outline;
  constexpr double k = 0.72;
  for (const auto& p :
       {std::pair{-k, -1.0}, {k, -1.0}, {1.0, -k}, {1.0, k}, {k, 1.0}, {-k, 1.0}, {-1.0, k}, {-1.0, -k}})
    outline.push_back(turned(at, p.first, p.second));
  c.setFillColor(body);
  c.setFrameColor(CColor(20, 20, 20, 255));
  c.setLineWidth(0.75);
  c.drawPolygon(outline, kDrawFilledAndStroked);

  static const double spots[7][2] = {{0, 0}, {-0.5, -0.5}, {0.5, 0.5}, {0.5, -0.5}, {-0.5, 0.5}, {-0.5, 0}, {0.5, 0}};
  static const int faces[7][7] = {
      {0}, {1, 0}, {2, 1, 2}, {3, 0, 1, 2}, {4, 1, 2, 3, 4}, {5, 0, 1, 2, 3, 4}, {6, 1, 2, 3, 4, 5, 6}};
  const int* face = faces[d.face];
  c.setFillColor(pip);
  const double r = d.side * 0.085;
  for (int i = 1; i <= face[0]; ++i) {
    const CPoint p = turned(at, spots[face[i]][0], spots[face[i]][1]);
    c.drawEllipse(CRect(p.x - r, p.y - r, p.x + r, p.y + r), kDrawFilled);
  }
}

// One 43 x 33 cell per state: two dice, the second overlapping the first.
void dice_grid(CDrawContext& c) {
  const die first{15.5, 18, 17, -14, 5};
  const die second{28.5, 15, 15.5, 11, 3};
  for (int row = 0; row < 2; ++row)
    for (int col = 0; col < 2; ++col) {
      const CColor body = row == 0 ? (col == 0 ? CColor(190, 190, 190, 255) : CColor(236, 236, 236, 255))
                                   : (col == 0 ? CColor(232, 150, 48, 255) : CColor(255, 186, 92, 255));
      const CColor pip(40, 40, 40, 255);
      const double ox = col * 43.0, oy = row * 33.0;
      c.saveGlobalState();
      c.setClipRect(CRect(ox, oy, ox + 43, oy + 33));
      draw_die(c, first, ox, oy, body, pip);
      draw_die(c, second, ox, oy, body, pip);
      c.restoreGlobalState();
    }
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: make_view_images <folder>\n");
    return 2;
  }
  auto context = COffscreenContext::create(nullptr, 86, 66, 2);
  if (!context) return 1;
  context->beginDraw();
  context->setDrawMode(kAntiAliasing | kNonIntegralMode);
  dice_grid(*context);
  context->endDraw();
  const std::string path = std::string(argv[1]) + "/inspire_dice.png";
  if (!context->getBitmap()->getPlatformBitmap()->savePNG(path)) {
    std::fprintf(stderr, "cannot write %s\n", path.c_str());
    return 1;
  }
  return 0;
}
