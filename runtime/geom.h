// Small 2D geometry: points, axis-aligned rectangles and affine matrices.
#pragma once
#include <algorithm>
#include <cmath>

namespace rt {

struct Point {
  double x = 0, y = 0;
};

// Axis-aligned box. A point is inside when left <= x < right and top <= y < bottom.
struct Rect {
  double x = 0, y = 0, w = 0, h = 0;
  bool empty = true;  // an empty box adds nothing to a union

  static Rect of(double x, double y, double w, double h) { return Rect{x, y, w, h, false}; }
  double left() const { return x; }
  double top() const { return y; }
  double right() const { return x + w; }
  double bottom() const { return y + h; }
  bool contains(double px, double py) const {
    return !empty && px >= x && px < x + w && py >= y && py < y + h;
  }
  // Positive-area intersection; touching edges do not count.
  bool overlaps(const Rect& o) const {
    if (empty || o.empty) return false;
    return std::min(right(), o.right()) > std::max(left(), o.left()) &&
           std::min(bottom(), o.bottom()) > std::max(top(), o.top());
  }
  Rect united(const Rect& o) const {
    if (empty) return o;
    if (o.empty) return *this;
    double l = std::min(left(), o.left()), t = std::min(top(), o.top());
    double r = std::max(right(), o.right()), b = std::max(bottom(), o.bottom());
    return of(l, t, r - l, b - t);
  }
  void add(double px, double py) {
    if (empty) {
      *this = of(px, py, 0, 0);
      return;
    }
    double l = std::min(left(), px), t = std::min(top(), py);
    double r = std::max(right(), px), b = std::max(bottom(), py);
    *this = of(l, t, r - l, b - t);
  }
};

// Affine matrix mapping (x, y) to (a x + c y + tx, b x + d y + ty).
struct Matrix {
  double a = 1, b = 0, c = 0, d = 1, tx = 0, ty = 0;

  static Matrix translate(double x, double y) { return Matrix{1, 0, 0, 1, x, y}; }
  static Matrix scale(double sx, double sy) { return Matrix{sx, 0, 0, sy, 0, 0}; }
  // Scale, then rotation (degrees clockwise, y down), then translation.
  static Matrix compose(double x, double y, double sx, double sy, double rotDeg) {
    double cs = 1, sn = 0;  // most nodes are not rotated: no trigonometry for them
    if (rotDeg != 0) {
      double r = rotDeg * M_PI / 180.0;
      cs = std::cos(r), sn = std::sin(r);
    }
    return Matrix{cs * sx, sn * sx, -sn * sy, cs * sy, x, y};
  }
  // this * o: apply o first, then this.
  Matrix operator*(const Matrix& o) const {
    return Matrix{a * o.a + c * o.b,      b * o.a + d * o.b,      a * o.c + c * o.d,
                  b * o.c + d * o.d,      a * o.tx + c * o.ty + tx, b * o.tx + d * o.ty + ty};
  }
  Point apply(Point p) const { return Point{a * p.x + c * p.y + tx, b * p.x + d * p.y + ty}; }
  double det() const { return a * d - b * c; }
  bool invertible() const { return std::abs(det()) > 1e-12; }
  Matrix inverted() const {
    double k = det();
    if (std::abs(k) < 1e-12) return Matrix{0, 0, 0, 0, 0, 0};
    return Matrix{d / k, -b / k, -c / k, a / k, (c * ty - d * tx) / k, (b * tx - a * ty) / k};
  }
  Rect mapRect(const Rect& r) const {
    if (r.empty) return r;
    Rect out;
    const Point corners[] = {{r.left(), r.top()}, {r.right(), r.top()}, {r.left(), r.bottom()},
                             {r.right(), r.bottom()}};
    for (Point corner : corners) {
      Point q = apply(corner);
      out.add(q.x, q.y);
    }
    return out;
  }
};

}  // namespace rt
