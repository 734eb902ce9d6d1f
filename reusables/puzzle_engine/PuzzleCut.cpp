/*
 * Turns a cell's grid position into its pattern of tabs and notches, and that pattern into
 * graphics. The list from getEars drives the rest: socketImage cuts its In entries out of a solid
 * tile, while drawTab draws one tab on the side it is given. Both place the shape through
 * sideMidpoint and earRadius, so a tab and the notch facing it share centre and size when T and
 * the shape are the same.
 */
#include "reusables/puzzle_engine/PuzzleCut.h"

#include <algorithm>
#include <cmath>

#include "runtime/bitmap_ops.h"

namespace puzzle {

Ears getEars(int i, int j, int n) {
  // With n = 3, cell (1, 1) is even and has no left or top neighbour, so it gets a right tab and a
  // bottom notch; cell (2, 1) is odd, so its left side is the matching notch.
  const bool even = (i + j) % 2 == 0;
  const Ear across = even ? Ear::Out : Ear::In;  // left and right
  const Ear upDown = even ? Ear::In : Ear::Out;  // top and bottom
  Ears ears;
  if (i > 1) ears.push_back({Side::Left, across});
  if (i < n) ears.push_back({Side::Right, across});
  if (j > 1) ears.push_back({Side::Top, upDown});
  if (j < n) ears.push_back({Side::Bottom, upDown});
  return ears;
}

bool earsMatch(const Ears& piece, const Ears& socket) {
  if (piece.size() != socket.size()) return false;
  auto count = [](const Ears& e, Ear k) { return std::count_if(e.begin(), e.end(), [k](const SideEar& s) { return s.ear == k; }); };
  if (count(piece, Ear::In) != count(socket, Ear::In)) return false;
  if (count(piece, Ear::Out) != count(socket, Ear::Out)) return false;
  // Searching one way is enough: the sizes are equal and getEars lists a side at most once.
  for (const SideEar& s : piece)
    if (std::find(socket.begin(), socket.end(), s) == socket.end()) return false;
  return true;
}

bool hasTab(const Ears& ears, Side side) {
  return std::find(ears.begin(), ears.end(), SideEar{side, Ear::Out}) != ears.end();
}

rt::Point sideMidpoint(Side side, double T) {
  switch (side) {
    case Side::Left:
      return {0, T / 2};
    case Side::Right:
      return {T, T / 2};
    case Side::Top:
      return {T / 2, 0};
    case Side::Bottom:
      return {T / 2, T};
  }
  return {};
}

void drawCircle(rt::Graphics& g, double cx, double cy, double r) {
  const double step = M_PI / 4;
  // About 1.082 r for the 45 degree step; a control point at r itself would flatten the curve
  // inside the circle.
  const double reach = r / std::cos(step / 2);  // where the tangents at both ends meet
  g.moveTo(cx + r, cy);
  for (int k = 0; k < 8; ++k) {
    const double mid = (k + 0.5) * step, end = (k + 1) * step;
    g.curveTo(cx + reach * std::cos(mid), cy + reach * std::sin(mid), cx + r * std::cos(end),
              cy + r * std::sin(end));
  }
}

void drawSquare(rt::Graphics& g, double cx, double cy, double r) {
  g.moveTo(cx - r, cy - r);
  g.lineTo(cx + r, cy - r);
  g.lineTo(cx + r, cy + r);
  g.lineTo(cx - r, cy + r);
  g.lineTo(cx - r, cy - r);
}

void drawTriangle(rt::Graphics& g, double cx, double cy, double r) {
  g.moveTo(cx, cy - r);
  g.lineTo(cx + r, cy);
  g.lineTo(cx, cy + r);
  g.lineTo(cx - r, cy);
  g.lineTo(cx, cy - r);
}

std::shared_ptr<rt::Surface> socketImage(int T, uint32_t argb, const Ears& ears, ShapeDrawer shape) {
  // Alpha is forced to opaque, so the key replacement below is what makes pixels transparent.
  auto img = std::make_shared<rt::Surface>(T - 1, T - 1, true, argb | 0xFF000000u);
  rt::Graphics notches;
  for (const SideEar& s : ears) {
    if (s.ear != Ear::In) continue;
    // Midpoints use T, not the picture's T - 1: with T = 40 a right notch is centred at x = 40 and
    // reaches in to x = 30.
    rt::Point m = sideMidpoint(s.side, T);
    shape(notches, m.x, m.y, earRadius(T));
  }
  if (notches.empty()) return img;
  // Each notch is its own closed figure and notches never overlap, so one even-odd fill
  // paints them all.
  rt::fillPath(*img, notches, kNotchKey, /*antialias=*/false);
  rt::replaceColour(*img, 0xFF000000u | kNotchKey, 0x00000000u);
  return img;
}

void drawTab(rt::Graphics& g, Side side, double T, uint32_t rgb, ShapeDrawer shape) {
  rt::Point m = sideMidpoint(side, T);
  g.beginFill(rgb, 1);
  g.lineStyle(0, rgb, 1);
  shape(g, m.x, m.y, earRadius(T));
  g.endFill();
}

}  // namespace puzzle
