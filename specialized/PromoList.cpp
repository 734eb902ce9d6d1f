/*
 * Turns a promotion list into store links and runs the three picture tiles that open them. A list
 * is parsed into plain strings, so later lookups need no XML document, and a link's form is
 * checked at the moment of opening. In the tile set the list and the pictures load independently,
 * each with its own one-time switch to packaged copies, and a click looks up its link in whatever
 * list has been read by then. Callbacks hold a bare pointer to the tile set, so their listeners
 * are keyed to it and removed when it is destroyed.
 */
#include "specialized/PromoList.h"

#include <algorithm>

#include "runtime/runtime.h"
#include "runtime/surface.h"
#include "runtime/trace.h"
#include "runtime/xml.h"

namespace hub {

namespace {

// A link as it may appear in a trace line: short, no control characters.
std::string shown(const std::string& s) {
  std::string out;
  // Without the cast, a UTF-8 byte such as 0xC3 would be negative where char is signed, fall below
  // 0x20 and turn into '?'.
  for (char c : s.substr(0, 120)) out += (static_cast<unsigned char>(c) < 0x20) ? '?' : c;
  if (s.size() > 120) out += "...";
  return out;
}

constexpr const char* kStorePrefix = "market://details?id=";

}  // namespace

// ---------------------------------------------------------------------------------------------
// The list

std::optional<PromoList> PromoList::parse(const std::string& xml) {
  rt::xml::Document doc = rt::xml::Document::parse(xml);  // refuses DOCTYPEs
  if (!doc.ok()) return std::nullopt;
  rt::xml::Element data = doc.root();
  if (data.name() != "data") return std::nullopt;
  rt::xml::Element game = data.child("GAME");
  if (!game) return std::nullopt;
  PromoList list;
  // Document order and repeated names are kept, so value() has to settle which one counts. A GAME
  // without children still gives a list, one in which no lookup finds anything.
  for (const auto& entry : game.children()) {
    std::vector<std::pair<std::string, std::string>> kids;
    for (const auto& c : entry.children()) kids.emplace_back(c.name(), c.text());
    list.entries_.emplace_back(entry.name(), std::move(kids));
  }
  return list;
}

std::optional<std::string> PromoList::value(const std::string& entry,
                                            const std::string& child) const {
  // The first element of each name counts, as a lookup by name would find it.
  for (const auto& [name, kids] : entries_) {
    if (name != entry) continue;
    for (const auto& [k, v] : kids)
      if (k == child) return v;
    // The search ends at the first entry of this name even if it lacks the child; a second PROMO1
    // further down is not consulted.
    return std::nullopt;
  }
  return std::nullopt;
}

std::optional<double> PromoList::asNumber(const std::string& text) {
  return rt::xml::parseNumber(text);
}

bool PromoList::interAsksForOverlay() const {
  auto app = value("INTER", "app");
  if (!app) return false;
  auto n = asNumber(*app);
  return n && *n == 1.0;
}

bool PromoList::isStoreLink(const std::string& link) {
  const std::string prefix = kStorePrefix;
  // The prefix has 20 characters, so a link needs at least 21: the bare prefix without an id is
  // refused.
  if (link.size() <= prefix.size() || link.compare(0, prefix.size(), prefix) != 0) return false;
  // One character outside the set refuses the whole link instead of trimming it: an id of
  // "a.b&x=1" fails at '&', so no further parameters can follow the id.
  for (char c : link.substr(prefix.size())) {
    bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
              c == '.' || c == '_';
    if (!ok) return false;
  }
  return true;
}

bool PromoList::openStoreLink(const std::string& link, const std::string& who) {
  if (!isStoreLink(link)) {
    rt::trace(who + ": not a store link, not opened: " + shown(link));
    return false;
  }
  return rt::R().platform().openLink(link);
}

// ---------------------------------------------------------------------------------------------
// Pictures

rt::PictureLoaderRef promoPicture(const std::shared_ptr<rt::Container>& holder,
                                  const std::string& address) {
  auto ldr = rt::PictureLoader::make();
  if (holder) holder->addChild(ldr);
  // A picture of another size than its slot (the holder's mask) is fitted into it, centred,
  // so a server picture made for another layout cannot spill over the panel.
  std::weak_ptr<rt::PictureLoader> weakLdr = ldr;
  std::weak_ptr<rt::Container> weakHolder = holder;
  // The loader keeps this listener, so a strong reference to the loader in here would keep it
  // alive through itself.
  auto fit = [weakLdr, weakHolder](rt::Event&) {
    auto l = weakLdr.lock();
    auto hd = weakHolder.lock();
    if (!l || !hd || !hd->mask() || !l->content() || !l->content()->surface()) return;
    // Measured in the holder's own coordinates, because the loader is the holder's child and is
    // positioned in them.
    rt::Rect slot = hd->mask()->getBounds(hd.get());
    double pw = l->content()->surface()->width(), ph = l->content()->surface()->height();
    if (slot.empty || pw <= 0 || ph <= 0 || (pw == slot.w && ph == slot.h)) return;
    // The smaller ratio keeps the proportions and fits both sides. A 200x100 picture in a 100x80
    // slot gets k = min(0.5, 0.8) = 0.5, is drawn 100x50 and sits 15 below the slot's top. A
    // picture smaller than the slot is enlarged the same way.
    double k = std::min(slot.w / pw, slot.h / ph);
    l->setScale(k);
    l->setPosition(slot.x + (slot.w - pw * k) / 2, slot.y + (slot.h - ph * k) / 2);
    l->content()->setSmoothing(true);
  };
  // Keyed to the loader, not to a tile set, so removing a tile set's listeners leaves the fitting
  // in place.
  ldr->addListener(rt::ev::kComplete, rt::ListenerKey(ldr.get(), "fit"), fit);
  ldr->load(address);
  return ldr;
}

void promoHover(const std::shared_ptr<rt::DisplayObject>& button, const void* owner) {
  auto clip = std::dynamic_pointer_cast<rt::Clip>(button);
  if (!clip) return;
  clip->setHandCursor(true);
  if (clip->totalFrames() < 2) return;
  std::weak_ptr<rt::Clip> weak = clip;
  clip->addListener(rt::ev::kRollOver, rt::ListenerKey(owner, "hover"), [weak](rt::Event&) {
    if (auto c = weak.lock()) c->gotoAndStop(2);
  });
  clip->addListener(rt::ev::kRollOut, rt::ListenerKey(owner, "hover"), [weak](rt::Event&) {
    if (auto c = weak.lock()) c->gotoAndStop(1);
  });
}

// ---------------------------------------------------------------------------------------------
// The tiles

PromoTiles::PromoTiles(const std::shared_ptr<rt::Clip>& owner, Files files, std::string who)
    : owner_(owner), files_(std::move(files)), who_(std::move(who)) {}

// The tiles and the loaders placed in them can outlive this object, and their callbacks would then
// use a dangling pointer. The download exists only once start() has run.
PromoTiles::~PromoTiles() {
  if (ldrXML_) {
    ldrXML_->removeListenersOf(this);
    ldrXML_->cancel();
  }
  for (auto& l : loaders_) l->removeListenersOf(this);
  for (auto& t : tiles_)
    if (auto tile = t.lock()) tile->removeListenersOf(this);
}

void PromoTiles::start() {
  auto owner = owner_.lock();
  // A call made after the owner is gone returns before the flag is set, so it does not use up the
  // one start.
  if (started_ || !owner) return;
  started_ = true;

  // 1. The tiles, in order.
  for (int i = 0; i < 3; ++i) {
    tiles_[i] = owner->child<rt::Clip>("joc" + std::to_string(i + 1));
    if (tiles_[i].expired()) rt::trace(who_ + ": tile joc" + std::to_string(i + 1) + " missing");
  }

  // 2. The server list.
  loadList(files_.serverList, true);

  // 3. Server pictures and the tiles' clicks.
  for (int i = 0; i < 3; ++i) {
    auto tile = tiles_[i].lock();
    if (!tile) continue;
    auto holder = tile->child<rt::Container>("mc");
    if (!holder) rt::trace(who_ + ": tile " + tile->name() + " has no picture holder mc");
    auto ldr = promoPicture(holder, files_.serverPicture + std::to_string(i + 1) + ".png");
    loaders_.push_back(ldr);
    // 4. Only the third picture's failure is heard.
    if (i == 2)
      ldr->addListener(rt::ev::kIoError, rt::ListenerKey(this, "pictures"),
                       [this](rt::Event&) { picturesFailed(); });
    promoHover(tile, this);
    tile->addListener(rt::ev::kClick, rt::ListenerKey(this, "tile"),
                      [this](rt::Event& e) { tapped(e.currentName()); });
  }
}

void PromoTiles::listFailed(const std::string& reason) {
  ldrXML_->removeListenersOf(this);
  if (packagedListTried_) {
    rt::trace(who_ + ": packaged list " + files_.packagedList + " failed: " + reason);
    return;
  }
  // Set before the second load, so a failure of the packaged list ends in the branch above instead
  // of loading it again.
  packagedListTried_ = true;
  rt::trace(who_ + ": list " + files_.serverList + " failed (" + reason +
            "), using the packaged copy");
  loadList(rt::Download::packaged(files_.packagedList), false);
}

void PromoTiles::loadList(const std::string& address, bool fromServer) {
  // Each attempt gets a fresh download, and fromServer travels in its callback so that listArrived
  // can record the source.
  ldrXML_ = rt::Download::make();
  ldrXML_->addListener(rt::ev::kComplete, rt::ListenerKey(this, "list"),
                       [this, fromServer](rt::Event& e) { listArrived(e.text, fromServer); });
  ldrXML_->addListener(rt::ev::kIoError, rt::ListenerKey(this, "list"),
                       [this](rt::Event& e) { listFailed(e.text); });
  ldrXML_->load(address);
}

void PromoTiles::listArrived(const std::string& body, bool fromServer) {
  auto parsed = PromoList::parse(body);
  if (!parsed) {
    // An answer that is no list (a portal's page, a broken file) counts as a failure.
    listFailed("not a promotion list");
    return;
  }
  ldrXML_->removeListenersOf(this);
  // Reached only with a parsed list, so a failed attempt leaves list_ unset and the tiles without
  // links.
  list_ = std::move(parsed);
  listSource_ = fromServer ? "server" : "package";
}

void PromoTiles::picturesFailed() {
  if (packagedPictures_) return;
  packagedPictures_ = true;
  rt::trace(who_ + ": tile pictures from the server failed, using the packaged ones");
  for (int i = 0; i < 3; ++i) {
    auto tile = tiles_[i].lock();
    if (!tile) continue;
    auto holder = tile->child<rt::Container>("mc");
    // The new loader joins the earlier ones in loaders_, so the destructor covers both sets. No
    // error listener is added here, so there is no further fallback.
    loaders_.push_back(promoPicture(
        holder, rt::Download::packaged(files_.packagedPicture + std::to_string(i + 1) + ".png")));
  }
}

void PromoTiles::tapped(const std::string& tileName) {
  if (!list_) return;  // nothing read yet
  int n = 0;
  if (tileName == "joc1") n = 1;
  else if (tileName == "joc2") n = 2;
  else if (tileName == "joc3") n = 3;
  if (!n) return;
  auto link = list_->promoLink(n);
  if (!link) {
    rt::trace(who_ + ": no link for PROMO" + std::to_string(n));
    return;
  }
  PromoList::openStoreLink(*link, who_);
}

}  // namespace hub
