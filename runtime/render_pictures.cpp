// The picture cache: art files read once (SVG documents, decoded PNGs), SVG art rasterised once
// per scale bucket (or at one exact scale), rasters drawn ahead a few bands per frame, and the
// hit coverage of art.
#include <chrono>
#include <cstdio>
#include <filesystem>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

#include "runtime/render_detail.h"
#include "runtime/runtime.h"
#include "runtime/trace.h"

namespace rt::render_detail {

void giveBackMemory() {
#if defined(__GLIBC__)
  // Large rasters come from mmap and go straight back; smaller ones leave free heap that the
  // allocator would otherwise keep.
  malloc_trim(0);
#endif
}

void mapLargeBlocksApart() {
#if defined(__GLIBC__)
  // By default the allocator raises its map threshold to the size of each mapped block freed,
  // so after the first dropped raster the next ones land in the heap, between small blocks
  // that pin them there: freed rasters were then kept. A fixed threshold stops that rise.
  mallopt(M_MMAP_THRESHOLD, static_cast<int>(kLargeBlockBytes));
#endif
}

namespace {

// Limit in pixels for either side of a raster: RasterSpec::bucket steps down to a smaller scale to
// keep to it, exactScale refuses.
constexpr int kMaxRasterSide = 4096;

// Two buckets to each doubling: k = -2 is 0.5, 0 is 1, 1 is about 1.41 and 2 is 2.
double bucketScale(int k) { return std::pow(2.0, k / 2.0); }

// A medium-quality raster has hard edges: half-covered pixels become opaque, the rest clear.
void hardenEdges(cairo_surface_t* s) {
  // Cairo must finish its own drawing before the bytes are touched directly, and be told of the
  // change afterwards.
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
        // Colours are stored multiplied by alpha, so they are divided back out with rounding: 64
        // at alpha 128 becomes (64 * 255 + 64) / 128 = 128. Here a is at least 128, so never zero.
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
  // With an error code, a failed check counts as "not there" instead of throwing.
  std::error_code ec;
  if (fs::exists(file, ec)) return file;
  if (Runtime::exists()) {
    fs::path p = fs::path(R().assetsDir()) / file;
    if (fs::exists(p, ec)) return p.string();
  }
  // Found nowhere: the name is returned unchanged, and the read that follows reports the failure.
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

// Gives a document in every case: from the cache, from a read under way (waiting for it), or by
// reading the file on the spot. A failed read is cached too, so it is not tried again on each
// call. The reference lasts until trim, dropUnused or clear removes the entry.
const ArtCache::Doc& ArtCache::doc(const std::string& file) {
  auto it = docs_.find(file);
  if (it != docs_.end()) {
    it->second.lastUse = clock_;
    return it->second;
  }
  if (auto r = reads_.find(file); r != reads_.end()) {
    Read got = r->second.get();
    // A future gives its result only once, so its entry goes as soon as that is taken.
    reads_.erase(r);
    return settle(file, std::move(got));
  }
  Doc& d = docs_[file];
  d.lastUse = clock_;
  load(file, d);
  return d;
}

// Null means "not read yet", also on the call that starts the read. A file that could not be read
// comes back as a Doc with failed set.
const ArtCache::Doc* ArtCache::docReadAhead(const std::string& file) {
  if (hasDoc(file)) return &doc(file);
  auto r = reads_.find(file);
  if (r == reads_.end()) {
    // resolveArt runs here, on the calling thread, because it asks the Runtime for its folder; the
    // background read gets a finished path.
    reads_.emplace(file, std::async(std::launch::async, &ArtCache::read, file, resolveArt(file)));
    return nullptr;
  }
  // A wait of zero only asks whether the result is there, so the caller is not held up.
  if (r->second.wait_for(std::chrono::seconds(0)) != std::future_status::ready) return nullptr;
  return &doc(file);
}

// Waits only. The results stay in reads_ until doc() or dropReads() takes them.
void ArtCache::finishReads() {
  for (auto& [file, r] : reads_) r.wait();
}

// The caller's half of a background read: tracing and the change to docs_ happen here, not on the
// reading thread. The entry in docs_ takes over the svg reference.
const ArtCache::Doc& ArtCache::settle(const std::string& file, Read r) {
  if (!r.error.empty()) trace(r.error);
  Doc& d = docs_[file];
  d = r.doc;
  d.lastUse = clock_;
  return d;
}

RasterSpec RasterSpec::bucket(const std::string& file, const Rect& box, int k, bool aa) {
  while (k > -16 && (box.w * bucketScale(k) > kMaxRasterSide || box.h * bucketScale(k) > kMaxRasterSide)) --k;
  // By now k has been lowered to fit the side limit: a box 3000 wide at k = 2 would need 6000
  // pixels, at k = 1 about 4243, so it ends at k = 0.
  RasterSpec s;
  s.file = file, s.box = box, s.aa = aa, s.k = k;
  return s;
}

std::optional<RasterSpec> RasterSpec::exactScale(const std::string& file, const Rect& box, double sx,
                                                 double sy, bool aa) {
  // Five decimals, as in key(), so that scales differing by rounding noise share one raster.
  auto kept = [](double v) { return std::round(v * 1e5) / 1e5; };
  sx = kept(sx), sy = kept(sy);
  // Written as a negated test so that NaN is refused too, along with scales that were rounded to
  // zero.
  if (!(sx > 0 && sy > 0) || box.w * sx > kMaxRasterSide || box.h * sy > kMaxRasterSide) return std::nullopt;
  RasterSpec s;
  s.file = file, s.box = box, s.aa = aa, s.exact = true, s.sx = sx, s.sy = sy;
  return s;
}

// Names the art without its scale, so that nearest() can find its rasters at other scales. The box
// position is left out because only its size affects the pixels.
std::string RasterSpec::artKey() const {
  return file + '\x1f' + (aa ? "a" : "h") + std::to_string(box.w) + 'x' + std::to_string(box.h);
}

std::string RasterSpec::key() const {
  // A bucket key has a number right after the separator and an exact key a letter, so the two
  // kinds cannot collide.
  if (!exact)
    return file + '\x1f' + std::to_string(k) + (aa ? "a" : "h") + std::to_string(box.w) + 'x' +
           std::to_string(box.h);
  char scale[64];
  std::snprintf(scale, sizeof scale, "=%.5f,%.5f", sx, sy);
  return artKey() + scale;
}

double RasterSpec::scaleX() const { return exact ? sx : bucketScale(k); }
double RasterSpec::scaleY() const { return exact ? sy : bucketScale(k); }
// The slack absorbs floating-point noise: 100 * 1.1 comes out a hair over 110 and must not become
// 111. The minimum of 1 also keeps work() from dividing by zero.
int RasterSpec::width() const { return std::max(1, static_cast<int>(std::ceil(box.w * scaleX() - 1e-9))); }
int RasterSpec::height() const { return std::max(1, static_cast<int>(std::ceil(box.h * scaleY() - 1e-9))); }

// The new raster is not in the cache, and its bytes are not counted, until insert(). A job can
// therefore fill it over several calls.
RasterRef ArtCache::blank(const RasterSpec& spec, const std::string& key) {
  const int w = spec.width(), h = spec.height();
  // Room is made before the new raster is, so that the cache does not first grow past its
  // budget and only then shrink (the process would keep the peak).
  makeRoom(static_cast<size_t>(cairo_format_stride_for_width(CAIRO_FORMAT_ARGB32, w)) * h);
  auto r = std::make_shared<Raster>();
  r->s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h);
  r->sx = spec.scaleX(), r->sy = spec.scaleY();
  // One figure for both axes, the larger, which nearest() and trim() compare.
  r->scale = std::max(r->sx, r->sy);
  r->bytes = static_cast<size_t>(cairo_image_surface_get_stride(r->s)) * h;
  r->lastUse = clock_;
  r->key = key;
  r->art = spec.artKey();
  r->file = spec.file;
  return r;
}

void ArtCache::drawRows(const RasterSpec& spec, const Doc& d, Raster& r, int y0, int y1) const {
  cairo_t* cr = cairo_create(r.s);
  // The whole document is rendered for each band and the clip keeps only rows y0 up to y1, so the
  // bands line up.
  if (y0 > 0 || y1 < spec.height()) {
    cairo_rectangle(cr, 0, y0, spec.width(), y1 - y0);
    cairo_clip(cr);
  }
  const Rect& box = spec.box;
  RsvgRectangle vp;
  if (spec.exact) {
    // Laid out on the box, then scaled along each axis (as the box is drawn scaled).
    cairo_scale(cr, spec.sx, spec.sy);
    vp = RsvgRectangle{0, 0, box.w, box.h};
    // Without a viewBox, librsvg does not stretch the drawing to the viewport, so the scaling is
    // done here from the document's own size.
    if (!d.viewBox && d.w > 0 && d.h > 0) {
      cairo_scale(cr, box.w / d.w, box.h / d.h);
      vp = RsvgRectangle{0, 0, d.w, d.h};
    }
  } else {
    const double b = bucketScale(spec.k);
    vp = RsvgRectangle{0, 0, box.w * b, box.h * b};
    // Same stretch, with the bucket scale included: a document 50 wide on a box of 100 at scale 2
    // is scaled by 100 * 2 / 50 = 4.
    if (!d.viewBox && d.w > 0 && d.h > 0) {
      cairo_scale(cr, box.w * b / d.w, box.h * b / d.h);
      vp = RsvgRectangle{0, 0, d.w, d.h};
    }
  }
  GError* err = nullptr;
  // A failure is only traced. The raster is still finished and cached as it is, so the drawing is
  // not repeated on every request.
  if (!rsvg_handle_render_document(d.svg, cr, &vp, &err)) {
    trace("[render] could not draw art " + spec.file + (err ? std::string(": ") + err->message : ""));
    if (err) g_error_free(err);
  }
  cairo_destroy(cr);
  d.drawnOnce = true;
}

// Called once per raster, after its last band, since hardening rewrites all the pixels.
void ArtCache::finish(const RasterSpec& spec, const RasterRef& r) {
  if (!spec.aa) hardenEdges(r->s);
  cairo_surface_mark_dirty(r->s);
  insert(r);
}

// The key must not be in rasters_ yet, or the replaced raster's bytes would stay counted; make()
// and work() check for that first. rasters_ owns the raster, while byArt_ only refers to it
// weakly.
void ArtCache::insert(const RasterRef& r) {
  bytes_ += r->bytes;
  rasters_[r->key] = r;
  byArt_[r->art].push_back(r);
}

RasterRef ArtCache::find(const std::string& key) const {
  auto it = rasters_.find(key);
  return it == rasters_.end() ? nullptr : it->second;
}

// Draws the raster in full before returning. want() and work() are the way to spread that cost.
RasterRef ArtCache::make(const RasterSpec& spec, const Doc& d) {
  const std::string key = spec.key();
  if (RasterRef r = find(key)) {
    r->lastUse = clock_;
    return r;
  }
  RasterRef r = blank(spec, key);
  drawRows(spec, d, *r, 0, spec.height());
  finish(spec, r);
  return r;
}

RasterRef ArtCache::svg(const std::string& file, const Doc& d, const Rect& box, int k, bool aa) {
  return make(RasterSpec::bucket(file, box, k, aa), d);
}

// Picks the smallest raster at or above the scale, otherwise the largest below it. With 1, 2 and 4
// at hand, 1.5 gets 2 and 5 gets 4.
RasterRef ArtCache::nearest(const std::string& artKey, double scale) const {
  auto it = byArt_.find(artKey);
  if (it == byArt_.end()) return nullptr;
  RasterRef above, below;
  for (auto& w : it->second) {
    RasterRef r = w.lock();
    // A raster dropped from the cache may live on because something still holds it; it is passed
    // over here.
    if (!r || !rasters_.count(r->key)) continue;
    if (r->scale >= scale) {
      if (!above || r->scale < above->scale) above = r;
    } else if (!below || r->scale > below->scale) {
      below = r;
    }
  }
  return above ? above : below;
}

// Asking again renews the existing job instead of adding another. A job not marked first has to be
// renewed this way, or work() drops it as stale. Once set, first stays set.
void ArtCache::want(const RasterSpec& spec, bool first) {
  std::string key = spec.key();
  if (rasters_.count(key)) return;
  for (Job& j : jobs_)
    if (j.key == key) {
      j.wantedAt = clock_;
      j.first |= first;
      return;
    }
  Job j;
  j.spec = spec;
  j.key = std::move(key);
  j.first = first;
  j.wantedAt = clock_;
  jobs_.push_back(std::move(j));
}

void ArtCache::work(int bands) {
  while (bands > 0 && !jobs_.empty()) {
    size_t i = 0;
    // The earliest job marked first is taken, or the oldest job if there is none.
    for (size_t n = 0; n < jobs_.size(); ++n)
      if (jobs_[n].first) {
        i = n;
        break;
      }
    Job& j = jobs_[i];
    const Doc& d = doc(j.spec.file);
    // A job last wanted at clock 10 is kept at 12 and dropped at 13.
    const bool stale = !j.first && j.wantedAt + 2 < clock_;  // nobody has waited for it lately
    if (stale || rasters_.count(j.key) || d.failed || !d.svg) {
      jobs_.erase(jobs_.begin() + static_cast<std::ptrdiff_t>(i));
      continue;
    }
    // Created only when drawing starts, so waiting jobs take up no raster memory.
    if (!j.raster) j.raster = blank(j.spec, j.key);
    const int h = j.spec.height();
    int rows = std::max(1, kBandPixels / j.spec.width());
    // A document never drawn: its first band is a few rows and the whole of this frame's
    // work, so that its costly first drawing is not added to a band's.
    const bool first = !d.drawnOnce;
    if (first) rows = std::min(rows, kFirstBandRows);
    drawRows(j.spec, d, *j.raster, j.nextRow, std::min(h, j.nextRow + rows));
    j.nextRow += rows;
    // Zero ends the loop after a document's first drawing.
    bands = first ? 0 : bands - 1;
    if (j.nextRow >= h) {
      // j refers into jobs_, so the raster and spec are taken out before the erase makes it
      // invalid.
      RasterRef done = std::move(j.raster);
      RasterSpec spec = j.spec;
      jobs_.erase(jobs_.begin() + static_cast<std::ptrdiff_t>(i));
      // Counts as used now, so that dropOldest() leaves it alone for the rest of this frame.
      done->lastUse = clock_;
      finish(spec, done);
    }
  }
}

void ArtCache::makeRoom(size_t need) {
  if (bytes_ + need <= kBudget) return;
  // A raster larger than the budget gives a target of 0; the plain subtraction would wrap round.
  // The flag leaves it to trim() to return the memory.
  if (dropOldest(kBudget > need ? kBudget - need : 0)) madeRoom_ = true;
}

bool ArtCache::dropOldest(size_t downTo) {
  // The least recently used first; never one a drawn node holds or one drawn in this frame.
  std::vector<std::pair<uint64_t, const std::string*>> order;
  // A use count of 1 means that only the cache holds the raster. If too few qualify, bytes_ stays
  // above downTo.
  for (auto& [k, r] : rasters_)
    if (r.use_count() == 1 && r->lastUse != clock_) order.emplace_back(r->lastUse, &k);
  std::sort(order.begin(), order.end());
  bool dropped = false;
  for (auto& [use, key] : order) {
    if (bytes_ <= downTo) break;
    auto it = rasters_.find(*key);
    bytes_ -= it->second->bytes;
    rasters_.erase(it);
    dropped = true;
  }
  return dropped;
}

void ArtCache::trim() {
  const size_t before = bytes_;
  const bool roomMade = madeRoom_;
  madeRoom_ = false;
  // This sweep and the document sweep below run at different points of the 16-step cycle, so one
  // call does not pay for both.
  if (clock_ % 16 == 0) {
    for (auto it = rasters_.begin(); it != rasters_.end();) {
      const Raster& r = *it->second;
      // Enlarged rasters that nobody holds go after a while even when the budget is not reached.
      if (r.scale > 1 + 1e-6 && it->second.use_count() == 1 &&
          r.lastUse + kEnlargedKeptFrames < clock_) {
        bytes_ -= r.bytes;
        it = rasters_.erase(it);
      } else {
        ++it;
      }
    }
  }
  // Going down to half the budget leaves room to grow before the next clean-up.
  if (bytes_ > kBudget) dropOldest(kBudget / 2);
  bool docsGone = false;
  if (clock_ % 16 == 8) {
    // Files whose documents are still needed: a drawn node holds a raster of them, or one is
    // being drawn ahead.
    std::unordered_map<std::string, bool> held;
    for (auto& [k, r] : rasters_)
      if (r.use_count() > 1) held[r->file] = true;
    // Catches rasters that have left the cache but are still held elsewhere; only the weak
    // references lead to them.
    for (auto& [art, list] : byArt_)
      for (auto& w : list)
        if (auto r = w.lock(); r && !rasters_.count(r->key)) held[r->file] = true;
    for (const Job& j : jobs_) held[j.spec.file] = true;
    for (auto it = docs_.begin(); it != docs_.end();) {
      const Doc& d = it->second;
      // Applies to SVG documents only. A PNG or a failed entry stays until dropUnused() or
      // clear().
      if (d.svg && d.lastUse + kDocKeptFrames < clock_ && !held.count(it->first)) {
        g_object_unref(d.svg);
        it = docs_.erase(it);
        docsGone = true;
      } else {
        ++it;
      }
    }
    for (auto it = byArt_.begin(); it != byArt_.end();) {
      auto& list = it->second;
      list.erase(std::remove_if(list.begin(), list.end(), [](auto& w) { return w.expired(); }), list.end());
      it = list.empty() ? byArt_.erase(it) : std::next(it);
    }
  }
  // Asking the allocator to trim has a cost, so it is done only when something was actually freed.
  if (roomMade || bytes_ < before || docsGone) giveBackMemory();
}

void ArtCache::dropUnused() {
  // Its destructor runs on leaving the function, after everything below has been released.
  struct GiveBack {
    ~GiveBack() { giveBackMemory(); }
  } giveBack;
  dropReads();  // read for art that is gone with the module
  jobs_.clear();
  std::unordered_map<std::string, bool> files;
  for (auto it = rasters_.begin(); it != rasters_.end();) {
    if (it->second.use_count() == 1) {
      bytes_ -= it->second->bytes;
      it = rasters_.erase(it);
    } else {
      files[it->second->file] = true;
      ++it;
    }
  }
  for (auto it = byArt_.begin(); it != byArt_.end();) {
    auto& list = it->second;
    list.erase(std::remove_if(list.begin(), list.end(), [](auto& w) { return w.expired(); }), list.end());
    it = list.empty() ? byArt_.erase(it) : std::next(it);
  }
  for (auto it = docs_.begin(); it != docs_.end();) {
    // A document stays only if one of its rasters survived the loop above.
    if (files.count(it->first)) {
      ++it;
      continue;
    }
    if (it->second.svg) g_object_unref(it->second.svg);
    it = docs_.erase(it);
  }
}

void ArtCache::dropReads() {
  // get() waits for a read that is still running. These svg references never reached docs_, so
  // they are released here.
  for (auto& [file, r] : reads_)
    if (Read got = r.get(); got.doc.svg) g_object_unref(got.doc.svg);
  reads_.clear();
}

// Unlike dropUnused(), lets go of every raster, held or not. Those held elsewhere live on with
// their holders but are no longer counted.
void ArtCache::clear() {
  dropReads();
  jobs_.clear();
  rasters_.clear();
  byArt_.clear();
  bytes_ = 0;
  for (auto& [f, d] : docs_)
    if (d.svg) g_object_unref(d.svg);
  docs_.clear();
}

// The immediate counterpart of settle(), for a file nobody read ahead.
void ArtCache::load(const std::string& file, Doc& d) {
  Read r = read(file, resolveArt(file));
  if (!r.error.empty()) trace(r.error);
  d = r.doc;
}

bool ArtCache::isPicture(const std::string& file) {
  std::string ext = std::filesystem::path(file).extension().string();
  // Lower case, so that "A.PNG" counts as well. Taking unsigned char matters because tolower is
  // undefined for negative values.
  std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return std::tolower(c); });
  return ext == ".png";
}

// May run on a background thread, so it touches no cache state and hands its error back as text
// for settle() or load() to trace.
ArtCache::Read ArtCache::read(const std::string& file, const std::string& path) {
  Read out;
  Doc& d = out.doc;
  if (isPicture(path)) {
    d.png = Surface::loadPng(path);
    if (!d.png) {
      d.failed = true;
      out.error = "[render] cannot read art " + file;
    }
    return out;
  }
  GError* err = nullptr;
  d.svg = rsvg_handle_new_from_file(path.c_str(), &err);
  if (!d.svg) {
    d.failed = true;
    out.error = "[render] cannot read art " + file + (err ? std::string(": ") + err->message : "");
    if (err) g_error_free(err);
    return out;
  }
  // Set before the sizes are asked for, since it decides how physical units become pixels: 72pt is
  // 96 pixels.
  rsvg_handle_set_dpi(d.svg, 96);
  gboolean hasW = false, hasH = false, hasVb = false;
  RsvgLength w, h;
  RsvgRectangle vb;
  rsvg_handle_get_intrinsic_dimensions(d.svg, &hasW, &w, &hasH, &h, &hasVb, &vb);
  // A viewBox without area cannot be scaled to fit, so it counts as none.
  d.viewBox = hasVb && vb.width > 0 && vb.height > 0;
  if (!d.viewBox) {
    double pw = 0, ph = 0;
    if (rsvg_handle_get_intrinsic_size_in_pixels(d.svg, &pw, &ph)) d.w = pw, d.h = ph;
  }
  return out;
}

bool artCoverage(const Art& art, Point p) {
  ArtCache& ac = ArtCache::get();
  const ArtCache::Doc& d = ac.doc(art.file());
  Rect box = art.box();
  // Art that cannot be read, or that has an empty box, counts as hit everywhere.
  if (d.failed || box.w <= 0 || box.h <= 0) return true;
  if (d.png) {
    // Maps the box onto the image: 200 pixels across a box of 100 puts an offset of 10.3 at pixel
    // 20. floor keeps a point just left of the box at -1 rather than 0.
    int x = static_cast<int>(std::floor((p.x - box.x) * d.png->width() / box.w));
    int y = static_cast<int>(std::floor((p.y - box.y) * d.png->height() / box.h));
    return (d.png->getPixel(x, y) >> 24) > 0;
  }
  // Bucket 0 is scale 1, but a very large box lowers it, hence r->scale below. Smooth edges are
  // asked for because hardening would clear faintly covered pixels, which count as hits here.
  RasterRef r = ac.svg(art.file(), d, box, 0, true);
  int x = static_cast<int>(std::floor((p.x - box.x) * r->scale));
  int y = static_cast<int>(std::floor((p.y - box.y) * r->scale));
  int w = cairo_image_surface_get_width(r->s), h = cairo_image_surface_get_height(r->s);
  // The pixels are read straight from memory, so a point outside the raster has to be turned away
  // first.
  if (x < 0 || y < 0 || x >= w || y >= h) return false;
  cairo_surface_flush(r->s);
  const unsigned char* px = cairo_image_surface_get_data(r->s) + y * cairo_image_surface_get_stride(r->s) + x * 4;
  return px[3] > 0;
}

}  // namespace rt::render_detail
