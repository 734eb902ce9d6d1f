// The geometry of the tabbed cut: which side of a cell has a tab or a notch, the three tab
// shapes, and the socket picture with its notches punched out.
//
// Cell (i, j) is column i and row j of an n by n board, both counted from 1. A cell of side T
// spans x (i - 1)T .. iT and y (j - 1)T .. jT. Tabs and notches are centred on the midpoints of
// the cell's sides, half inside and half outside the cell, with radius T / 4.
#pragma once
#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "runtime/display.h"
#include "runtime/geom.h"
#include "runtime/surface.h"

namespace puzzle {

enum class Side { Left, Right, Top, Bottom };
enum class Ear { In, Out };  // a notch, a tab

struct SideEar {
  Side side;
  Ear ear;
  bool operator==(const SideEar&) const = default;
};
using Ears = std::vector<SideEar>;

// The cell's inner sides, left, right, top, bottom (border sides are flat and not listed).
// When i + j is even the left and right sides are tabs and the top and bottom notches; when
// it is odd, the other way round, so neighbouring cells always meet tab to notch.
Ears getEars(int i, int j, int n);
// Same tab pattern: the same sides, each with the same tab or notch (pieces never turn).
bool earsMatch(const Ears& piece, const Ears& socket);
bool hasTab(const Ears& ears, Side side);

// The midpoint of a side in the cell's own coordinates.
rt::Point sideMidpoint(Side side, double T);
inline double earRadius(double T) { return T / 4; }

// The three tab shapes, each one closed path centred on (cx, cy) with radius r.
using ShapeDrawer = void (*)(rt::Graphics& g, double cx, double cy, double r);
// A circle of eight 45 degree quadratic curves, clockwise from (cx + r, cy).
void drawCircle(rt::Graphics& g, double cx, double cy, double r);
// The axis-aligned square of side 2r.
void drawSquare(rt::Graphics& g, double cx, double cy, double r);
// A diamond of half-diagonal r.
void drawTriangle(rt::Graphics& g, double cx, double cy, double r);
// The order a board's shape is chosen from.
inline constexpr std::array<ShapeDrawer, 3> kShapeDrawers = {drawCircle, drawSquare, drawTriangle};

// The key colour notches are painted in before they are made transparent.
inline constexpr uint32_t kNotchKey = 0xFAEE8D;

// A socket's picture: (T - 1) by (T - 1) pixels of `argb` with the cell's notches fully
// transparent. Notches are painted without anti-aliasing, so every pixel is either exactly
// the socket colour or exactly transparent.
std::shared_ptr<rt::Surface> socketImage(int T, uint32_t argb, const Ears& ears, ShapeDrawer shape);

// The drawing of one tab, filled and outlined with a hairline in the socket colour.
void drawTab(rt::Graphics& g, Side side, double T, uint32_t rgb, ShapeDrawer shape);

}  // namespace puzzle
