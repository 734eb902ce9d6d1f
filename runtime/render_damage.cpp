// Damage: the renderer's record of every node as drawn last time, which finds the areas of
// the frame whose picture changed, and the drawn extents of nodes.
#include "runtime/filters.h"
#include "runtime/render_detail.h"

namespace rt::render_detail {

namespace {

uint64_t mix(uint64_t h, uint64_t v) { return (h ^ v) * 0x100000001b3ull + (h << 6) + (h >> 2); }

// What a leaf's content looks like, independent of where it is.
uint64_t leafSig(const DisplayObject& n) {
  switch (n.kind()) {
    case NodeKind::Shape:
      // The + 1 keeps a shape at version 0 apart from 0, the sig of a blank record.
      return static_cast<const Shape&>(n).graphics().version() + 1;
    case NodeKind::Text: {
      auto& t = static_cast<const TextField&>(n);
      uint64_t h = std::hash<std::string>()(layoutKey(t));
      // The colour is mixed in by hand, so a recolour counts as a change whether or not the layout
      // key holds it.
      return mix(h, t.style().color);
    }
    case NodeKind::Bitmap: {
      auto& b = static_cast<const Bitmap&>(n);
      uint64_t h = reinterpret_cast<uintptr_t>(b.surface().get());
      // Drawing into the same surface leaves its address alone, so its version has to be part of
      // the signature too.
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

}  // namespace

Rect leafBox(const DisplayObject& n, const Matrix& gm) {
  if (n.kind() == NodeKind::HitRect) return Rect{};
  Rect b = n.contentBounds();
  if (b.empty) return b;
  // A box mapped to 20..40 becomes 19..41, so edge smoothing that spills over the outline is
  // repainted too.
  return grow(gm.mapRect(b), 1, 1, 1, 1);
}

Rect contentBoxOf(const DisplayObject& n, const Matrix& gm) {
  if (!n.isContainer()) return leafBox(n, gm);
  Rect r;
  for (auto& c : static_cast<const Container&>(n).children()) {
    if (!c->visible() || c->isMask()) continue;
    r = r.united(drawnBox(*c, gm * c->matrix()));
  }
  return r;
}

Rect drawnBox(const DisplayObject& n, const Matrix& gm) {
  Rect r = contentBoxOf(n, gm);
  if (!n.filters().empty()) {
    FilterMargins m = filterMargins(n.filters());
    // grow() leaves an empty box empty, so filters on a node without content give it no extents.
    r = grow(r, m.left, m.top, m.right, m.bottom);
  }
  return r;
}

}  // namespace rt::render_detail

namespace rt {

using namespace render_detail;

Renderer::Impl::NodeRec& Renderer::Impl::rec(std::unordered_map<const DisplayObject*, NodeRec>& map,
                                             DisplayObject& n, bool& fresh) {
  auto it = map.find(&n);
  // The key is a bare address, which a new node may get after the old one is freed. An expired ref
  // gives that away, and the old record is dropped so that the new node counts as never drawn.
  if (it != map.end() && it->second.owned && it->second.ref.expired()) {
    map.erase(it);
    it = map.end();
  }
  fresh = it == map.end();
  if (fresh) {
    it = map.try_emplace(&n).first;
    it->second.ref = n.weak_from_this();
    // A node no shared_ptr manages has an expired ref from the start. Without this flag its record
    // would be taken for a dead node's and thrown away at each lookup.
    it->second.owned = !it->second.ref.expired();
  }
  return it->second;
}

bool Renderer::Impl::touchesDamage(const Rect& box) const {
  if (box.empty) return false;
  for (const IRect& c : clips) {
    // The comparisons are strict: a box ending at x = 100 does not touch a clip starting at 100.
    if (box.right() > c.x && box.left() < c.x + c.w && box.bottom() > c.y && box.top() < c.y + c.h) return true;
  }
  return false;
}

// Compares each watched node with what visit() noted about it last time. It has to run before
// visit(), which skips subtrees without a change mark.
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
      // The former mask may be drawn as an ordinary node from now on, so it has to be looked at as
      // well.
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
  // This reference stays good while the children below add records of their own: an unordered_map
  // does not move its elements when it grows.
  NodeRec& r = rec(recs, n, fresh);
  // addDamage() drops areas while passedCover is false, so the flag has to turn before this node
  // adds its own. Testing it first also keeps front() away from an empty chain once it is true.
  if (!passedCover && &n == coverChain.front()) passedCover = true;
  if (n.isMask()) {
    // Masks are not drawn; one that was drawn until now leaves its area to repaint.
    if (!refresh) addDamage(r.box);
    changed = fresh || !r.wasMask;
    // With the box emptied, later visits to the same mask add no damage again.
    r.box = r.content = Rect{};
    r.wasMask = true;
    r.version = n.version();
    return Rect{};
  }
  // The whole subtree is skipped here, so a change deep inside is found only if its ancestors
  // carry the mark too.
  if (!refresh && !fresh && !n.dirty() && !r.wasMask && sameMatrix(r.gm, gm)) {
    // An unchanged subtree holding the cover: whatever comes next is painted above it.
    if (!passedCover && onCoverChain(&n)) passedCover = true;
    return r.box;
  }

  // selfChanged repaints the node's old and new area; contentChanged bumps the stamp. A node that
  // only moved sets the first and not the second, so a picture kept under its stamp can still
  // match.
  bool selfChanged = refresh || fresh || r.wasMask || r.version != n.version() || !sameMatrix(r.gm, gm);
  bool contentChanged = fresh || r.wasMask;
  Rect content;
  if (n.visible()) {
    if (n.isContainer()) {
      auto& kids = static_cast<Container&>(n).children();
      bool same = kids.size() == r.kids.size();
      // Order counts as well as identity, since swapping two children changes which one is painted
      // on top. The kept pointers are only compared, never followed.
      for (size_t i = 0; same && i < kids.size(); ++i) same = kids[i].get() == r.kids[i];
      if (!same) {
        contentChanged = true;
        r.kids.clear();
        for (auto& k : kids) r.kids.push_back(k.get());
      }
      for (auto& k : kids) {
        bool kc = false;
        // When this node repaints its whole area, the children are told to refresh: they update
        // their records but add no areas of their own.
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
      // The mask cuts the box after the filters have grown it: a box over x 0..100 under a mask
      // over 60..200 leaves 60..100.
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
  // A new matrix alone is not reported, so a group that moves as a whole does not see its children
  // as changed and keeps its stamp. This must be worked out before r.version is overwritten below.
  changed = contentChanged || r.version != n.version();
  if (selfChanged && !refresh) {
    // Both places need repainting: the old one to uncover what lay beneath, the new one to show
    // the node.
    addDamage(r.box);
    addDamage(box);
  }
  r.version = n.version();
  // Sliding without scaling or turning does not restart the count, so moving art can still count
  // as steady in scale.
  if (fresh || !sameLinear(r.gm, gm)) r.linearSince = renders;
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
      // Refresh is on, so the mask's children add no areas for themselves; their changes reach the
      // masked node through `changed`.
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

namespace {

bool rasterOpaque(const Raster& r) {
  if (r.opaque >= 0) return r.opaque == 1;
  // Set before the checks, so every early return below leaves "not opaque" on record and the
  // pixels are scanned at most once per raster.
  r.opaque = 0;
  if (!r.s || cairo_surface_status(r.s) != CAIRO_STATUS_SUCCESS) return false;
  if (cairo_image_surface_get_format(r.s) == CAIRO_FORMAT_RGB24) return (r.opaque = 1);
  if (cairo_image_surface_get_format(r.s) != CAIRO_FORMAT_ARGB32) return false;
  // Cairo may hold drawing back, so it is flushed before the pixels are read directly.
  cairo_surface_flush(r.s);
  const unsigned char* data = cairo_image_surface_get_data(r.s);
  const int w = cairo_image_surface_get_width(r.s), h = cairo_image_surface_get_height(r.s);
  const int stride = cairo_image_surface_get_stride(r.s);
  if (!data || w <= 0 || h <= 0) return false;
  for (int y = 0; y < h; ++y) {
    const uint32_t* row = reinterpret_cast<const uint32_t*>(data + static_cast<size_t>(y) * stride);
    for (int x = 0; x < w; ++x)
      if ((row[x] >> 24) != 0xFF) return false;
  }
  r.opaque = 1;
  return true;
}

}  // namespace

bool Renderer::Impl::covers(const DisplayObject& n, const Stage& stage, int fw, int fh,
                            std::vector<const DisplayObject*>* chain) {
  if (n.kind() != NodeKind::Art) return false;
  const NodeRec* r = find(&n);
  if (!r || !r->raster || r->wasMask) return false;
  constexpr double e = 1e-9;
  const Matrix& gm = r->gm;
  // For turned or skewed art the mapped box is only a bounding box, with corners the art does not
  // fill.
  if (std::abs(gm.b) > e || std::abs(gm.c) > e) return false;
  // The record's box will not do here, as it has a pixel of margin: art over x 1..799 has a box of
  // 0..800 yet leaves the edge columns of an 800-pixel frame bare.
  const Rect b = gm.mapRect(n.contentBounds());
  if (b.empty || b.left() > 0 || b.top() > 0 || b.right() < fw || b.bottom() < fh) return false;
  chain->clear();
  bool onStage = false;
  for (const DisplayObject* p = &n; p; p = p->parent()) {
    chain->push_back(p);
    // Reaching the stage proves the node is on it; a detached tree runs out of parents and onStage
    // stays false.
    if (p == &stage) {
      onStage = true;
      break;
    }
    if (!p->visible() || p->alpha() < 1 || !p->filters().empty() || p->mask() || p->isMask())
      return false;
  }
  // The pixel scan comes last, after the cheap tests.
  return onStage && rasterOpaque(*r->raster);
}

void Renderer::Impl::findCover(const Stage& stage, int fw, int fh) {
  cover.reset();
  // Paint order of a candidate: the child indices along its chain, from the stage down.
  std::vector<size_t> best;
  std::vector<const DisplayObject*> chain;
  for (auto& [ptr, r] : recs) {
    // A cheap first sieve: these boxes are a little too large, so covers() still has to decide.
    if (!r.raster || r.box.left() > 0 || r.box.top() > 0 || r.box.right() < fw || r.box.bottom() < fh)
      continue;
    auto node = r.ref.lock();
    if (!node || !covers(*node, stage, fw, fh, &chain)) continue;
    std::vector<size_t> order;
    for (size_t i = chain.size() - 1; i > 0; --i) {
      auto& kids = static_cast<const Container*>(chain[i])->children();
      size_t k = 0;
      while (k < kids.size() && kids[k].get() != chain[i - 1]) ++k;
      order.push_back(k);
    }
    // Vectors compare element by element, which matches paint order: {2, 0} beats {1, 5} because
    // child 2 of the stage is painted after child 1 and everything in it.
    if (cover.expired() || order > best) {
      best = std::move(order);
      cover = node;
    }
  }
}

void Renderer::Impl::clearMarks(DisplayObject& n) {
  // Stops at the first unmarked node, relying like visit() on marks reaching up through the
  // ancestors.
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
    // Rounding goes outwards, so 10.2..20.1 becomes 10..21 and partly covered pixels are redrawn
    // too.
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
        // Areas that merely share an edge are joined as well.
        bool touch = a.x <= b.x + b.w && b.x <= a.x + a.w && a.y <= b.y + b.h && b.y <= a.y + a.h;
        if (!touch) continue;
        // a and b refer into clips, so the common box is worked out in full before clips[i] is
        // overwritten.
        int l = std::min(a.x, b.x), t = std::min(a.y, b.y);
        int rr = std::max(a.x + a.w, b.x + b.w), bt = std::max(a.y + a.h, b.y + b.h);
        clips[i] = IRect{l, t, rr - l, bt - t};
        clips.erase(clips.begin() + j);
        // The search starts over, because the grown box may now reach one already passed. Each
        // merge removes an entry, so it ends.
        merged = true;
        break;
      }
    }
  }
  long area = 0;
  for (auto& c : clips) area += long(c.w) * c.h;
  // On an 800 x 480 frame the limit is 230400 of 384000 pixels; beyond that, or with more than 16
  // areas, one full redraw takes their place.
  if (clips.size() > 16 || area > long(fw) * fh * 6 / 10) {
    clips.assign(1, frame);
  }
}

void Renderer::Impl::sweep() {
  for (auto* map : {&recs, &maskRecs}) {
    for (auto it = map->begin(); it != map->end();) {
      // Records of nodes not managed by a shared_ptr stay, as their expired ref says nothing about
      // whether they are gone.
      if (it->second.owned && it->second.ref.expired()) {
        it = map->erase(it);
      } else {
        ++it;
      }
    }
  }
}

void Renderer::Impl::releaseOffStage(const Stage& stage) {
  for (auto* map : {&recs, &maskRecs})
    for (auto& [node, r] : *map) {
      if (!r.raster) continue;
      auto n = r.ref.lock();
      // A node that no longer exists fails this test too, so its raster is released as well.
      if (n && n->stage() == &stage) continue;
      r.raster.reset();
      r.rasterK = 0;
    }
}

}  // namespace rt
