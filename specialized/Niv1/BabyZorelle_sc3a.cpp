/*
 * Runs the safe puzzle from the first turn of a wheel to the return to the room. A tap closes the
 * gate and plays one wheel; the wheel's end event leads to check, which either reopens the gate or
 * opens the safe and arms the ingredient inside. Taking the ingredient records it in VarClass, and
 * both this path and the close button end in leave.
 */
#include "specialized/Niv1/BabyZorelle_sc3a.h"

#include <string>

#include "reusables/VarClass.h"
#include "specialized/Niv1/Episode.h"
#include "specialized/Niv1/scene/RootNames.h"

namespace castle {

BabyZorelle_sc3a::BabyZorelle_sc3a() : CloseUp(castle::episode(), kScene3, "wheels"), safe_(this, "safe") {}

void BabyZorelle_sc3a::opening() {
  _arrRoti.clear();
  for (int i = 0; i < 3; ++i) _arrRoti.push_back(rootChild("c_" + std::to_string(i)));
  _soundV = say("k12", rootChild("sc_3.mcZorelle.gura1"));
  if (auto close = rootChild("btn_close"))
    bt = std::make_unique<toolkit::ButtonClass>(close, life().bind([this](rt::Event&) { leave(); }), true, true);
  enableGame();
}

void BabyZorelle_sc3a::armGate(scene::Gate& g) {
  for (int i = 0; i < static_cast<int>(_arrRoti.size()); ++i) {
    auto wheel = _arrRoti[i];
    if (!wheel) continue;
    armHover(g, wheel);
    g.click(wheel, life().bind([this, i](rt::Event&) { turn(i); }));
  }
}

void BabyZorelle_sc3a::turn(int index) {
  auto wheel = _arrRoti[index];
  disableGame();
  // The gate stays shut until the wheel raises gataNr, so a second tap cannot start another wheel
  // before check has run.
  once(wheel, "gataNr", [this] { check(); }, "wheel");
  wheel->play();
}

// Every wheel that shows its digit of the code counts, whichever was turned last.
void BabyZorelle_sc3a::check() {
  int right = 0;
  // With the code 4, 0, 7 the wheels must stand on n4, n0 and n7; n4, n0, n6 gives right = 2 and
  // the gate reopens.
  for (size_t i = 0; i < _arrRoti.size() && i < toolkit::VarClass::_arrCod.size(); ++i)
    if (_arrRoti[i] && _arrRoti[i]->currentLabel() == stopLabel(toolkit::VarClass::_arrCod[i])) ++right;
  if (right < 3) {
    enableGame();
    return;
  }
  disableGame();
  if (auto c = rootChild(scene::rootnames::kCursor)) c->gotoAndStop(1);
  ++toolkit::VarClass::_gasite;
  // Closing during the door's tween would leave before the ingredient can be taken.
  if (bt) bt->removeAll();
  tweenTo(rootChild("usaSeif.mc"), 1, {.rotation = 360}, rt::Ease::QuadOut, [this] {
    for (auto& w : _arrRoti)
      if (w) w->setVisible(false);
    if (auto door = rootChild("usaSeif")) door->gotoAndStop(2);
    if (auto item = rootChild("elem_3")) {
      armHover(safe_, item);
      safe_.click(item, life().bind([this](rt::Event&) { take(); }));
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
    // Must be set before leave, which attaches the room's new controller within the same call.
    toolkit::VarClass::_arrElemente[7] = 1;
    if (auto safe = rootChild("sc_3.cifru")) safe->gotoAndStop(3);
    leave();
  });
}

// Back to the room. The companion's line stops if it still plays, and her mouth closes.
void BabyZorelle_sc3a::leave() {
  // A second pass would hand on again and attach a second room controller.
  if (left_) return;
  left_ = true;
  if (bt) bt->removeAll();
  disableGame();
  if (_soundV) _soundV->unloadSound();
  if (auto mouth = rootChild("sc_3.mcZorelle.gura1")) mouth->gotoAndStop(1);
  if (auto safe = rootChild("sc_3.cifru")) safe->setVisible(true);
  backToRoom();
}

}  // namespace castle
