#include "specialized/Niv1/scene/CloseUp.h"

namespace scene {

CloseUp::CloseUp(const Episode& episode, SceneId room, std::string gateTag)
    : Controller(&episode), room_(std::move(room)), gate_(this, std::move(gateTag)) {}

void CloseUp::addStage() {
  for (const char* n : {"btn_next", "tabelaScor"})
    if (auto c = rootChild(n)) c->setVisible(false);
  opening();
}

void CloseUp::enableGame() {
  if (handedOver()) return;
  armGate(gate_);
}

void CloseUp::disableGame() { gate_.disarmAll(); }

void CloseUp::armHover(Gate& g, const rt::ClipRef& clip) {
  g.arm(clip, rt::ev::kRollOver, weak([this](rt::Event&) {
          if (auto c = rootChild("cursor")) c->gotoAndStop(2);
        }));
  g.arm(clip, rt::ev::kRollOut, weak([this](rt::Event&) {
          if (auto c = rootChild("cursor")) c->gotoAndStop(1);
        }));
}

void CloseUp::backToRoom(const Route& how) { handOn(room_, how); }

}  // namespace scene
