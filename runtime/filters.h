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

// What running a filter list over an image keeps, so that the list can be run again over the
// same content without drawing or blurring it again: the unfiltered image and, per filter, the
// blurred alpha of its input. A glow or bevel blurs only alpha, so a change of its colour,
// alpha, strength, inner or knockout (or a bevel's highlight, shadow, distance and angle)
// leaves its blurred plane valid.
struct FilterWork {
  int w = 0, h = 0;
  std::vector<uint32_t> source;            // the content before any filter, row by row
  std::vector<Filter> filters;             // the list last run
  std::vector<std::vector<float>> planes;  // planes[i]: the blur of filter i's input alpha
  size_t bytes() const;
};

// Runs the filters in order over a premultiplied ARGB32 image, in place. The image must
// already hold the margins above as transparent pixels around the content; pixels beyond the
// image count as transparent. With `work`, what a later rerunFilters needs is kept there (in
// the room it already has).
void applyFilters(cairo_surface_t* image, const std::vector<Filter>& filters,
                  FilterWork* work = nullptr);

// Runs `filters` over the content kept in `work` (which must come from an image of this size)
// and writes the result into `image`. A filter's blurred plane is reused when every filter
// before it is unchanged and it blurs as before; the others are blurred again.
void rerunFilters(cairo_surface_t* image, const std::vector<Filter>& filters, FilterWork& work);

// One blur pass pair (horizontal then vertical box blur) over a float plane of w x h values,
// `passes` times. Widths of 1 or less do nothing; widths are capped at 255.
void boxBlur(std::vector<float>& plane, int w, int h, double blurX, double blurY, int passes);

}  // namespace rt
