// The renderer: draws the display tree into the frame, only where the picture changed (see
// render_damage.cpp), through the picture cache, text layouts and vector paths of its parts.
#include "runtime/render.h"

#include <atomic>
#include <chrono>
#include <climits>
#include <cstring>
#include <functional>

#include "runtime/filters.h"
#include "runtime/render_detail.h"

namespace rt {

using namespace render_detail;

namespace {

struct Ctx {
  cairo_t* cr = nullptr;
  Renderer::Impl* impl = nullptr;  // records and caches (null when drawing into a bitmap)
  bool cull = false;               // skip nodes outside the areas being redrawn
  bool coverage = false;           // drawing a mask's shape: every drawn pixel counts, alpha ignored
  bool hq = true;
  bool smoothPictures = true;
  bool progressive = false;  // pictures may be drawn from a stand-in raster meanwhile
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
  // A file not read yet counts as new art (the window's budget).
  const bool budgeted = ctx.progressive && r && ctx.impl->artBudget && !ac.hasDoc(art.file());
  if (budgeted && ctx.impl->leaveForLater(ctx.cull, r->box)) return;
  const ArtCache::Doc* read = nullptr;
  if (budgeted && ctx.cull && ctx.impl->readAhead && ArtCache::isPicture(art.file())) {
    read = ac.docReadAhead(art.file());
    if (!read) {
      ctx.impl->leaveArea(r->box);  // drawn once a worker has decoded it
      return;
    }
  } else {
    const double t0 = budgeted ? ctx.impl->artNow() : 0;
    read = &ac.doc(art.file());
    if (budgeted) ctx.impl->newArtMs += ctx.impl->artNow() - t0;
  }
  const ArtCache::Doc& d = *read;
  if (d.failed) return;
  if (d.png) {
    Matrix M = gm * Matrix::translate(box.x, box.y) *
               Matrix::scale(box.w / std::max(1, d.png->width()), box.h / std::max(1, d.png->height()));
    paintPicture(ctx, d.png->cairo(), M, a, ctx.smoothPictures);
    return;
  }
  double s = absScale(gm);
  if (!(s > 0)) return;
  bool aa = ctx.hq || ctx.coverage;
  RasterRef raster;
  if (ctx.progressive && r) {
    raster = ctx.impl->pictureFor(art, d, gm, aa, *r, ctx.cull);
    if (!raster) return;  // drawn in a later render
  } else {
    int k = bucketOf(s);
    if (r && r->raster && r->rasterK == k && r->rasterAA == aa) {
      raster = r->raster;
    } else {
      raster = ac.svg(art.file(), d, box, k, aa);
      if (r) r->raster = raster, r->rasterK = k, r->rasterAA = aa;
    }
  }
  ac.touch(*raster);
  Matrix M = gm * Matrix::translate(box.x, box.y) * Matrix::scale(1 / raster->sx, 1 / raster->sy);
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
  bool sameContent = L && L->stamp == r->stamp && L->hq == ctx.hq && L->pinned == pinned &&
                     sameLinear(L->gm, gm) && (!pinned || (L->gm.tx == gm.tx && L->gm.ty == gm.ty));
  bool reuse = sameContent && L->filters == filters;
  // Only how the filters look has changed (a fading glow): filtered again from what was kept.
  bool refilter = sameContent && !reuse && !filters.empty() && L->work.w == R.w && L->work.h == R.h &&
                  (pinned ? (L->rx == R.x && L->ry == R.y) : (L->ox == R.x - fx && L->oy == R.y - fy));
  auto subCtx = [&](cairo_t* c2) {
    Ctx sub = ctx;
    sub.cr = c2;
    sub.cull = false;
    sub.progressive = false;  // the layer is kept: it is drawn from the rasters it needs
    sub.view = Matrix::translate(-R.x, -R.y) * ctx.view;
    sub.devW = R.w, sub.devH = R.h;
    return sub;
  };
  cairo_surface_t* img = nullptr;
  int px = R.x, py = R.y;
  if (reuse || refilter) {
    img = L->surf;
    if (!pinned) px = fx + L->ox, py = fy + L->oy;
    if (refilter) {
      rerunFilters(img, filters, L->work);
      if (mask) applyMask(subCtx(nullptr), img, *mask, R.w, R.h);
      L->filters = filters;
      if (ctx.stats) ++ctx.stats->layersBuilt, ++ctx.stats->layersRefiltered;
    }
  } else {
    img = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, R.w, R.h);
    cairo_t* c2 = cairo_create(img);
    if (!ctx.hq) cairo_set_antialias(c2, CAIRO_ANTIALIAS_NONE);
    Ctx sub = subCtx(c2);
    drawPlain(sub, n, Matrix::translate(-R.x, -R.y) * gm, r);
    cairo_destroy(c2);
    auto nl = r ? std::make_unique<LayerCache>() : nullptr;
    // What a later change of look needs is kept once the look of this node has changed (a
    // fading glow), not for every filtered picture.
    const bool keep = nl && L && (L->keepWork || (sameContent && !reuse));
    if (keep) {
      nl->keepWork = true;
      nl->work = std::move(L->work);  // its room is used again
    }
    applyFilters(img, filters, keep ? &nl->work : nullptr);
    if (mask) applyMask(sub, img, *mask, R.w, R.h);
    if (ctx.stats) ++ctx.stats->layersBuilt;
    if (nl) {
      nl->surf = img;
      nl->ox = R.x - fx, nl->oy = R.y - fy;
      nl->rx = R.x, nl->ry = R.y;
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

// ---------------------------------------------------------------- progressive pictures

namespace {

// The exact-scale raster a piece of art drawn through `gm` would keep: for art neither turned
// nor at a bucket's own scale, and not too large.
std::optional<RasterSpec> exactFor(const Art& art, const Matrix& gm, bool aa) {
  constexpr double e = 1e-6;
  if (std::abs(gm.b) > e || std::abs(gm.c) > e) return std::nullopt;
  const double sx = std::abs(gm.a), sy = std::abs(gm.d);
  // A scale that is a bucket's own (1, 2, 0.5 ...) is drawn pixel for pixel from the bucket.
  const double b = RasterSpec::bucket(art.file(), art.box(), bucketOf(sx), aa).scaleX();
  if (std::abs(sx - b) < e && std::abs(sy - b) < e) return std::nullopt;
  return RasterSpec::exactScale(art.file(), art.box(), sx, sy, aa);
}

// Marks rasters a renderer took from the cache for the progressive rule, never for a bucket.
constexpr int kNotABucket = INT32_MIN;

}  // namespace

void Renderer::Impl::wait(NodeRec& r, std::optional<RasterSpec> spec) {
  if (!r.waiting) {
    r.waiting = true;
    waiting.push_back(r.ref);
  }
  r.waitFor = std::move(spec);
}

RasterRef Renderer::Impl::pictureFor(const Art& art, const ArtCache::Doc& d, const Matrix& gm, bool aa,
                                     NodeRec& r, bool mayWait) {
  ArtCache& ac = ArtCache::get();
  RasterSpec want = RasterSpec::bucket(art.file(), art.box(), bucketOf(absScale(gm)), aa);
  bool steadying = false;
  if (auto exact = exactFor(art, gm, aa)) {
    if (renders - r.linearSince >= kSteadyFrames) want = *exact;
    else steadying = true;
  }
  const std::string key = want.key();
  RasterRef got = r.raster && r.raster->key == key ? r.raster : ac.find(key);
  if (!got) {
    if (RasterRef standIn = ac.nearest(want.artKey(), std::max(want.scaleX(), want.scaleY()))) {
      // Shown meanwhile; the raster it wants is drawn a few bands a frame.
      ac.want(want, false);
      wait(r, want);
      r.raster = standIn, r.rasterK = kNotABucket;
      return standIn;
    }
    // Nothing of this art yet: drawn now, unless this render has drawn enough new art. A
    // raster larger than two bands (a wide room's backdrop), or than one of a document never
    // drawn (a full-screen backdrop: the first drawing costs the most), would alone take more
    // than a frame's budget: it is drawn a few bands a frame while the window keeps its last
    // frame.
    if (leaveForLater(mayWait, r.box)) return nullptr;
    if (artBudget && mayWait &&
        static_cast<int64_t>(want.width()) * want.height() > (d.drawnOnce ? 2 : 1) * ArtCache::kBandPixels) {
      ac.want(want, false);
      wait(r, want);
      leaveArea(r.box);  // looked at again in every render until it has come
      return nullptr;
    }
    const double t0 = artNow();
    got = ac.make(want, d);
    newArtMs += artNow() - t0;
  }
  if (steadying) wait(r, std::nullopt);  // looked at again once its scale has stayed
  r.raster = got, r.rasterK = kNotABucket;
  return got;
}

void Renderer::Impl::askAhead(const DisplayObject& node, double sx, double sy) {
  // The node on the frame as it is going to be: its parents as now, its own scale replaced.
  std::vector<const DisplayObject*> chain;
  for (const DisplayObject* p = node.parent(); p; p = p->parent()) chain.push_back(p);
  Matrix m;
  for (auto it = chain.rbegin(); it != chain.rend(); ++it) m = m * (*it)->matrix();
  m = m * Matrix::compose(node.x(), node.y(), sx, sy, node.rotation());
  const bool aa = quality == Quality::High;
  ArtCache& ac = ArtCache::get();
  std::function<void(const DisplayObject&, const Matrix&)> walk = [&](const DisplayObject& n,
                                                                       const Matrix& gm) {
    if (!n.visible() || n.isMask()) return;
    if (n.kind() == NodeKind::Art) {
      auto& art = static_cast<const Art&>(n);
      const ArtCache::Doc& d = ac.doc(art.file());
      if (d.failed || !d.svg || art.box().empty || !(absScale(gm) > 0)) return;
      auto exact = exactFor(art, gm, aa);
      ac.want(exact ? *exact : RasterSpec::bucket(art.file(), art.box(), bucketOf(absScale(gm)), aa), true);
      return;
    }
    if (n.isContainer())
      for (auto& k : static_cast<const Container&>(n).children()) walk(*k, gm * k->matrix());
  };
  walk(node, m);
}

void Renderer::Impl::preparePictures() {
  ArtCache& ac = ArtCache::get();
  for (auto& a : ahead)
    if (auto n = a.node.lock(); n && n->onStage()) askAhead(*n, a.sx, a.sy);
  ahead.clear();
  // Art whose scale has stayed for long enough now wants its exact raster; art still waiting
  // keeps its raster wanted.
  for (auto& w : waiting) {
    auto n = w.lock();
    NodeRec* r = n ? find(n.get()) : nullptr;
    if (!r) continue;
    if (!r->waitFor && n->kind() == NodeKind::Art && renders - r->linearSince >= kSteadyFrames) {
      r->waitFor = exactFor(static_cast<const Art&>(*n), r->gm, quality == Quality::High);
      if (!r->waitFor) r->waiting = false;
    }
    if (r->waitFor) ac.want(*r->waitFor, false);
  }
  ac.work(kBandsPerFrame);
  // Art whose raster has come is drawn again.
  waiting.erase(std::remove_if(waiting.begin(), waiting.end(),
                               [&](const std::weak_ptr<DisplayObject>& w) {
                                 auto n = w.lock();
                                 NodeRec* r = n ? find(n.get()) : nullptr;
                                 if (!r || !r->waiting) return true;
                                 if (!r->waitFor || !ac.find(r->waitFor->key())) return false;
                                 addDamage(r->box);
                                 r->waiting = false;
                                 r->waitFor.reset();
                                 return true;
                               }),
                waiting.end());
}

// ---------------------------------------------------------------- Renderer

namespace {
// A zoom has begun: every progressive renderer prepares the pictures of its target scale.
void scaleAhead(DisplayObject& node, double sx, double sy) {
  for (Renderer* r : liveRenderers()) r->prepareScale(node, sx, sy);
}
}  // namespace

Renderer::Renderer() : impl_(std::make_unique<Impl>()) {
  Fonts::get().useRun();
  DisplayObject::setScaleAhead(&scaleAhead);
  liveRenderers().push_back(this);
}

Renderer::~Renderer() {
  auto& live = liveRenderers();
  live.erase(std::remove(live.begin(), live.end(), this), live.end());
  if (live.empty()) DisplayObject::setScaleAhead(nullptr);
}

void Renderer::setProgressive(bool on) { impl_->progressive = on; }
void Renderer::setArtBudget(bool on) { impl_->artBudget = on; }
void Renderer::setReadAhead(bool on) { impl_->readAhead = on; }
double Renderer::Impl::artNow() const {
  if (artClock) return artClock();
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now().time_since_epoch())
      .count();
}
void Renderer::setArtClock(std::function<double()> ms) { impl_->artClock = std::move(ms); }
bool Renderer::incomplete() const { return impl_->incomplete; }
bool Renderer::progressive() const { return impl_->progressive; }

void Renderer::prepareScale(DisplayObject& node, double sx, double sy) {
  if (impl_->progressive) impl_->ahead.push_back({node.weak_from_this(), sx, sy});
}

size_t Renderer::pictureCacheBytes() { return ArtCache::get().bytes(); }
size_t Renderer::picturesBeingDrawn() { return ArtCache::get().pending(); }
size_t Renderer::artDocumentsKept() { return ArtCache::get().docCount(); }

void Renderer::dropUnusedPictures() {
  for (Renderer* r : liveRenderers()) r->impl_->sweep();
  ArtCache::get().dropUnused();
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
  I.newArtMs = 0;
  I.incomplete = false;
  int fw = frame.width(), fh = frame.height();
  // Changes below an opaque screen that still covers the frame make no damage.
  I.passedCover = true;
  if (!full && stage.dirty()) {
    auto cover = I.cover.lock();
    if (cover && I.covers(*cover, stage, fw, fh, &I.coverChain)) I.passedCover = false;
  }
  bool changed = false;
  const bool looked = full || stage.dirty();
  if (full) {
    I.visit(stage, stage.matrix(), true, changed);
  } else if (stage.dirty()) {
    I.visit(stage, stage.matrix(), false, changed);
  }
  I.passedCover = true;
  I.clearMarks(stage);
  for (auto& [node, w] : I.watch) {
    if (auto m = w.mask.lock()) I.clearMarks(*m);
  }
  if (I.progressive) I.preparePictures();
  // Art left out of the last render is drawn now.
  for (const Rect& r : I.carry) I.damage.push_back(r);
  I.carry.clear();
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
    ctx.progressive = I.progressive;
    ctx.devW = fw, ctx.devH = fh;
    ctx.stats = &I.stats;
    drawNode(ctx, stage, stage.matrix(), 1);
    cairo_destroy(cr);
    frame.markChanged();
    ++I.stats.frames;
  }
  // The art drawn now holds its rasters: the cover for the next render can be looked for.
  if (looked && !I.clips.empty()) I.findCover(stage, fw, fh);
  I.token = gTokens++;
  cairo_surface_set_user_data(fs, &gFrameKey, reinterpret_cast<void*>(I.token), nullptr);
  I.lastFrame = fs;
  I.lastFrameVersion = frame.version();
  if (I.renders % 16 == 4 || ArtCache::get().bytes() > ArtCache::kBudget) I.releaseOffStage(stage);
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
