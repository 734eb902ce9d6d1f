// Vector paths: shape command lists drawn with cairo, and their geometry as a cairo path.
#include "runtime/render_detail.h"

namespace rt::render_detail {

namespace {

// How v is read depends on kind: Move and Line use the first two values as a point, Cubic uses all
// six as two control points and an end, Box and Oval use x, y, width, height.
struct PathOp {
  enum Kind { Move, Line, Cubic, Box, Oval } kind;
  double v[6];
};

// Only adds to the path under the context's current matrix. Clearing the old path, and stroking or
// filling the new one, is up to the caller.
void emitOps(cairo_t* cr, const std::vector<PathOp>& ops) {
  for (const PathOp& o : ops) {
    switch (o.kind) {
      case PathOp::Move:
        cairo_move_to(cr, o.v[0], o.v[1]);
        break;
      case PathOp::Line:
        cairo_line_to(cr, o.v[0], o.v[1]);
        break;
      case PathOp::Cubic:
        cairo_curve_to(cr, o.v[0], o.v[1], o.v[2], o.v[3], o.v[4], o.v[5]);
        break;
      case PathOp::Box:
        cairo_rectangle(cr, o.v[0], o.v[1], o.v[2], o.v[3]);
        break;
      case PathOp::Oval: {
        double x = o.v[0], y = o.v[1], w = o.v[2], h = o.v[3];
        // A zero size would give cairo_scale a matrix that cannot be inverted, which puts the
        // whole context into an error state.
        if (w <= 0 || h <= 0) break;
        cairo_matrix_t saved;
        cairo_get_matrix(cr, &saved);
        // The unit circle is stretched onto the box: x 10, y 20, w 40, h 20 gives centre (30, 30)
        // and scales 20 and 10, so it spans 10 to 50 across and 20 to 40 down.
        cairo_translate(cr, x + w / 2, y + h / 2);
        cairo_scale(cr, w / 2, h / 2);
        // Without a new sub-path, the arc would be joined by a line to wherever the path stood.
        cairo_new_sub_path(cr);
        cairo_arc(cr, 0, 0, 1, 0, 2 * M_PI);
        cairo_close_path(cr);
        // Points already added keep their place when the matrix changes. Restoring it here keeps
        // the stretch out of later operations and out of the pen's shape.
        cairo_set_matrix(cr, &saved);
        break;
      }
    }
  }
}

// Turns one geometry command into path operations (none for style commands).
bool geometryOf(const PathCmd& c, double& cx, double& cy, std::vector<PathOp>& out) {
  // cx and cy carry the pen position from one call to the next, so commands must be passed in list
  // order. Rect, Circle and Ellipse leave them alone.
  switch (c.op) {
    case PathCmd::Op::Move:
      cx = c.a, cy = c.b;
      out.push_back({PathOp::Move, {cx, cy}});
      return true;
    case PathCmd::Op::LineTo:
      cx = c.a, cy = c.b;
      out.push_back({PathOp::Line, {cx, cy}});
      return true;
    case PathCmd::Op::Curve: {
      // Quadratic to cubic.
      double x1 = cx + 2.0 / 3.0 * (c.a - cx), y1 = cy + 2.0 / 3.0 * (c.b - cy);
      // From (0, 0) with control (30, 60) and end (60, 0), the cubic's control points come out as
      // (20, 40) and (40, 40).
      double x2 = c.c + 2.0 / 3.0 * (c.a - c.c), y2 = c.d + 2.0 / 3.0 * (c.b - c.d);
      out.push_back({PathOp::Cubic, {x1, y1, x2, y2, c.c, c.d}});
      // Moved only now, because x1 and y1 are worked out from the curve's start.
      cx = c.c, cy = c.d;
      return true;
    }
    case PathCmd::Op::Rect:
      out.push_back({PathOp::Box, {c.a, c.b, c.c, c.d}});
      return true;
    case PathCmd::Op::Circle:
      // Centre and radius become a box: centre (50, 50) with radius 10 gives 40, 40, 20, 20.
      out.push_back({PathOp::Oval, {c.a - c.c, c.b - c.c, 2 * c.c, 2 * c.c}});
      return true;
    case PathCmd::Op::Ellipse:
      // Unlike Circle, a and b are the box's top left corner here, and c and d its full size.
      out.push_back({PathOp::Oval, {c.a, c.b, c.c, c.d}});
      return true;
    default:
      return false;
  }
}

struct Pen {
  bool on = false;
  double width = 0;  // 0 = hairline, one device pixel
  uint32_t colour = 0;
  double alpha = 1;
};

}  // namespace

void setColour(cairo_t* cr, uint32_t rgb, double alpha) {
  cairo_set_source_rgba(cr, ((rgb >> 16) & 0xFF) / 255.0, ((rgb >> 8) & 0xFF) / 255.0, (rgb & 0xFF) / 255.0,
                        clamp01(alpha));
}

// Draws a command list the way vector drawing commands behave: a fill covers the outline
// drawn between beginFill and endFill (even-odd), and lines drawn during a fill go on top of it.
void paintGraphics(cairo_t* cr, const Graphics& g, const Matrix& m, double alpha, bool coverage) {
  // fillOps is the outline of the open fill, strokeOps the lines since the last style change, and
  // pending the finished line batches that wait for the fill to be painted under them.
  std::vector<PathOp> fillOps, strokeOps;
  std::vector<std::pair<Pen, std::vector<PathOp>>> pending;
  bool filling = false;
  uint32_t fillColour = 0;
  double fillAlpha = 1;
  Pen pen;
  double cx = 0, cy = 0;

  auto strokeNow = [&](const Pen& p, const std::vector<PathOp>& ops) {
    setMatrix(cr, m);
    cairo_new_path(cr);
    emitOps(cr, ops);
    // The path was built under m and stays put when the matrix is reset, so only the line width is
    // then measured in device pixels.
    if (p.width <= 0) {
      cairo_identity_matrix(cr);
      cairo_set_line_width(cr, 1);
    } else {
      cairo_set_line_width(cr, p.width);
    }
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    // Coverage wants the shape alone: opaque black, whatever the colours and alphas.
    if (coverage) {
      cairo_set_source_rgba(cr, 0, 0, 0, 1);
    } else {
      setColour(cr, p.colour, p.alpha * alpha);
    }
    cairo_stroke(cr);
  };
  auto closeStrokeBatch = [&]() {
    // Each batch starts with a Move, so a single entry means that nothing was drawn.
    if (pen.on && strokeOps.size() > 1) {
      if (filling) {
        // The pen is copied, since a later Line command may change it before the fill ends.
        pending.emplace_back(pen, strokeOps);
      } else {
        strokeNow(pen, strokeOps);
      }
    }
    strokeOps.clear();
    // The next batch starts at the pen position, so a line after a style change carries on from
    // the last point.
    strokeOps.push_back({PathOp::Move, {cx, cy}});
  };
  auto endFillBlock = [&]() {
    if (!filling) return;
    // Must run while filling is still true, so that the last lines join pending and are stroked
    // after the fill.
    closeStrokeBatch();
    setMatrix(cr, m);
    cairo_new_path(cr);
    emitOps(cr, fillOps);
    cairo_set_fill_rule(cr, CAIRO_FILL_RULE_EVEN_ODD);
    if (coverage) {
      cairo_set_source_rgba(cr, 0, 0, 0, 1);
    } else {
      setColour(cr, fillColour, fillAlpha * alpha);
    }
    cairo_fill(cr);
    for (auto& [p, ops] : pending) strokeNow(p, ops);
    pending.clear();
    filling = false;
  };

  strokeOps.push_back({PathOp::Move, {0, 0}});
  for (const PathCmd& c : g.commands()) {
    switch (c.op) {
      case PathCmd::Op::Fill:
        endFillBlock();
        // Lines drawn before this fill are stroked now, with filling still false, and so end up
        // beneath it.
        closeStrokeBatch();
        filling = true;
        fillColour = c.color, fillAlpha = c.alpha;
        fillOps.clear();
        fillOps.push_back({PathOp::Move, {cx, cy}});
        break;
      case PathCmd::Op::EndFill:
        endFillBlock();
        break;
      case PathCmd::Op::Line:
        // The lines so far belong to the old pen, so they are closed off before it changes.
        closeStrokeBatch();
        pen.on = c.b != 0;
        pen.width = c.a, pen.colour = c.color, pen.alpha = c.alpha;
        break;
      default: {
        std::vector<PathOp> ops;
        if (!geometryOf(c, cx, cy, ops)) break;
        // Geometry outside a fill lands here too, but the next Fill command clears it before use.
        fillOps.insert(fillOps.end(), ops.begin(), ops.end());
        strokeOps.insert(strokeOps.end(), ops.begin(), ops.end());
        break;
      }
    }
  }
  // A fill still open at the end of the list is painted as if it had been ended.
  endFillBlock();
  closeStrokeBatch();
  cairo_new_path(cr);
}

}  // namespace rt::render_detail

namespace rt {

// Adds geometry only, skipping style commands, to whatever path cr already holds. The pen starts
// at (0, 0).
void appendPath(cairo_t* cr, const std::vector<PathCmd>& cmds) {
  std::vector<render_detail::PathOp> ops;
  double cx = 0, cy = 0;
  for (const PathCmd& c : cmds) render_detail::geometryOf(c, cx, cy, ops);
  render_detail::emitOps(cr, ops);
}

}  // namespace rt
