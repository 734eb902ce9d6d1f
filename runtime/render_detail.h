// Inside the renderer: what its parts share. Text (render_text.cpp), the picture cache
// (render_pictures.cpp), vector paths (render_paths.cpp), the records that find the changed
// areas (render_damage.cpp) and the drawing itself (render.cpp). Not for use outside them.
#pragma once
#include <cairo.h>
#include <librsvg/rsvg.h>
#include <pango/pangocairo.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <future>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "runtime/filters.h"
#include "runtime/render.h"

namespace rt::render_detail {

// ---------------------------------------------------------------- small geometry helpers

inline double clamp01(double v) { return v < 0 ? 0 : (v > 1 ? 1 : v); }

inline void setMatrix(cairo_t* cr, const Matrix& m) {
  cairo_matrix_t cm;
  cairo_matrix_init(&cm, m.a, m.b, m.c, m.d, m.tx, m.ty);
  cairo_set_matrix(cr, &cm);
}

inline bool sameMatrix(const Matrix& x, const Matrix& y) {
  return x.a == y.a && x.b == y.b && x.c == y.c && x.d == y.d && x.tx == y.tx && x.ty == y.ty;
}
inline bool sameLinear(const Matrix& x, const Matrix& y) {
  return x.a == y.a && x.b == y.b && x.c == y.c && x.d == y.d;
}
inline bool linearIdentity(const Matrix& m) {
  constexpr double e = 1e-6;
  return std::abs(m.a - 1) < e && std::abs(m.b) < e && std::abs(m.c) < e && std::abs(m.d - 1) < e;
}
inline double absScale(const Matrix& m) { return std::max(std::hypot(m.a, m.b), std::hypot(m.c, m.d)); }

inline Rect grow(const Rect& r, double l, double t, double rr, double b) {
  if (r.empty) return r;
  return Rect::of(r.x - l, r.y - t, r.w + l + rr, r.h + t + b);
}
inline Rect translated(const Rect& r, double dx, double dy) {
  if (r.empty) return r;
  return Rect::of(r.x + dx, r.y + dy, r.w, r.h);
}
inline Rect intersected(const Rect& a, const Rect& b) {
  if (a.empty || b.empty) return Rect{};
  double l = std::max(a.left(), b.left()), t = std::max(a.top(), b.top());
  double r = std::min(a.right(), b.right()), bt = std::min(a.bottom(), b.bottom());
  if (r <= l || bt <= t) return Rect{};
  return Rect::of(l, t, r - l, bt - t);
}

// Whole-pixel box.
struct IRect {
  int x = 0, y = 0, w = 0, h = 0;
  bool empty() const { return w <= 0 || h <= 0; }
  bool operator==(const IRect&) const = default;
};
inline IRect roundOut(const Rect& r) {
  if (r.empty) return IRect{};
  // Large values are kept in range; nothing drawn lies that far out.
  auto cl = [](double v) { return std::clamp(v, -1e7, 1e7); };
  int x0 = static_cast<int>(std::floor(cl(r.left()))), y0 = static_cast<int>(std::floor(cl(r.top())));
  int x1 = static_cast<int>(std::ceil(cl(r.right()))), y1 = static_cast<int>(std::ceil(cl(r.bottom())));
  return IRect{x0, y0, x1 - x0, y1 - y0};
}
inline IRect intersected(const IRect& a, const IRect& b) {
  int l = std::max(a.x, b.x), t = std::max(a.y, b.y);
  int r = std::min(a.x + a.w, b.x + b.w), bt = std::min(a.y + a.h, b.y + b.h);
  if (r <= l || bt <= t) return IRect{};
  return IRect{l, t, r - l, bt - t};
}
inline Rect toRect(const IRect& r) { return r.empty() ? Rect{} : Rect::of(r.x, r.y, r.w, r.h); }

// ---------------------------------------------------------------- text

// The runs' font folders (<assets>/fonts) registered with fontconfig, the family of text that
// names none, and one pango context for every layout: metrics unhinted so a layout does not
// depend on where or how large it is drawn.
class Fonts {
 public:
  static Fonts& get();
  // The fonts of the current run: its assets' font folder (once per folder) and its default
  // font. Fonts registered by earlier runs stay available.
  void useRun();
  const std::string& familyOf(const TextStyle& s) const { return s.font.empty() ? defaultFamily_ : s.font; }
  PangoContext* context() const { return ctx_; }

 private:
  Fonts();
  void makeContext();
  PangoFontMap* map_ = nullptr;
  PangoContext* ctx_ = nullptr;
  std::string defaultFamily_;
  std::vector<std::string> folders_;
};

struct LayoutDeleter {
  void operator()(PangoLayout* l) const { g_object_unref(l); }
};
using LayoutPtr = std::unique_ptr<PangoLayout, LayoutDeleter>;

// What a text field's layout depends on: equal keys, equal layouts.
std::string layoutKey(const TextField& t);
LayoutPtr makeLayout(const TextField& t);

// ---------------------------------------------------------------- pictures

struct Raster {
  cairo_surface_t* s = nullptr;
  double scale = 1;     // raster pixels per local unit (the larger of the two axes)
  double sx = 1, sy = 1;  // raster pixels per local unit along each axis
  size_t bytes = 0;
  uint64_t lastUse = 0;
  std::string key, art;  // its key in the cache, and the key of its art (file, box, edges)
  std::string file;
  mutable int opaque = -1;  // every pixel fully opaque: 1, not: 0, not looked at yet: -1
  Raster() = default;
  Raster(const Raster&) = delete;
  Raster& operator=(const Raster&) = delete;
  ~Raster() {
    if (s) cairo_surface_destroy(s);
  }
};
using RasterRef = std::shared_ptr<Raster>;

// Scale buckets are steps of the square root of two: bucket k holds scale 2^(k/2).
int bucketOf(double s);

// Which raster of a piece of art: its scale bucket, or an exact scale per axis (for art that
// keeps one scale, drawn pixel for pixel).
struct RasterSpec {
  std::string file;
  Rect box;
  bool aa = true;
  bool exact = false;
  int k = 0;               // bucket
  double sx = 1, sy = 1;   // exact scale

  static RasterSpec bucket(const std::string& file, const Rect& box, int k, bool aa);
  // An exact scale is kept to five decimals, so that the scale a tween ends on and the one
  // worked out ahead of it name the same raster. Null when it would be too large.
  static std::optional<RasterSpec> exactScale(const std::string& file, const Rect& box, double sx,
                                              double sy, bool aa);
  std::string key() const;
  std::string artKey() const;
  double scaleX() const;
  double scaleY() const;
  int width() const;
  int height() const;
};

// Returns the heap the allocator keeps free to the system (after the cache let go of pictures).
void giveBackMemory();
// Every block of kLargeBlockBytes or more (rasters, decoded art, converted sounds) gets its own
// mapping and goes back to the system the moment it is freed. Called before the first picture.
constexpr size_t kLargeBlockBytes = 256 * 1024;
void mapLargeBlocksApart();

// Art files as read (SVG documents, decoded PNGs) and SVG rasters, the least recently used
// dropped over a memory budget. Rasters asked for ahead of need are drawn a few bands per
// frame (see work()).
class ArtCache {
 public:
  struct Doc {
    RsvgHandle* svg = nullptr;
    std::shared_ptr<Surface> png;
    bool failed = false;
    bool viewBox = false;
    double w = 0, h = 0;  // intrinsic size when the document has no viewBox
    mutable uint64_t lastUse = 0;
    // Drawn at least once: the first drawing of a document costs several times the later
    // ones (the library prepares its styles and text then), whatever the area drawn.
    mutable bool drawnOnce = false;
  };

  // Rasters are drawn this many rows at a time, up to this many pixels a band.
  static constexpr int kBandPixels = 256 * 1024;
  static constexpr int kFirstBandRows = 8;
  static constexpr size_t kBudget = size_t(24) << 20;
  // An enlarged raster (a zoom's, scale above 1) that no drawn node holds is dropped once it
  // has not been drawn for this many frames: when the zoom has ended, not at the next zoom.
  static constexpr uint64_t kEnlargedKeptFrames = 90;
  // A parsed SVG document that has not been asked for in this many frames, and that no
  // drawn node holds a raster of, is let go of; it is read again when its art is drawn again.
  static constexpr uint64_t kDocKeptFrames = 300;

  static ArtCache& get();
  ArtCache() { mapLargeBlocksApart(); }  // before its first picture
  ~ArtCache() { clear(); }

  // The file as read (a file being read on a worker is waited for).
  const Doc& doc(const std::string& file);
  // The window: the file as read, or null while a worker reads it (asking starts the read).
  // Decoding a room-wide picture can take longer than a frame.
  const Doc* docReadAhead(const std::string& file);
  // Waits until every read under way on a worker has ended (they still join the cache only
  // when asked for). For tests.
  void finishReads();
  bool hasDoc(const std::string& file) const { return docs_.count(file) > 0; }
  // A picture file (PNG), as opposed to an SVG document.
  static bool isPicture(const std::string& file);
  size_t docCount() const { return docs_.size(); }
  // The raster of an SVG at bucket k (a smaller bucket when that would be too large).
  RasterRef svg(const std::string& file, const Doc& d, const Rect& box, int k, bool aa);
  // The raster of `spec`, drawn now if it is not there yet.
  RasterRef make(const RasterSpec& spec, const Doc& d);
  RasterRef find(const std::string& key) const;
  // Of the rasters of one piece of art there now, the one nearest above `scale`, else the
  // largest; null when there is none.
  RasterRef nearest(const std::string& artKey, double scale) const;

  // Asks for a raster to be drawn ahead, a few bands per frame: `first` ones (a zoom's
  // target) before the others, which are dropped when nobody asked for them for two frames.
  void want(const RasterSpec& spec, bool first);
  // Draws up to `bands` bands of the rasters asked for; finished ones join the cache.
  void work(int bands);
  size_t pending() const { return jobs_.size(); }

  void tick() { ++clock_; }
  void touch(Raster& r) const { r.lastUse = clock_; }
  // Drops enlarged rasters no longer drawn, then the least recently used rasters while over
  // budget, and documents not drawn for a while; the memory freed goes back to the system.
  // Rasters that drawn nodes hold stay and count in the budget (dropping them would free
  // nothing); the renderer lets go of those of nodes off the stage.
  void trim();
  // Drops every raster no drawn node holds and every document without a raster, and
  // forgets what was asked for ahead (a module has gone).
  void dropUnused();
  size_t bytes() const { return bytes_; }
  void clear();

 private:
  struct Job {
    RasterSpec spec;
    std::string key;
    bool first = false;
    uint64_t wantedAt = 0;
    RasterRef raster;  // being drawn
    int nextRow = 0;
  };
  // A file read (on any thread: it touches nothing of the cache), with what went wrong.
  struct Read {
    Doc doc;
    std::string error;
  };
  static Read read(const std::string& file, const std::string& path);
  const Doc& settle(const std::string& file, Read r);
  void dropReads();
  void load(const std::string& file, Doc& d);
  RasterRef blank(const RasterSpec& spec, const std::string& key);
  // Drops the least recently used rasters nobody holds until `need` more bytes fit in the
  // budget (or nothing more can go).
  void makeRoom(size_t need);
  // Drops the least recently used rasters nobody holds and not drawn in this frame until the
  // cache is down to `downTo` bytes (or nothing more can go); true when any went.
  bool dropOldest(size_t downTo);
  bool madeRoom_ = false;  // since the last trim: the memory is given back there
  void drawRows(const RasterSpec& spec, const Doc& d, Raster& r, int y0, int y1) const;
  void finish(const RasterSpec& spec, const RasterRef& r);
  void insert(const RasterRef& r);

  std::unordered_map<std::string, Doc> docs_;
  std::unordered_map<std::string, std::future<Read>> reads_;  // on a worker
  std::unordered_map<std::string, RasterRef> rasters_;
  std::unordered_map<std::string, std::vector<std::weak_ptr<Raster>>> byArt_;
  std::vector<Job> jobs_;
  size_t bytes_ = 0;
  uint64_t clock_ = 1;
};

// Hit coverage of art: alpha of its raster at scale 1 (a picture that cannot be read counts
// on its whole box, like before any renderer existed).
bool artCoverage(const Art& art, Point p);

// ---------------------------------------------------------------- vector paths

void setColour(cairo_t* cr, uint32_t rgb, double alpha);
// Draws a command list the way vector drawing commands behave: a fill covers the outline
// drawn between beginFill and endFill (even-odd), and lines drawn during a fill go on top of it.
// `coverage` draws every shape opaque black (a mask's shape).
void paintGraphics(cairo_t* cr, const Graphics& g, const Matrix& m, double alpha, bool coverage);

// ---------------------------------------------------------------- per-node records

// A node's filtered (and masked) picture, kept until its content changes; once how its filters
// look has changed, also the unfiltered content and its blurred planes, so that the next such
// change is filtered again without drawing or blurring the content again.
struct LayerCache {
  cairo_surface_t* surf = nullptr;
  int ox = 0, oy = 0;  // origin, relative to the node's whole-pixel position unless pinned
  int rx = 0, ry = 0;  // origin on the device when it was made
  Matrix gm;
  bool pinned = false;  // valid at this exact position only (masked, or cut to the frame)
  uint64_t stamp = 0;
  std::vector<Filter> filters;
  FilterWork work;   // kept once the filters' look has changed
  bool keepWork = false;
  bool hq = true;
  LayerCache() = default;
  LayerCache(const LayerCache&) = delete;
  LayerCache& operator=(const LayerCache&) = delete;
  ~LayerCache() {
    if (surf) cairo_surface_destroy(surf);
  }
};

struct NodeRec {
  std::weak_ptr<DisplayObject> ref;
  bool owned = true;
  uint64_t version = UINT64_MAX;
  Matrix gm;
  Rect box;      // drawn extents on the frame (filters, mask applied)
  Rect content;  // extents of the content alone
  uint64_t stamp = 0;  // bumped whenever anything inside changes (not the node's own placement)
  uint64_t sig = 0;    // leaves: what their content looked like
  bool wasMask = false;
  std::vector<const DisplayObject*> kids;
  std::unique_ptr<LayerCache> layer;
  LayoutPtr layout;
  std::string layoutKey;
  RasterRef raster;
  int rasterK = 0;
  bool rasterAA = true;
  uint64_t linearSince = 0;  // the render since which its scale and turn have stayed as they are
  bool waiting = false;      // in the renderer's list of art waiting for a better raster
  std::optional<RasterSpec> waitFor;  // that raster; none while its scale has to stay a while
};

// Drawn extents of a leaf on the device (one pixel of room for edge smoothing and hairlines).
Rect leafBox(const DisplayObject& n, const Matrix& gm);
Rect contentBoxOf(const DisplayObject& n, const Matrix& gm);
// The node's drawn extents with its filters, ignoring its own visibility.
Rect drawnBox(const DisplayObject& n, const Matrix& gm);

}  // namespace rt::render_detail

namespace rt {

// ---------------------------------------------------------------- the renderer's state

struct Renderer::Impl {
  using NodeRec = render_detail::NodeRec;
  using IRect = render_detail::IRect;

  Quality quality = Quality::High;
  bool forceFull = true;
  std::unordered_map<const DisplayObject*, NodeRec> recs;      // nodes as drawn
  std::unordered_map<const DisplayObject*, NodeRec> maskRecs;  // mask roots, as masks
  struct Watch {
    std::weak_ptr<DisplayObject> node;
    std::weak_ptr<DisplayObject> mask;
    const Surface* surf = nullptr;
    uint64_t surfVersion = 0;
  };
  // Nodes whose picture can change without a change mark on them: bitmaps (their surface
  // is drawn into) and masked nodes (their mask's children move).
  std::unordered_map<const DisplayObject*, Watch> watch;
  std::vector<Rect> damage;
  std::vector<IRect> clips;
  Stats stats;
  cairo_surface_t* lastFrame = nullptr;
  uint64_t lastFrameVersion = 0;
  uintptr_t token = 0;
  const Stage* lastStage = nullptr;
  uint64_t renders = 0;

  // Progressive pictures (the window): art is never held up for a raster it does not have yet
  // when it has another one to show meanwhile; the missing one is drawn a few bands per frame.
  // Art that keeps a scale other than 1 for kSteadyFrames frames gets a raster of exactly
  // that scale; when a zoom begins, the rasters its target scale needs are asked for first.
  static constexpr uint64_t kSteadyFrames = 3;
  static constexpr int kBandsPerFrame = 2;
  bool progressive = false;
  std::vector<std::weak_ptr<DisplayObject>> waiting;  // see NodeRec::waiting
  struct ScaleAhead {
    std::weak_ptr<DisplayObject> node;
    double sx, sy;
  };
  std::vector<ScaleAhead> ahead;
  // The raster a piece of art is drawn from now (progressive: perhaps a stand-in).
  // Null when the art has no raster yet and this render's budget for new art is spent
  // (`mayWait`: the art is drawn straight onto the frame, not into a layer).
  render_detail::RasterRef pictureFor(const Art& art, const render_detail::ArtCache::Doc& d, const Matrix& gm,
                       bool aa, NodeRec& r, bool mayWait);
  // First-time art under a budget (the window): once a render has spent kNewArtBudgetMs on
  // rasters drawn from nothing, further art without any raster is left for the next render,
  // which redraws its area; the render is then incomplete.
  static constexpr double kNewArtBudgetMs = 6;
  bool artBudget = false;
  bool readAhead = false;
  double newArtMs = 0;
  std::function<double()> artClock;  // ms; tests set their own
  double artNow() const;
  // Whether new art may still be read and drawn in this render; when not, its area is left
  // for the next one.
  bool leaveForLater(bool mayWait, const Rect& box) {
    if (!artBudget || !mayWait || newArtMs < kNewArtBudgetMs) return false;
    leaveArea(box);
    return true;
  }
  // This render is incomplete: `box` is drawn again in the next one.
  void leaveArea(const Rect& box) {
    incomplete = true;
    carry.push_back(box);
  }
  bool incomplete = false;
  std::vector<Rect> carry;  // areas of art left for the next render
  // Between finding what changed and drawing: the rasters asked for ahead, the art that
  // waited for one, the art whose scale has become steady.
  void preparePictures();
  void wait(NodeRec& r, std::optional<render_detail::RasterSpec> spec);
  void askAhead(const DisplayObject& node, double sx, double sy);

  NodeRec& rec(std::unordered_map<const DisplayObject*, NodeRec>& map, DisplayObject& n, bool& fresh);
  NodeRec* find(const DisplayObject* n) {
    auto it = recs.find(n);
    return it == recs.end() ? nullptr : &it->second;
  }
  void addDamage(const Rect& r) {
    if (!r.empty && passedCover) damage.push_back(r);
  }

  // An opaque screen: the topmost piece of art, found after each render that changed
  // anything, whose picture is opaque everywhere and covers the whole frame, drawn at full
  // strength (no see-through, filtered or masked ancestor). Nothing painted below it can be
  // seen, so while it holds, changes below it make no damage (those nodes still advance and
  // run as ever; only their drawing is spared). During a render's look for changes,
  // `passedCover` turns true once the walk has gone past the cover in painting order.
  std::weak_ptr<DisplayObject> cover;
  std::vector<const DisplayObject*> coverChain;  // the cover, then its ancestors up to the stage
  bool passedCover = true;
  // Whether `n` covers the frame as last drawn; `chain` gets it and its ancestors.
  bool covers(const DisplayObject& n, const Stage& stage, int fw, int fh,
              std::vector<const DisplayObject*>* chain);
  void findCover(const Stage& stage, int fw, int fh);
  bool onCoverChain(const DisplayObject* n) const {
    for (auto* c : coverChain)
      if (c == n) return true;
    return false;
  }
  bool touchesDamage(const Rect& box) const;

  // Brings the records of a subtree up to date and notes the areas whose picture changed.
  // `gm` is the node's full matrix on the frame; `refresh` says an ancestor already counted
  // its whole area as changed. Returns the node's drawn extents; `changed` tells the parent
  // that the node looks different from its parent's point of view.
  Rect visit(DisplayObject& n, const Matrix& gm, bool refresh, bool& changed);
  Rect visitMask(DisplayObject& m, const Matrix& gm, bool& changed);
  // Marks nodes whose picture changed without a mark of their own (bitmaps, masked nodes).
  void prepass();
  void clearMarks(DisplayObject& n);
  // The changed areas as whole-pixel clips on the frame, merged; the whole frame when many.
  void normaliseDamage(int fw, int fh, bool full);
  // Forgets the records of nodes that are gone.
  void sweep();
  // Nodes kept alive off the stage let go of their rasters, which the picture cache may then
  // drop under its budget; drawn again, they find them in the cache or have them drawn anew.
  void releaseOffStage(const Stage& stage);
};

}  // namespace rt
