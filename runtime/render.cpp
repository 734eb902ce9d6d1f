#include "runtime/render.h"

#include <cairo.h>
#include <fontconfig/fontconfig.h>
#include <librsvg/rsvg.h>
#include <pango/pangocairo.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <map>
#include <unordered_map>

#include "runtime/filters.h"
#include "runtime/runtime.h"
#include "runtime/trace.h"

namespace rt {

namespace {

// ---------------------------------------------------------------- small geometry helpers

double clamp01(double v) { return v < 0 ? 0 : (v > 1 ? 1 : v); }

void setMatrix(cairo_t* cr, const Matrix& m) {
  cairo_matrix_t cm;
  cairo_matrix_init(&cm, m.a, m.b, m.c, m.d, m.tx, m.ty);
  cairo_set_matrix(cr, &cm);
}

bool sameMatrix(const Matrix& x, const Matrix& y) {
  return x.a == y.a && x.b == y.b && x.c == y.c && x.d == y.d && x.tx == y.tx && x.ty == y.ty;
}
bool sameLinear(const Matrix& x, const Matrix& y) {
  return x.a == y.a && x.b == y.b && x.c == y.c && x.d == y.d;
}
bool linearIdentity(const Matrix& m) {
  constexpr double e = 1e-6;
  return std::abs(m.a - 1) < e && std::abs(m.b) < e && std::abs(m.c) < e && std::abs(m.d - 1) < e;
}
double absScale(const Matrix& m) { return std::max(std::hypot(m.a, m.b), std::hypot(m.c, m.d)); }

Rect grow(const Rect& r, double l, double t, double rr, double b) {
  if (r.empty) return r;
  return Rect::of(r.x - l, r.y - t, r.w + l + rr, r.h + t + b);
}
Rect translated(const Rect& r, double dx, double dy) {
  if (r.empty) return r;
  return Rect::of(r.x + dx, r.y + dy, r.w, r.h);
}
Rect intersected(const Rect& a, const Rect& b) {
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
IRect roundOut(const Rect& r) {
  if (r.empty) return IRect{};
  // Large values are kept in range; nothing drawn lies that far out.
  auto cl = [](double v) { return std::clamp(v, -1e7, 1e7); };
  int x0 = static_cast<int>(std::floor(cl(r.left()))), y0 = static_cast<int>(std::floor(cl(r.top())));
  int x1 = static_cast<int>(std::ceil(cl(r.right()))), y1 = static_cast<int>(std::ceil(cl(r.bottom())));
  return IRect{x0, y0, x1 - x0, y1 - y0};
}
IRect intersected(const IRect& a, const IRect& b) {
  int l = std::max(a.x, b.x), t = std::max(a.y, b.y);
  int r = std::min(a.x + a.w, b.x + b.w), bt = std::min(a.y + a.h, b.y + b.h);
  if (r <= l || bt <= t) return IRect{};
  return IRect{l, t, r - l, bt - t};
}
Rect toRect(const IRect& r) { return r.empty() ? Rect{} : Rect::of(r.x, r.y, r.w, r.h); }

// ---------------------------------------------------------------- fonts

// The runs' font folders (<assets>/fonts) registered with fontconfig, the family of text that
// names none, and one pango context for every layout: metrics unhinted so a layout does not
// depend on where or how large it is drawn.
struct Fonts {
  PangoFontMap* map = nullptr;
  PangoContext* ctx = nullptr;
  std::string defaultFamily;

  static Fonts& get() {
    static Fonts f;
    return f;
  }

  // The fonts of the current run: its assets' font folder (once per folder) and its default
  // font. Fonts registered by earlier runs stay available.
  void useRun() {
    if (!Runtime::exists()) return;
    defaultFamily = R().options().defaultFont;
    namespace fs = std::filesystem;
    std::error_code ec;
    fs::path dir = fs::path(R().assetsDir()) / "fonts";
    if (!fs::is_directory(dir, ec)) return;
    std::string path = fs::absolute(dir, ec).lexically_normal().string();
    if (std::find(folders_.begin(), folders_.end(), path) != folders_.end()) return;
    folders_.push_back(path);
    if (!FcConfigAppFontAddDir(FcConfigGetCurrent(), reinterpret_cast<const FcChar8*>(path.c_str())))
      trace("[render] could not add the font folder " + path);
    // The font map caches what it found: a fresh one sees the new fonts.
    g_object_unref(ctx);
    g_object_unref(map);
    makeContext();
  }

  const std::string& familyOf(const TextStyle& s) const { return s.font.empty() ? defaultFamily : s.font; }

 private:
  Fonts() {
    FcInit();
    makeContext();
  }
  void makeContext() {
    map = pango_cairo_font_map_new();
    ctx = pango_font_map_create_context(map);
    cairo_font_options_t* o = cairo_font_options_create();
    cairo_font_options_set_hint_style(o, CAIRO_HINT_STYLE_NONE);
    cairo_font_options_set_hint_metrics(o, CAIRO_HINT_METRICS_OFF);
    cairo_font_options_set_antialias(o, CAIRO_ANTIALIAS_GRAY);
    pango_cairo_context_set_font_options(ctx, o);
    cairo_font_options_destroy(o);
  }
  std::vector<std::string> folders_;
};

struct LayoutDeleter {
  void operator()(PangoLayout* l) const { g_object_unref(l); }
};
using LayoutPtr = std::unique_ptr<PangoLayout, LayoutDeleter>;

std::string layoutKey(const TextField& t) {
  const TextStyle& s = t.style();
  return Fonts::get().familyOf(s) + '\x1f' + std::to_string(s.size) + '\x1f' + (s.bold ? "b" : "r") + '\x1f' + s.align +
         '\x1f' + std::to_string(t.box().w) + '\x1f' + t.text();
}

LayoutPtr makeLayout(const TextField& t) {
  const TextStyle& s = t.style();
  PangoLayout* l = pango_layout_new(Fonts::get().ctx);
  PangoFontDescription* d = pango_font_description_new();
  pango_font_description_set_family(d, Fonts::get().familyOf(s).c_str());
  pango_font_description_set_weight(d, s.bold ? PANGO_WEIGHT_BOLD : PANGO_WEIGHT_NORMAL);
  pango_font_description_set_absolute_size(d, std::max(1.0, s.size) * PANGO_SCALE);
  pango_layout_set_font_description(l, d);
  pango_font_description_free(d);
  double w = t.box().w;
  pango_layout_set_width(l, w > 0 ? static_cast<int>(w * PANGO_SCALE) : -1);
  pango_layout_set_wrap(l, PANGO_WRAP_WORD_CHAR);
  PangoAlignment al = PANGO_ALIGN_LEFT;
  if (s.align == "center" || s.align == "centre") al = PANGO_ALIGN_CENTER;
  if (s.align == "right") al = PANGO_ALIGN_RIGHT;
  pango_layout_set_alignment(l, al);
  // Authored text may break lines with a carriage return.
  std::string text;
  const std::string& src = t.text();
  text.reserve(src.size());
  for (size_t i = 0; i < src.size(); ++i) {
    if (src[i] == '\r') {
      text += '\n';
      if (i + 1 < src.size() && src[i + 1] == '\n') ++i;
    } else {
      text += src[i];
    }
  }
  pango_layout_set_text(l, text.c_str(), static_cast<int>(text.size()));
  return LayoutPtr(l);
}

// ---------------------------------------------------------------- art cache

struct Raster {
  cairo_surface_t* s = nullptr;
  double scale = 1;  // raster pixels per local unit
  size_t bytes = 0;
  uint64_t lastUse = 0;
  Raster() = default;
  Raster(const Raster&) = delete;
  Raster& operator=(const Raster&) = delete;
  ~Raster() {
    if (s) cairo_surface_destroy(s);
  }
};
using RasterRef = std::shared_ptr<Raster>;

constexpr int kMaxRasterSide = 4096;
constexpr size_t kRasterBudget = size_t(256) << 20;

// Scale buckets are steps of the square root of two: bucket k holds scale 2^(k/2).
int bucketOf(double s) {
  int k = static_cast<int>(std::ceil(2 * std::log2(s) - 1e-6));
  return std::clamp(k, -16, 10);
}
double bucketScale(int k) { return std::pow(2.0, k / 2.0); }

// A medium-quality raster has hard edges: half-covered pixels become opaque, the rest clear.
void hardenEdges(cairo_surface_t* s) {
  cairo_surface_flush(s);
  unsigned char* d = cairo_image_surface_get_data(s);
  int w = cairo_image_surface_get_width(s), h = cairo_image_surface_get_height(s);
  int stride = cairo_image_surface_get_stride(s);
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      unsigned char* p = d + y * stride + x * 4;
      int a = p[3];
      if (a == 255) continue;
      if (a < 128) {
        p[0] = p[1] = p[2] = p[3] = 0;
      } else {
        for (int c = 0; c < 3; ++c) p[c] = static_cast<unsigned char>(std::min(255, (p[c] * 255 + a / 2) / a));
        p[3] = 255;
      }
    }
  }
  cairo_surface_mark_dirty(s);
}

class ArtCache {
 public:
  struct Doc {
    RsvgHandle* svg = nullptr;
    std::shared_ptr<Surface> png;
    bool failed = false;
    bool viewBox = false;
    double w = 0, h = 0;  // intrinsic size when the document has no viewBox
  };

  static ArtCache& get() {
    static ArtCache c;
    return c;
  }

  ~ArtCache() { clear(); }

  const Doc& doc(const std::string& file) {
    auto it = docs_.find(file);
    if (it != docs_.end()) return it->second;
    Doc& d = docs_[file];
    load(file, d);
    return d;
  }

  // The raster of an SVG at bucket k (a smaller bucket when that would be too large).
  RasterRef svg(const std::string& file, const Doc& d, const Rect& box, int k, bool aa) {
    while (k > -16 && (box.w * bucketScale(k) > kMaxRasterSide || box.h * bucketScale(k) > kMaxRasterSide)) --k;
    std::string key = file + '\x1f' + std::to_string(k) + (aa ? "a" : "h") + std::to_string(box.w) + 'x' +
                      std::to_string(box.h);
    auto it = rasters_.find(key);
    if (it != rasters_.end()) {
      it->second->lastUse = clock_;
      return it->second;
    }
    auto r = std::make_shared<Raster>();
    double b = bucketScale(k);
    int w = std::max(1, static_cast<int>(std::ceil(box.w * b - 1e-9)));
    int h = std::max(1, static_cast<int>(std::ceil(box.h * b - 1e-9)));
    r->s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h);
    r->scale = b;
    r->bytes = static_cast<size_t>(cairo_image_surface_get_stride(r->s)) * h;
    r->lastUse = clock_;
    cairo_t* cr = cairo_create(r->s);
    RsvgRectangle vp{0, 0, box.w * b, box.h * b};
    if (!d.viewBox && d.w > 0 && d.h > 0) {
      cairo_scale(cr, box.w * b / d.w, box.h * b / d.h);
      vp = RsvgRectangle{0, 0, d.w, d.h};
    }
    GError* err = nullptr;
    if (!rsvg_handle_render_document(d.svg, cr, &vp, &err)) {
      trace("[render] could not draw art " + file + (err ? std::string(": ") + err->message : ""));
      if (err) g_error_free(err);
    }
    cairo_destroy(cr);
    if (!aa) hardenEdges(r->s);
    cairo_surface_mark_dirty(r->s);
    bytes_ += r->bytes;
    rasters_[key] = r;
    return r;
  }

  void tick() { ++clock_; }
  void touch(Raster& r) const { r.lastUse = clock_; }

  // Drops the least recently used rasters while over budget (rasters in use stay alive).
  void trim() {
    if (bytes_ <= kRasterBudget) return;
    std::vector<std::pair<uint64_t, std::string>> order;
    for (auto& [k, r] : rasters_) order.emplace_back(r->lastUse, k);
    std::sort(order.begin(), order.end());
    for (auto& [use, key] : order) {
      if (bytes_ <= kRasterBudget / 2 || use == clock_) break;
      auto it = rasters_.find(key);
      bytes_ -= it->second->bytes;
      rasters_.erase(it);
    }
  }

  void clear() {
    rasters_.clear();
    bytes_ = 0;
    for (auto& [f, d] : docs_)
      if (d.svg) g_object_unref(d.svg);
    docs_.clear();
  }

 private:
  static std::string resolve(const std::string& file) {
    namespace fs = std::filesystem;
    std::error_code ec;
    if (fs::exists(file, ec)) return file;
    if (Runtime::exists()) {
      fs::path p = fs::path(R().assetsDir()) / file;
      if (fs::exists(p, ec)) return p.string();
    }
    return file;
  }

  void load(const std::string& file, Doc& d) {
    std::string path = resolve(file);
    std::string ext = std::filesystem::path(path).extension().string();
    std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return std::tolower(c); });
    if (ext == ".png") {
      d.png = Surface::loadPng(path);
      if (!d.png) {
        d.failed = true;
        trace("[render] cannot read art " + file);
      }
      return;
    }
    GError* err = nullptr;
    d.svg = rsvg_handle_new_from_file(path.c_str(), &err);
    if (!d.svg) {
      d.failed = true;
      trace("[render] cannot read art " + file + (err ? std::string(": ") + err->message : ""));
      if (err) g_error_free(err);
      return;
    }
    rsvg_handle_set_dpi(d.svg, 96);
    gboolean hasW = false, hasH = false, hasVb = false;
    RsvgLength w, h;
    RsvgRectangle vb;
    rsvg_handle_get_intrinsic_dimensions(d.svg, &hasW, &w, &hasH, &h, &hasVb, &vb);
    d.viewBox = hasVb && vb.width > 0 && vb.height > 0;
    if (!d.viewBox) {
      double pw = 0, ph = 0;
      if (rsvg_handle_get_intrinsic_size_in_pixels(d.svg, &pw, &ph)) d.w = pw, d.h = ph;
    }
  }

  std::unordered_map<std::string, Doc> docs_;
  std::unordered_map<std::string, RasterRef> rasters_;
  size_t bytes_ = 0;
  uint64_t clock_ = 1;
};

// Hit coverage of art: alpha of its raster at scale 1 (a picture that cannot be read counts
// on its whole box, like before any renderer existed).
bool artCoverage(const Art& art, Point p) {
  ArtCache& ac = ArtCache::get();
  const ArtCache::Doc& d = ac.doc(art.file());
  Rect box = art.box();
  if (d.failed || box.w <= 0 || box.h <= 0) return true;
  if (d.png) {
    int x = static_cast<int>(std::floor((p.x - box.x) * d.png->width() / box.w));
    int y = static_cast<int>(std::floor((p.y - box.y) * d.png->height() / box.h));
    return (d.png->getPixel(x, y) >> 24) > 0;
  }
  RasterRef r = ac.svg(art.file(), d, box, 0, true);
  int x = static_cast<int>(std::floor((p.x - box.x) * r->scale));
  int y = static_cast<int>(std::floor((p.y - box.y) * r->scale));
  int w = cairo_image_surface_get_width(r->s), h = cairo_image_surface_get_height(r->s);
  if (x < 0 || y < 0 || x >= w || y >= h) return false;
  cairo_surface_flush(r->s);
  const unsigned char* px = cairo_image_surface_get_data(r->s) + y * cairo_image_surface_get_stride(r->s) + x * 4;
  return px[3] > 0;
}

// ---------------------------------------------------------------- per-node records

// A node's filtered (and masked) picture, kept until its content changes.
struct LayerCache {
  cairo_surface_t* surf = nullptr;
  int ox = 0, oy = 0;  // origin, relative to the node's whole-pixel position unless pinned
  Matrix gm;
  bool pinned = false;  // valid at this exact position only (masked, or cut to the frame)
  uint64_t stamp = 0;
  std::vector<Filter> filters;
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
};

uint64_t mix(uint64_t h, uint64_t v) { return (h ^ v) * 0x100000001b3ull + (h << 6) + (h >> 2); }

// What a leaf's content looks like, independent of where it is.
uint64_t leafSig(const DisplayObject& n) {
  switch (n.kind()) {
    case NodeKind::Shape:
      return static_cast<const Shape&>(n).graphics().version() + 1;
    case NodeKind::Text: {
      auto& t = static_cast<const TextField&>(n);
      uint64_t h = std::hash<std::string>()(layoutKey(t));
      return mix(h, t.style().color);
    }
    case NodeKind::Bitmap: {
      auto& b = static_cast<const Bitmap&>(n);
      uint64_t h = reinterpret_cast<uintptr_t>(b.surface().get());
      h = mix(h, b.surface() ? b.surface()->version() : 0);
      return mix(h, b.smoothing() ? 1 : 2);
    }
    case NodeKind::Art: {
      auto& a = static_cast<const Art&>(n);
      return std::hash<std::string>()(a.file());
    }
    default:
      return 0;
  }
}

// Drawn extents of a leaf on the device (one pixel of room for edge smoothing and hairlines).
Rect leafBox(const DisplayObject& n, const Matrix& gm) {
  if (n.kind() == NodeKind::HitRect) return Rect{};
  Rect b = n.contentBounds();
  if (b.empty) return b;
  return grow(gm.mapRect(b), 1, 1, 1, 1);
}

Rect drawnBox(const DisplayObject& n, const Matrix& gm);

Rect contentBoxOf(const DisplayObject& n, const Matrix& gm) {
  if (!n.isContainer()) return leafBox(n, gm);
  Rect r;
  for (auto& c : static_cast<const Container&>(n).children()) {
    if (!c->visible() || c->isMask()) continue;
    r = r.united(drawnBox(*c, gm * c->matrix()));
  }
  return r;
}

// The node's drawn extents with its filters, ignoring its own visibility.
Rect drawnBox(const DisplayObject& n, const Matrix& gm) {
  Rect r = contentBoxOf(n, gm);
  if (!n.filters().empty()) {
    FilterMargins m = filterMargins(n.filters());
    r = grow(r, m.left, m.top, m.right, m.bottom);
  }
  return r;
}

// ---------------------------------------------------------------- graphics

struct PathOp {
  enum Kind { Move, Line, Cubic, Box, Oval } kind;
  double v[6];
};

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
        if (w <= 0 || h <= 0) break;
        cairo_matrix_t saved;
        cairo_get_matrix(cr, &saved);
        cairo_translate(cr, x + w / 2, y + h / 2);
        cairo_scale(cr, w / 2, h / 2);
        cairo_new_sub_path(cr);
        cairo_arc(cr, 0, 0, 1, 0, 2 * M_PI);
        cairo_close_path(cr);
        cairo_set_matrix(cr, &saved);
        break;
      }
    }
  }
}

// Turns one geometry command into path operations (none for style commands).
bool geometryOf(const PathCmd& c, double& cx, double& cy, std::vector<PathOp>& out) {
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
      double x2 = c.c + 2.0 / 3.0 * (c.a - c.c), y2 = c.d + 2.0 / 3.0 * (c.b - c.d);
      out.push_back({PathOp::Cubic, {x1, y1, x2, y2, c.c, c.d}});
      cx = c.c, cy = c.d;
      return true;
    }
    case PathCmd::Op::Rect:
      out.push_back({PathOp::Box, {c.a, c.b, c.c, c.d}});
      return true;
    case PathCmd::Op::Circle:
      out.push_back({PathOp::Oval, {c.a - c.c, c.b - c.c, 2 * c.c, 2 * c.c}});
      return true;
    case PathCmd::Op::Ellipse:
      out.push_back({PathOp::Oval, {c.a, c.b, c.c, c.d}});
      return true;
    default:
      return false;
  }
}

void setColour(cairo_t* cr, uint32_t rgb, double alpha) {
  cairo_set_source_rgba(cr, ((rgb >> 16) & 0xFF) / 255.0, ((rgb >> 8) & 0xFF) / 255.0, (rgb & 0xFF) / 255.0,
                        clamp01(alpha));
}

struct Pen {
  bool on = false;
  double width = 0;  // 0 = hairline, one device pixel
  uint32_t colour = 0;
  double alpha = 1;
};

// Draws a command list the way vector drawing commands behave: a fill covers the outline
// drawn between beginFill and endFill (even-odd), and lines drawn during a fill go on top of it.
void paintGraphics(cairo_t* cr, const Graphics& g, const Matrix& m, double alpha, bool coverage) {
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
    if (p.width <= 0) {
      cairo_identity_matrix(cr);
      cairo_set_line_width(cr, 1);
    } else {
      cairo_set_line_width(cr, p.width);
    }
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    if (coverage) {
      cairo_set_source_rgba(cr, 0, 0, 0, 1);
    } else {
      setColour(cr, p.colour, p.alpha * alpha);
    }
    cairo_stroke(cr);
  };
  auto closeStrokeBatch = [&]() {
    if (pen.on && strokeOps.size() > 1) {
      if (filling) {
        pending.emplace_back(pen, strokeOps);
      } else {
        strokeNow(pen, strokeOps);
      }
    }
    strokeOps.clear();
    strokeOps.push_back({PathOp::Move, {cx, cy}});
  };
  auto endFillBlock = [&]() {
    if (!filling) return;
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
        closeStrokeBatch();
        pen.on = c.b != 0;
        pen.width = c.a, pen.colour = c.color, pen.alpha = c.alpha;
        break;
      default: {
        std::vector<PathOp> ops;
        if (!geometryOf(c, cx, cy, ops)) break;
        fillOps.insert(fillOps.end(), ops.begin(), ops.end());
        strokeOps.insert(strokeOps.end(), ops.begin(), ops.end());
        break;
      }
    }
  }
  endFillBlock();
  closeStrokeBatch();
  cairo_new_path(cr);
}

}  // namespace

void appendPath(cairo_t* cr, const std::vector<PathCmd>& cmds) {
  std::vector<PathOp> ops;
  double cx = 0, cy = 0;
  for (const PathCmd& c : cmds) geometryOf(c, cx, cy, ops);
  emitOps(cr, ops);
}

// ---------------------------------------------------------------- the renderer's state

struct Renderer::Impl {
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

  NodeRec& rec(std::unordered_map<const DisplayObject*, NodeRec>& map, DisplayObject& n, bool& fresh) {
    auto it = map.find(&n);
    if (it != map.end() && it->second.owned && it->second.ref.expired()) {
      map.erase(it);
      it = map.end();
    }
    fresh = it == map.end();
    if (fresh) {
      it = map.try_emplace(&n).first;
      it->second.ref = n.weak_from_this();
      it->second.owned = !it->second.ref.expired();
    }
    return it->second;
  }

  NodeRec* find(const DisplayObject* n) {
    auto it = recs.find(n);
    return it == recs.end() ? nullptr : &it->second;
  }

  void addDamage(const Rect& r) {
    if (!r.empty) damage.push_back(r);
  }

  bool touchesDamage(const Rect& box) const {
    if (box.empty) return false;
    for (const IRect& c : clips) {
      if (box.right() > c.x && box.left() < c.x + c.w && box.bottom() > c.y && box.top() < c.y + c.h) return true;
    }
    return false;
  }

  // Brings the records of a subtree up to date and notes the areas whose picture changed.
  // `gm` is the node's full matrix on the frame; `refresh` says an ancestor already counted
  // its whole area as changed. Returns the node's drawn extents; `changed` tells the parent
  // that the node looks different from its parent's point of view.
  Rect visit(DisplayObject& n, const Matrix& gm, bool refresh, bool& changed);
  Rect visitMask(DisplayObject& m, const Matrix& gm, bool& changed);
  void prepass();
  void clearMarks(DisplayObject& n);
  void normaliseDamage(int fw, int fh, bool full);
  void sweep();
};

void Renderer::Impl::prepass() {
  for (auto it = watch.begin(); it != watch.end();) {
    auto n = it->second.node.lock();
    if (!n) {
      it = watch.erase(it);
      continue;
    }
    Watch& w = it->second;
    if (n->kind() == NodeKind::Bitmap) {
      const Surface* s = static_cast<Bitmap&>(*n).surface().get();
      if (s != w.surf || (s && s->version() != w.surfVersion)) n->markDirty();
    }
    auto m = n->mask();
    auto old = w.mask.lock();
    if (m != old) {
      if (old) old->markDirty();
      n->markDirty();
    } else if (m && m->dirty()) {
      n->markDirty();
    }
    ++it;
  }
}

Rect Renderer::Impl::visit(DisplayObject& n, const Matrix& gm, bool refresh, bool& changed) {
  changed = false;
  bool fresh = false;
  NodeRec& r = rec(recs, n, fresh);
  if (n.isMask()) {
    // Masks are not drawn; one that was drawn until now leaves its area to repaint.
    if (!refresh) addDamage(r.box);
    changed = fresh || !r.wasMask;
    r.box = r.content = Rect{};
    r.wasMask = true;
    r.version = n.version();
    return Rect{};
  }
  if (!refresh && !fresh && !n.dirty() && !r.wasMask && sameMatrix(r.gm, gm)) return r.box;

  bool selfChanged = refresh || fresh || r.wasMask || r.version != n.version() || !sameMatrix(r.gm, gm);
  bool contentChanged = fresh || r.wasMask;
  Rect content;
  if (n.visible()) {
    if (n.isContainer()) {
      auto& kids = static_cast<Container&>(n).children();
      bool same = kids.size() == r.kids.size();
      for (size_t i = 0; same && i < kids.size(); ++i) same = kids[i].get() == r.kids[i];
      if (!same) {
        contentChanged = true;
        r.kids.clear();
        for (auto& k : kids) r.kids.push_back(k.get());
      }
      for (auto& k : kids) {
        bool kc = false;
        Rect kb = visit(*k, gm * k->matrix(), refresh || selfChanged, kc);
        content = content.united(kb);
        contentChanged |= kc;
      }
    } else {
      content = leafBox(n, gm);
      uint64_t sig = leafSig(n);
      if (sig != r.sig) {
        r.sig = sig;
        contentChanged = true;
      }
    }
  }
  Rect box = content;
  bool watched = n.kind() == NodeKind::Bitmap;
  std::shared_ptr<DisplayObject> mask = n.visible() ? n.mask() : nullptr;
  if (n.visible()) {
    if (!n.filters().empty()) {
      FilterMargins m = filterMargins(n.filters());
      box = grow(box, m.left, m.top, m.right, m.bottom);
    }
    if (mask) {
      watched = true;
      // A node that just became a mask stops being drawn where it was.
      if (NodeRec* mr = find(mask.get()); mr && !mr->box.empty) {
        addDamage(mr->box);
        mr->box = mr->content = Rect{};
        mr->wasMask = true;
      }
      bool mc = false;
      Rect mb = visitMask(*mask, mask->globalMatrix(), mc);
      box = intersected(box, mb);
      contentChanged |= mc;
    }
  }
  if (watched) {
    Watch& w = watch[&n];
    w.node = n.weak_from_this();
    w.mask = n.mask();
    w.surf = nullptr;
    if (n.kind() == NodeKind::Bitmap) {
      w.surf = static_cast<Bitmap&>(n).surface().get();
      w.surfVersion = w.surf ? w.surf->version() : 0;
    }
  } else if (!watch.empty()) {
    watch.erase(&n);
  }
  if (contentChanged) ++r.stamp;
  changed = contentChanged || r.version != n.version();
  if (selfChanged && !refresh) {
    addDamage(r.box);
    addDamage(box);
  }
  r.version = n.version();
  r.gm = gm;
  r.box = box;
  r.content = content;
  r.wasMask = false;
  return box;
}

Rect Renderer::Impl::visitMask(DisplayObject& m, const Matrix& gm, bool& changed) {
  bool fresh = false;
  NodeRec& r = rec(maskRecs, m, fresh);
  // The whole mask subtree is looked at again: masks are small, and this only runs when the
  // masked node is looked at.
  bool contentChanged = fresh || r.version != m.version() || !sameMatrix(r.gm, gm);
  Rect box;
  if (m.isContainer()) {
    for (auto& k : static_cast<Container&>(m).children()) {
      bool kc = false;
      box = box.united(visit(*k, gm * k->matrix(), true, kc));
      contentChanged |= kc;
    }
  } else {
    box = leafBox(m, gm);
    uint64_t sig = leafSig(m);
    if (sig != r.sig) r.sig = sig, contentChanged = true;
  }
  r.version = m.version();
  r.gm = gm;
  r.box = box;
  changed = contentChanged;
  return box;
}

void Renderer::Impl::clearMarks(DisplayObject& n) {
  if (!n.dirty()) return;
  n.clearDirty();
  if (n.isContainer())
    for (auto& k : static_cast<Container&>(n).children()) clearMarks(*k);
}

void Renderer::Impl::normaliseDamage(int fw, int fh, bool full) {
  clips.clear();
  IRect frame{0, 0, fw, fh};
  if (full) {
    clips.push_back(frame);
    return;
  }
  for (const Rect& d : damage) {
    IRect r = intersected(roundOut(d), frame);
    if (!r.empty()) clips.push_back(r);
  }
  // Merge overlapping areas; many small ones become their common box.
  bool merged = true;
  while (merged) {
    merged = false;
    for (size_t i = 0; i < clips.size() && !merged; ++i) {
      for (size_t j = i + 1; j < clips.size(); ++j) {
        const IRect &a = clips[i], &b = clips[j];
        bool touch = a.x <= b.x + b.w && b.x <= a.x + a.w && a.y <= b.y + b.h && b.y <= a.y + a.h;
        if (!touch) continue;
        int l = std::min(a.x, b.x), t = std::min(a.y, b.y);
        int rr = std::max(a.x + a.w, b.x + b.w), bt = std::max(a.y + a.h, b.y + b.h);
        clips[i] = IRect{l, t, rr - l, bt - t};
        clips.erase(clips.begin() + j);
        merged = true;
        break;
      }
    }
  }
  long area = 0;
  for (auto& c : clips) area += long(c.w) * c.h;
  if (clips.size() > 16 || area > long(fw) * fh * 6 / 10) {
    clips.assign(1, frame);
  }
}

void Renderer::Impl::sweep() {
  for (auto* map : {&recs, &maskRecs}) {
    for (auto it = map->begin(); it != map->end();) {
      if (it->second.owned && it->second.ref.expired()) {
        it = map->erase(it);
      } else {
        ++it;
      }
    }
  }
}

// ---------------------------------------------------------------- drawing

namespace {

struct Ctx {
  cairo_t* cr = nullptr;
  Renderer::Impl* impl = nullptr;  // records and caches (null when drawing into a bitmap)
  bool cull = false;               // skip nodes outside the areas being redrawn
  bool coverage = false;           // drawing a mask's shape: every drawn pixel counts, alpha ignored
  bool hq = true;
  bool smoothPictures = true;
  Matrix view;  // stage space to this device
  bool viewOk = true;
  int devW = 0, devH = 0;
  Renderer::Stats* stats = nullptr;
};

void drawNode(Ctx& ctx, const DisplayObject& n, const Matrix& gm, double alphaMul);
void drawLeaf(Ctx& ctx, const DisplayObject& n, const Matrix& gm, double a, NodeRec* r);

void drawChildren(Ctx& ctx, const Container& c, const Matrix& gm, double alphaMul) {
  for (auto& k : c.children()) drawNode(ctx, *k, gm * k->matrix(), alphaMul);
}

// A record's box moved along with the node when only its position differs; otherwise the
// box is measured again.
Rect boxFor(const NodeRec* r, const Rect& recBox, const DisplayObject& n, const Matrix& gm, bool content) {
  if (r && sameLinear(r->gm, gm)) return translated(recBox, gm.tx - r->gm.tx, gm.ty - r->gm.ty);
  return content ? contentBoxOf(n, gm) : drawnBox(n, gm);
}

// Paints a picture through M: whole-pixel placement when it is not scaled or turned.
void paintPicture(Ctx& ctx, cairo_surface_t* s, Matrix M, double a, bool smooth) {
  cairo_t* cr = ctx.cr;
  bool exact = linearIdentity(M);
  if (exact) {
    M.a = M.d = 1, M.b = M.c = 0;
    M.tx = std::round(M.tx), M.ty = std::round(M.ty);
  }
  setMatrix(cr, M);
  cairo_set_source_surface(cr, s, 0, 0);
  cairo_filter_t f = CAIRO_FILTER_NEAREST;
  if (!exact && smooth) f = ctx.hq ? CAIRO_FILTER_BILINEAR : CAIRO_FILTER_FAST;
  cairo_pattern_set_filter(cairo_get_source(cr), f);
  if (a < 1) {
    cairo_paint_with_alpha(cr, a);
  } else {
    cairo_paint(cr);
  }
}

void drawArt(Ctx& ctx, const Art& art, const Matrix& gm, double a, NodeRec* r) {
  Rect box = art.box();
  if (box.empty || box.w <= 0 || box.h <= 0) return;
  ArtCache& ac = ArtCache::get();
  const ArtCache::Doc& d = ac.doc(art.file());
  if (d.failed) return;
  if (d.png) {
    Matrix M = gm * Matrix::translate(box.x, box.y) *
               Matrix::scale(box.w / std::max(1, d.png->width()), box.h / std::max(1, d.png->height()));
    paintPicture(ctx, d.png->cairo(), M, a, ctx.smoothPictures);
    return;
  }
  double s = absScale(gm);
  if (!(s > 0)) return;
  int k = bucketOf(s);
  bool aa = ctx.hq || ctx.coverage;
  RasterRef raster;
  if (r && r->raster && r->rasterK == k && r->rasterAA == aa) {
    raster = r->raster;
  } else {
    raster = ac.svg(art.file(), d, box, k, aa);
    if (r) r->raster = raster, r->rasterK = k, r->rasterAA = aa;
  }
  ac.touch(*raster);
  Matrix M = gm * Matrix::translate(box.x, box.y) * Matrix::scale(1 / raster->scale, 1 / raster->scale);
  paintPicture(ctx, raster->s, M, a, ctx.smoothPictures);
}

void drawText(Ctx& ctx, const TextField& t, const Matrix& gm, double a, NodeRec* r) {
  if (t.text().empty()) return;
  Rect box = t.box();
  LayoutPtr temp;
  PangoLayout* layout = nullptr;
  if (r) {
    std::string key = layoutKey(t);
    if (!r->layout || r->layoutKey != key) {
      r->layout = makeLayout(t);
      r->layoutKey = std::move(key);
    }
    layout = r->layout.get();
  } else {
    temp = makeLayout(t);
    layout = temp.get();
  }
  cairo_t* cr = ctx.cr;
  cairo_save(cr);
  setMatrix(cr, gm);
  cairo_rectangle(cr, box.x, box.y, box.w, box.h);
  cairo_clip(cr);
  if (ctx.coverage) {
    cairo_set_source_rgba(cr, 0, 0, 0, 1);
  } else {
    setColour(cr, t.style().color, a);
  }
  cairo_move_to(cr, box.x, box.y + 2);
  pango_cairo_show_layout(cr, layout);
  cairo_restore(cr);
}

void drawBitmap(Ctx& ctx, const Bitmap& b, const Matrix& gm, double a) {
  if (!b.surface()) return;
  cairo_surface_flush(b.surface()->cairo());
  paintPicture(ctx, b.surface()->cairo(), gm, a, b.smoothing() || (ctx.impl == nullptr && ctx.smoothPictures));
}

void drawLeaf(Ctx& ctx, const DisplayObject& n, const Matrix& gm, double a, NodeRec* r) {
  if (ctx.stats) ++ctx.stats->nodesDrawn;
  switch (n.kind()) {
    case NodeKind::Shape:
      paintGraphics(ctx.cr, static_cast<const Shape&>(n).graphics(), gm, a, ctx.coverage);
      break;
    case NodeKind::Art:
      drawArt(ctx, static_cast<const Art&>(n), gm, a, r);
      break;
    case NodeKind::Text:
      drawText(ctx, static_cast<const TextField&>(n), gm, a, r);
      break;
    case NodeKind::Bitmap:
      drawBitmap(ctx, static_cast<const Bitmap&>(n), gm, a);
      break;
    default:
      break;
  }
}

void drawPlain(Ctx& ctx, const DisplayObject& n, const Matrix& gm, NodeRec* r) {
  if (n.isContainer()) {
    drawChildren(ctx, static_cast<const Container&>(n), gm, 1);
  } else {
    drawLeaf(ctx, n, gm, 1, r);
  }
}

// Keeps only the pixels of `img` where the mask's drawn shape has any coverage.
void applyMask(const Ctx& sub, cairo_surface_t* img, const DisplayObject& mask, int w, int h) {
  cairo_surface_t* m8 = cairo_image_surface_create(CAIRO_FORMAT_A8, w, h);
  cairo_t* mc = cairo_create(m8);
  Ctx mctx = sub;
  mctx.cr = mc;
  mctx.coverage = true;
  mctx.cull = false;
  drawPlain(mctx, mask, sub.view * mask.globalMatrix(), nullptr);
  cairo_destroy(mc);
  cairo_surface_flush(m8);
  cairo_surface_flush(img);
  const unsigned char* md = cairo_image_surface_get_data(m8);
  int ms = cairo_image_surface_get_stride(m8);
  unsigned char* d = cairo_image_surface_get_data(img);
  int ds = cairo_image_surface_get_stride(img);
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      if (md[y * ms + x] == 0) std::memset(d + y * ds + x * 4, 0, 4);
    }
  }
  cairo_surface_mark_dirty(img);
  cairo_surface_destroy(m8);
}

// A node with filters or a mask: its content is drawn offscreen at full opacity, filtered,
// cut by the mask, then painted with the node's alpha. The picture is kept until the node's
// content changes (moving the node by itself reuses it).
void drawLayer(Ctx& ctx, const DisplayObject& n, const Matrix& gm, double a, NodeRec* r) {
  const std::vector<Filter>& filters = n.filters();
  std::shared_ptr<DisplayObject> mask = ctx.viewOk ? n.mask() : nullptr;
  Rect cbox = r ? boxFor(r, r->content, n, gm, true) : contentBoxOf(n, gm);
  if (cbox.empty) return;
  FilterMargins fm = filterMargins(filters);
  IRect R = roundOut(grow(cbox, fm.left, fm.top, fm.right, fm.bottom));
  // Content far outside the device cannot reach into it.
  int rx = fm.left + fm.right + 1, ry = fm.top + fm.bottom + 1;
  IRect limit{-rx, -ry, ctx.devW + 2 * rx, ctx.devH + 2 * ry};
  IRect cut = intersected(R, limit);
  bool pinned = !(cut == R);
  R = cut;
  if (mask) {
    Matrix mg = ctx.view * mask->globalMatrix();
    Rect mb = mask->isContainer() ? contentBoxOf(*mask, mg) : leafBox(*mask, mg);
    R = intersected(R, roundOut(mb));
    pinned = true;
  }
  if (R.empty()) return;

  int fx = static_cast<int>(std::floor(gm.tx)), fy = static_cast<int>(std::floor(gm.ty));
  LayerCache* L = r ? r->layer.get() : nullptr;
  bool reuse = L && L->stamp == r->stamp && L->hq == ctx.hq && L->filters == filters && L->pinned == pinned &&
               sameLinear(L->gm, gm) && (!pinned || (L->gm.tx == gm.tx && L->gm.ty == gm.ty));
  cairo_surface_t* img = nullptr;
  int px = R.x, py = R.y;
  if (reuse) {
    img = L->surf;
    if (!pinned) px = fx + L->ox, py = fy + L->oy;
  } else {
    img = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, R.w, R.h);
    cairo_t* c2 = cairo_create(img);
    if (!ctx.hq) cairo_set_antialias(c2, CAIRO_ANTIALIAS_NONE);
    Ctx sub = ctx;
    sub.cr = c2;
    sub.cull = false;
    sub.view = Matrix::translate(-R.x, -R.y) * ctx.view;
    sub.devW = R.w, sub.devH = R.h;
    drawPlain(sub, n, Matrix::translate(-R.x, -R.y) * gm, r);
    cairo_destroy(c2);
    applyFilters(img, filters);
    if (mask) applyMask(sub, img, *mask, R.w, R.h);
    if (ctx.stats) ++ctx.stats->layersBuilt;
    if (r) {
      auto nl = std::make_unique<LayerCache>();
      nl->surf = img;
      nl->ox = R.x - fx, nl->oy = R.y - fy;
      nl->gm = gm;
      nl->pinned = pinned;
      nl->stamp = r->stamp;
      nl->filters = filters;
      nl->hq = ctx.hq;
      r->layer = std::move(nl);
    }
  }
  cairo_t* cr = ctx.cr;
  cairo_identity_matrix(cr);
  cairo_set_source_surface(cr, img, px, py);
  cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_NEAREST);
  if (a < 1) {
    cairo_paint_with_alpha(cr, a);
  } else {
    cairo_paint(cr);
  }
  cairo_set_source_rgb(cr, 0, 0, 0);
  if (!r) cairo_surface_destroy(img);
}

void drawNode(Ctx& ctx, const DisplayObject& n, const Matrix& gm, double alphaMul) {
  if (!n.visible() || n.isMask()) return;
  double a = ctx.coverage ? 1 : clamp01(n.alpha()) * alphaMul;
  if (a <= 0) return;
  NodeRec* r = ctx.impl ? ctx.impl->find(&n) : nullptr;
  if (ctx.cull && r && !ctx.impl->touchesDamage(r->box)) return;
  if (!ctx.coverage && (!n.filters().empty() || (n.mask() && ctx.viewOk))) {
    drawLayer(ctx, n, gm, a, r);
    return;
  }
  if (!n.isContainer()) {
    drawLeaf(ctx, n, gm, a, r);
    return;
  }
  auto& c = static_cast<const Container&>(n);
  if (a < 1) {
    int drawn = 0;
    for (auto& k : c.children())
      if (k->visible() && !k->isMask() && k->alpha() > 0) ++drawn;
    if (drawn > 1) {
      // Children of a see-through container blend with what is below once, as one picture.
      IRect ib = roundOut(r ? boxFor(r, r->box, n, gm, false) : drawnBox(n, gm));
      if (ib.empty()) return;
      cairo_t* cr = ctx.cr;
      cairo_save(cr);
      cairo_identity_matrix(cr);
      cairo_rectangle(cr, ib.x, ib.y, ib.w, ib.h);
      cairo_clip(cr);
      cairo_push_group(cr);
      drawChildren(ctx, c, gm, 1);
      cairo_pop_group_to_source(cr);
      cairo_paint_with_alpha(cr, a);
      cairo_restore(cr);
      return;
    }
  }
  drawChildren(ctx, c, gm, a);
}

std::atomic<uintptr_t> gTokens{1};
cairo_user_data_key_t gFrameKey;
std::vector<Renderer*>& liveRenderers() {
  static std::vector<Renderer*> v;
  return v;
}

}  // namespace

// ---------------------------------------------------------------- Renderer

Renderer::Renderer() : impl_(std::make_unique<Impl>()) {
  Fonts::get().useRun();
  Art::setCoverageTest(&artCoverage);
  liveRenderers().push_back(this);
}

Renderer::~Renderer() {
  auto& live = liveRenderers();
  live.erase(std::remove(live.begin(), live.end(), this), live.end());
  // Without a renderer, art is hit on its box again.
  if (live.empty()) Art::setCoverageTest(nullptr);
}

Renderer* Renderer::current() {
  auto& live = liveRenderers();
  return live.empty() ? nullptr : live.back();
}

void Renderer::setQuality(Quality q) {
  if (q == impl_->quality) return;
  impl_->quality = q;
  impl_->forceFull = true;
}

void Renderer::setQuality(const std::string& q) {
  setQuality(q == "medium" || q == "low" ? Quality::Medium : Quality::High);
}

Quality Renderer::quality() const { return impl_->quality; }
const std::vector<Rect>& Renderer::damage() const { return impl_->damage; }
void Renderer::invalidate() { impl_->forceFull = true; }
const Renderer::Stats& Renderer::stats() const { return impl_->stats; }

void Renderer::clearCaches() {
  impl_->recs.clear();
  impl_->maskRecs.clear();
  impl_->watch.clear();
  impl_->forceFull = true;
  ArtCache::get().clear();
}

void Renderer::render(Stage& stage, Surface& frame) {
  Impl& I = *impl_;
  ++I.renders;
  ArtCache::get().tick();
  cairo_surface_t* fs = frame.cairo();
  bool sameFrame = fs == I.lastFrame && frame.version() == I.lastFrameVersion &&
                   reinterpret_cast<uintptr_t>(cairo_surface_get_user_data(fs, &gFrameKey)) == I.token;
  bool full = I.forceFull || !sameFrame || &stage != I.lastStage;
  I.forceFull = false;
  I.lastStage = &stage;
  I.damage.clear();

  I.prepass();
  bool changed = false;
  if (full) {
    I.visit(stage, stage.matrix(), true, changed);
  } else if (stage.dirty()) {
    I.visit(stage, stage.matrix(), false, changed);
  }
  I.clearMarks(stage);
  for (auto& [node, w] : I.watch) {
    if (auto m = w.mask.lock()) I.clearMarks(*m);
  }
  int fw = frame.width(), fh = frame.height();
  I.normaliseDamage(fw, fh, full);
  I.damage.clear();
  for (auto& c : I.clips) I.damage.push_back(toRect(c));
  if (I.renders % 256 == 0) I.sweep();

  if (!I.clips.empty()) {
    cairo_t* cr = cairo_create(fs);
    for (auto& c : I.clips) cairo_rectangle(cr, c.x, c.y, c.w, c.h);
    cairo_clip(cr);
    cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
    cairo_set_source_rgb(cr, 1, 1, 1);
    cairo_paint(cr);
    cairo_set_operator(cr, CAIRO_OPERATOR_OVER);
    if (I.quality == Quality::Medium) cairo_set_antialias(cr, CAIRO_ANTIALIAS_NONE);
    Ctx ctx;
    ctx.cr = cr;
    ctx.impl = &I;
    ctx.cull = true;
    ctx.hq = I.quality == Quality::High;
    ctx.devW = fw, ctx.devH = fh;
    ctx.stats = &I.stats;
    drawNode(ctx, stage, stage.matrix(), 1);
    cairo_destroy(cr);
    frame.markChanged();
    ++I.stats.frames;
  }
  I.token = gTokens++;
  cairo_surface_set_user_data(fs, &gFrameKey, reinterpret_cast<void*>(I.token), nullptr);
  I.lastFrame = fs;
  I.lastFrameVersion = frame.version();
  ArtCache::get().trim();
}

bool writeScreenshot(Stage& stage, const std::string& path) {
  std::unique_ptr<Renderer> own;
  Renderer* r = Renderer::current();
  if (!r) {
    own = std::make_unique<Renderer>();
    r = own.get();
  }
  Surface frame(static_cast<int>(Stage::kWidth), static_cast<int>(Stage::kHeight), false, 0xFFFFFFFF);
  r->render(stage, frame);
  return frame.writePng(path);
}

void paintContent(cairo_t* cr, const DisplayObject& node, const Matrix& m, bool smoothing) {
  Ctx ctx;
  ctx.cr = cr;
  ctx.smoothPictures = smoothing;
  Matrix ng = node.globalMatrix();
  ctx.viewOk = ng.invertible();
  ctx.view = m * ng.inverted();
  cairo_surface_t* target = cairo_get_target(cr);
  ctx.devW = cairo_image_surface_get_width(target);
  ctx.devH = cairo_image_surface_get_height(target);
  drawPlain(ctx, node, m, nullptr);
}

}  // namespace rt
