// Glow and bevel filters computed on pixels: the renderer draws a node's content into an
// offscreen image with room around it, then runs the node's filter list over that image.
#pragma once
#include <vector>

#include "runtime/display.h"

typedef struct _cairo_surface cairo_surface_t;

namespace rt {

// How far a filter list's result can reach beyond the content, in whole pixels per side.
struct FilterMargins {
  int left = 0, top = 0, right = 0, bottom = 0;
};
FilterMargins filterMargins(const std::vector<Filter>& filters);

// Runs the filters in order over a premultiplied ARGB32 image, in place. The image must
// already hold the margins above as transparent pixels around the content; pixels beyond the
// image count as transparent.
void applyFilters(cairo_surface_t* image, const std::vector<Filter>& filters);

// One blur pass pair (horizontal then vertical box blur) over a float plane of w x h values,
// `passes` times. Widths of 1 or less do nothing; widths are capped at 255.
void boxBlur(std::vector<float>& plane, int w, int h, double blurX, double blurY, int passes);

}  // namespace rt
