#include "specialized/Niv1/BabyZorelle_sc3a.h"

#include <string>

#include "reusables/VarClass.h"
#include "specialized/Niv1/BabyZorelle_sc3.h"

namespace castle {

BabyZorelle_sc3a::BabyZorelle_sc3a() : gate_(this, "wheels"), safe_(this, "safe") {}

void BabyZorelle_sc3a::addStage() {
  for (const char* n : {"btn_next", "tabelaScor"})
    if (auto c = rootChild(n)) c->setVisible(false);
  _arrRoti.clear();
  for (int i = 0; i < 3; ++i) _arrRoti.push_back(rootChild("c_" + std::to_string(i)));
  _soundV = say("k12", rootChild("sc_3.mcZorelle.gura1"));
  if (auto close = rootChild("btn_close"))
    bt = std::make_unique<toolkit::ButtonClass>(close, weak([this](rt::Event&) { leave(); }), true, true);
  enableGame();
}

// The root's cursor shows a hand while the pointer is over something that reacts.
void BabyZorelle_sc3a::armHover(const rt::ClipRef& clip) {
  auto& g = clip == rootChild("elem_3") ? safe_ : gate_;
  g.arm(clip, rt::ev::kRollOver, weak([this](rt::Event&) {
          if (auto c = rootChild("cursor")) c->gotoAndStop(2);
        }));
  g.arm(clip, rt::ev::kRollOut, weak([this](rt::Event&) {
          if (auto c = rootChild("cursor")) c->gotoAndStop(1);
        }));
}

void BabyZorelle_sc3a::enableGame() {
  if (handedOver()) return;
  for (int i = 0; i < static_cast<int>(_arrRoti.size()); ++i) {
    auto wheel = _arrRoti[i];
    if (!wheel) continue;
    armHover(wheel);
    gate_.click(wheel, weak([this, i](rt::Event&) { turn(i); }));
  }
}

void BabyZorelle_sc3a::disableGame() { gate_.disarmAll(); }

void BabyZorelle_sc3a::turn(int index) {
  auto wheel = _arrRoti[index];
  disableGame();
  once(wheel, "gataNr", [this] { check(); }, "wheel");
  wheel->play();
}

// Every wheel that shows its digit of the code counts, whichever was turned last.
void BabyZorelle_sc3a::check() {
  int right = 0;
  for (size_t i = 0; i < _arrRoti.size() && i < toolkit::VarClass::_arrCod.size(); ++i)
    if (_arrRoti[i] && _arrRoti[i]->currentLabel() == stopLabel(toolkit::VarClass::_arrCod[i])) ++right;
  if (right < 3) {
    enableGame();
    return;
  }
  disableGame();
  if (auto c = rootChild("cursor")) c->gotoAndStop(1);
  ++toolkit::VarClass::_gasite;
  if (bt) bt->removeAll();
  tweenTo(rootChild("usaSeif.mc"), 1, {.rotation = 360}, rt::Ease::QuadOut, [this] {
    for (auto& w : _arrRoti)
      if (w) w->setVisible(false);
    if (auto door = rootChild("usaSeif")) door->gotoAndStop(2);
    if (auto item = rootChild("elem_3")) {
      armHover(item);
      safe_.click(item, weak([this](rt::Event&) { take(); }));
    }
  });
}

void BabyZorelle_sc3a::take() {
  safe_.disarmAll();
  if (auto item = rootChild("elem_3")) item->setVisible(false);
  if (auto slot = rootChild("drop_3")) slot->gotoAndStop(2);
  effect("magic", [this] {
    if (auto slot = rootChild("drop_3")) slot->gotoAndStop(3);
    if (toolkit::VarClass::_arrElemente.size() < 10) toolkit::VarClass::_arrElemente.resize(10, 0);
    toolkit::VarClass::_arrElemente[7] = 1;
    if (auto safe = rootChild("sc_3.cifru")) safe->gotoAndStop(3);
    leave();
  });
}

// Back to the room. The companion's line stops if it still plays, and her mouth closes.
void BabyZorelle_sc3a::leave() {
  if (left_) return;
  left_ = true;
  if (bt) bt->removeAll();
  disableGame();
  if (_soundV) _soundV->unloadSound();
  if (auto mouth = rootChild("sc_3.mcZorelle.gura1")) mouth->gotoAndStop(1);
  if (auto safe = rootChild("sc_3.cifru")) safe->setVisible(true);
  auto r = root();
  if (!r) return;
  handOver();
  r->gotoAndStop(8);
  attach(r, std::make_shared<BabyZorelle_sc3>());
}

}  // namespace castle
