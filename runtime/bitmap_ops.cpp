/*
 * Renders display nodes and flat-coloured outlines into a Surface through short-lived cairo
 * contexts, and edits pixels directly for colour keys and masked copies. The direct edits reach
 * the memory through pixelsOf() and convert between stored premultiplied and straight ARGB where
 * they need to. Each function that writes pixels calls markChanged() on the destination after its
 * last write.
 */
#include "runtime/bitmap_ops.h"

#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <cstring>

#include "runtime/render.h"

namespace rt {

namespace {

struct Pixels {
  unsigned char* data;
  int stride;
  // The cast widens the product to size_t, so the offset of a late row in a large surface does not
  // overflow int.
  uint32_t* row(int y) const { return reinterpret_cast<uint32_t*>(data + static_cast<size_t>(y) * stride); }
};

Pixels pixelsOf(const Surface& s) {
  // Cairo may hold drawing back, so it is flushed before its memory is read or written directly.
  cairo_surface_flush(s.cairo());
  return Pixels{cairo_image_surface_get_data(s.cairo()), cairo_image_surface_get_stride(s.cairo())};
}

void setCairoMatrix(cairo_t* cr, const Matrix& m) {
  cairo_matrix_t cm;
  cairo_matrix_init(&cm, m.a, m.b, m.c, m.d, m.tx, m.ty);
  cairo_set_matrix(cr, &cm);
}

}  // namespace

void drawInto(Surface& dst, const DisplayObject& node, const Matrix& m, bool smoothing) {
  cairo_t* cr = cairo_create(dst.cairo());
  paintContent(cr, node, m, smoothing);
  cairo_destroy(cr);
  dst.markChanged();
}

void fillPath(Surface& dst, const std::vector<PathCmd>& path, uint32_t rgb, bool antialias, const Matrix& m) {
  cairo_t* cr = cairo_create(dst.cairo());
  cairo_set_antialias(cr, antialias ? CAIRO_ANTIALIAS_DEFAULT : CAIRO_ANTIALIAS_NONE);
  // Cairo transforms points as they are added, so the matrix has to be set before appendPath().
  setCairoMatrix(cr, m);
  appendPath(cr, path);
  cairo_set_fill_rule(cr, CAIRO_FILL_RULE_EVEN_ODD);
  cairo_set_source_rgb(cr, ((rgb >> 16) & 0xFF) / 255.0, ((rgb >> 8) & 0xFF) / 255.0, (rgb & 0xFF) / 255.0);
  cairo_fill(cr);
  cairo_destroy(cr);
  dst.markChanged();
}

void fillPath(Surface& dst, const Graphics& path, uint32_t rgb, bool antialias, const Matrix& m) {
  fillPath(dst, path.commands(), rgb, antialias, m);
}

int replaceColour(Surface& dst, uint32_t argb, uint32_t withArgb) {
  // On an opaque surface 0x00123456 is written as 0xFF123456.
  if (!dst.transparent()) withArgb |= 0xFF000000u;
  Pixels px = pixelsOf(dst);
  uint32_t with = premultiply(withArgb);
  bool opaqueKey = (argb >> 24) == 255;
  int n = 0;
  for (int y = 0; y < dst.height(); ++y) {
    uint32_t* row = px.row(y);
    for (int x = 0; x < dst.width(); ++x) {
      // An opaque colour is stored as it is; others are compared as read back.
      bool hit = opaqueKey ? row[x] == argb : unpremultiply(row[x]) == argb;
      if (hit) {
        row[x] = with;
        ++n;
      }
    }
  }
  dst.markChanged();
  return n;
}

void copyWithAlpha(Surface& dst, const Surface& src, const Rect& rect, const Surface& mask) {
  int ox = static_cast<int>(std::trunc(rect.x)), oy = static_cast<int>(std::trunc(rect.y));
  // A fractional size takes in the part pixel, 10.2 giving 11, while the 1e-9 keeps rounding noise
  // such as 10.0000000001 at 10.
  int w = std::min(dst.width(), static_cast<int>(std::ceil(rect.w - 1e-9)));
  int h = std::min(dst.height(), static_cast<int>(std::ceil(rect.h - 1e-9)));
  if (w <= 0 || h <= 0) return;
  Pixels d = pixelsOf(dst), s = pixelsOf(src), m = pixelsOf(mask);
  for (int y = 0; y < h; ++y) {
    uint32_t* drow = d.row(y);
    int sy = oy + y;
    bool srcRow = sy >= 0 && sy < src.height();
    bool maskRow = y < mask.height();
    for (int x = 0; x < w; ++x) {
      int sx = ox + x;
      uint32_t colour = 0;
      // The source's own alpha is dropped and only its straight colour is kept.
      if (srcRow && sx >= 0 && sx < src.width()) colour = unpremultiply(s.row(sy)[sx]) & 0x00FFFFFFu;
      uint32_t alpha = maskRow && x < mask.width() ? m.row(y)[x] >> 24 : 0;
      // An opaque destination ignores the mask.
      if (!dst.transparent()) alpha = 255;
      drow[x] = premultiply((alpha << 24) | colour);
    }
  }
  dst.markChanged();
}

}  // namespace rt
