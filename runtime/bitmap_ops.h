// Drawing into pixel surfaces: a node's picture, plain filled paths, exact colour keys and
// alpha-masked copies (what the jigsaw cut needs).
#pragma once
#include <cstdint>
#include <vector>

#include "runtime/display.h"
#include "runtime/geom.h"
#include "runtime/surface.h"

namespace rt {

// Renders the node's content into dst through m: its children with their own transforms and
// current frames, hidden children skipped, the node's own transform, alpha, visibility,
// filters and mask ignored. `smoothing` scales pictures bilinearly; off, nearest pixel.
void drawInto(Surface& dst, const DisplayObject& node, const Matrix& m, bool smoothing = true);

// Fills the closed outline of a command list (every sub-path; the list's own fill and line
// styles are ignored) in one opaque colour 0xRRGGBB, no outline, even-odd, through m.
// Without anti-aliasing a pixel is either untouched or exactly the colour.
void fillPath(Surface& dst, const std::vector<PathCmd>& path, uint32_t rgb, bool antialias = false,
              const Matrix& m = Matrix{});
void fillPath(Surface& dst, const Graphics& path, uint32_t rgb, bool antialias = false,
              const Matrix& m = Matrix{});

// Every pixel whose straight ARGB equals `argb` exactly becomes `withArgb`. Returns how many.
int replaceColour(Surface& dst, uint32_t argb, uint32_t withArgb);

// dst(x, y) = colour of src(rect.x + x, rect.y + y) with alpha mask(x, y).alpha, for x < rect.w
// and y < rect.h inside dst. The rectangle's origin is truncated to whole pixels; pixels
// outside src take colour 0, outside mask alpha 0.
void copyWithAlpha(Surface& dst, const Surface& src, const Rect& rect, const Surface& mask);

}  // namespace rt
