// The renderer: draws the display tree into an 800 x 480 ARGB frame with cairo.
//
// It keeps what it needs to redraw cheaply: SVG art rasterised once per scale bucket, PNG art
// decoded once, the filtered or masked picture of a node until that node's subtree changes,
// and the place every node was drawn last time, so a frame redraws only the areas that
// changed (a still screen costs almost nothing).
#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "runtime/display.h"
#include "runtime/geom.h"
#include "runtime/surface.h"

typedef struct _cairo cairo_t;

namespace rt {

enum class Quality {
  High,    // anti-aliased art and shapes, smooth bitmap scaling
  Medium,  // no anti-aliasing, fast bitmap scaling; filters stay on
};

class Renderer {
 public:
  // Registers the current run's fonts (<assets>/fonts, its default font) and installs the art
  // coverage test used by hit tests.
  Renderer();
  ~Renderer();
  Renderer(const Renderer&) = delete;
  Renderer& operator=(const Renderer&) = delete;

  // Draws the stage tree into the frame (white background). When the frame is the one this
  // renderer drew last time and nobody else drew into it, only the changed areas are redrawn.
  // One renderer per stage: the renderer consumes the tree's change marks.
  void render(Stage& stage, Surface& frame);

  void setQuality(Quality q);
  // "high" (or "best") and "medium" (or "low").
  void setQuality(const std::string& q);
  Quality quality() const;

  // The areas (frame pixels) the last render redrew; empty when nothing changed.
  const std::vector<Rect>& damage() const;
  // The next render redraws the whole frame.
  void invalidate();
  // Drops every cached raster and filtered picture (they are rebuilt on demand).
  void clearCaches();

  // The window's way of drawing art. A piece of art that needs a raster not drawn yet (a new
  // scale) is shown from another raster of it meanwhile, and the missing one is drawn a few
  // bands per frame, so no frame waits for many at once; art that keeps a scale other than 1
  // for 3 frames gets a raster of exactly that scale, drawn pixel for pixel; when a zoom
  // begins, the rasters of its target scale are drawn first. Off by default: a headless frame
  // or a screenshot is always drawn from exactly the rasters it needs at once.
  void setProgressive(bool on);
  bool progressive() const;
  // With progressive pictures, new art (art with no raster at all) is drawn for at most a few
  // milliseconds a render; art beyond that is left out and drawn by the next render, and
  // incomplete() says so. The window then keeps showing its last complete frame. Off by default.
  void setArtBudget(bool on);
  // With the budget on, a picture file (PNG) not decoded yet is decoded on a worker (a
  // room-wide one takes more than a frame), and its art is left out until it has been; SVG
  // documents read in a millisecond or two and stay under the budget. Off by default; the
  // window turns it on.
  void setReadAhead(bool on);
  bool incomplete() const;
  // The real-time clock (ms) the budget is counted on; tests give their own.
  void setArtClock(std::function<double()> ms);
  // A node is going to `sx`, `sy` (a scale tween has begun).
  void prepareScale(DisplayObject& node, double sx, double sy);

  // The picture cache all renderers share: its size in bytes (over 24 MB the least recently
  // drawn rasters go, and enlarged ones go soon after a zoom ends), the rasters still being drawn ahead, and, when a module has gone, the release of every raster
  // and document no drawn node uses any more.
  // Rasters that drawn nodes hold count in the size; parsed SVG documents not drawn for a
  // while (and no longer held through a raster) are let go of and read again when needed.
  static size_t pictureCacheBytes();
  static size_t picturesBeingDrawn();
  static size_t artDocumentsKept();
  static void dropUnusedPictures();

  // Counters since the renderer was made (for benchmarks and tests).
  struct Stats {
    uint64_t frames = 0;        // renders that drew something
    uint64_t layersBuilt = 0;   // filtered or masked pictures computed
    uint64_t layersRefiltered = 0;  // of those, filtered again from kept content and blur
    uint64_t nodesDrawn = 0;    // leaves drawn
  };
  const Stats& stats() const;

  // The most recently made renderer still alive, or null.
  static Renderer* current();

  struct Impl;

 private:
  std::unique_ptr<Impl> impl_;
};

// Renders the stage and writes it as a PNG file (uses the current renderer, or a fresh one).
bool writeScreenshot(Stage& stage, const std::string& path);

// Draws a node's content (its children with their own transforms and frames, hidden children
// skipped) into a cairo context through `m`, ignoring the node's own transform, alpha,
// visibility, filters and mask. `smoothing` scales pictures bilinearly, else nearest.
void paintContent(cairo_t* cr, const DisplayObject& node, const Matrix& m, bool smoothing);

// Adds the geometry of a command list to cr's path: every sub-path, in the current user
// space; fill and line styles are ignored.
void appendPath(cairo_t* cr, const std::vector<PathCmd>& cmds);

}  // namespace rt
