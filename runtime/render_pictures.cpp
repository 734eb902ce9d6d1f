// The picture cache: art files read once (SVG documents, decoded PNGs), SVG art rasterised once
// per scale bucket, and the hit coverage of art.
#include <filesystem>

#include "runtime/render_detail.h"
#include "runtime/runtime.h"
#include "runtime/trace.h"

namespace rt::render_detail {

namespace {

constexpr int kMaxRasterSide = 4096;
constexpr size_t kRasterBudget = size_t(256) << 20;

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

// An art file as given, or inside the current run's assets folder.
std::string resolveArt(const std::string& file) {
  namespace fs = std::filesystem;
  std::error_code ec;
  if (fs::exists(file, ec)) return file;
  if (Runtime::exists()) {
    fs::path p = fs::path(R().assetsDir()) / file;
    if (fs::exists(p, ec)) return p.string();
  }
  return file;
}

}  // namespace

int bucketOf(double s) {
  int k = static_cast<int>(std::ceil(2 * std::log2(s) - 1e-6));
  return std::clamp(k, -16, 10);
}

ArtCache& ArtCache::get() {
  static ArtCache c;
  return c;
}

const ArtCache::Doc& ArtCache::doc(const std::string& file) {
  auto it = docs_.find(file);
  if (it != docs_.end()) return it->second;
  Doc& d = docs_[file];
  load(file, d);
  return d;
}

RasterRef ArtCache::svg(const std::string& file, const Doc& d, const Rect& box, int k, bool aa) {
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

void ArtCache::trim() {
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

void ArtCache::clear() {
  rasters_.clear();
  bytes_ = 0;
  for (auto& [f, d] : docs_)
    if (d.svg) g_object_unref(d.svg);
  docs_.clear();
}

void ArtCache::load(const std::string& file, Doc& d) {
  std::string path = resolveArt(file);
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

}  // namespace rt::render_detail
