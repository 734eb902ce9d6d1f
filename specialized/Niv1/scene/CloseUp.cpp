/*
 * Prepares a close-up on attach, with the room's voice lines made ready before the subclass's
 * opening can say one, then opens and closes its single gate until it hands on to the room.
 */
#include "specialized/Niv1/scene/CloseUp.h"
#include "specialized/Niv1/scene/RootNames.h"

namespace scene {

CloseUp::CloseUp(const Episode& episode, SceneId room, std::string gateTag)
    : Controller(&episode), room_(std::move(room)), gate_(this, std::move(gateTag)) {}

void CloseUp::addStage() {
  for (const char* n : {rootnames::kNextButton, rootnames::kScoreTable})
    if (auto c = rootChild(n)) c->setVisible(false);
  if (auto lines = linesOfRoom(room_)) holdLines(*lines);
  opening();
}

void CloseUp::enableGame() {
  // handOver alone leaves pending callbacks alive, as while the solved picture slides aside, so a
  // late one must not reopen the input.
  if (handedOver()) return;
  armGate(gate_);
}

void CloseUp::disableGame() { gate_.disarmAll(); }

void CloseUp::armHover(Gate& g, const rt::ClipRef& clip) {
  g.arm(clip, rt::ev::kRollOver, life().bind([this](rt::Event&) {
          if (auto c = rootChild(rootnames::kCursor)) c->gotoAndStop(2);
        }));
  g.arm(clip, rt::ev::kRollOut, life().bind([this](rt::Event&) {
          if (auto c = rootChild(rootnames::kCursor)) c->gotoAndStop(1);
        }));
}

void CloseUp::backToRoom(const Route& how) { handOn(room_, how); }

}  // namespace scene
