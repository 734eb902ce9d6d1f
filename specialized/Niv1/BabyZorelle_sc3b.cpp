#include "specialized/Niv1/BabyZorelle_sc3b.h"

#include <string>

#include "reusables/punctajClass.h"
#include "specialized/Niv1/Episode.h"
#include "specialized/Niv1/scene/RootNames.h"

namespace castle {

BabyZorelle_sc3b::BabyZorelle_sc3b() : CloseUp(castle::episode(), kScene3, "differences") {}

void BabyZorelle_sc3b::opening() {
  _arrDif1.clear();
  _arrDif2.clear();
  for (int i = 1; i <= 5; ++i) {
    _arrDif1.push_back(rootChild("dif_" + std::to_string(i)));
    _arrDif2.push_back(rootChild("dif_" + std::to_string(i) + "1"));
  }
  clock_ = std::make_unique<scene::Countdown>(
      *this, spotTheDifferenceClock(), root(),
      scene::Countdown::Hooks{[this] { disableGame(); }, [this] { enableGame(); }, [this] { resetGame(); }});
  clock_->start();
  enableGame();
}

void BabyZorelle_sc3b::armGate(scene::Gate& g) {
  if (solved_) return;
  for (int k = 0; k < 5; ++k)
    for (auto& clip : {_arrDif1[k], _arrDif2[k]}) {
      if (!clip) continue;
      armHover(g, clip);
      std::weak_ptr<rt::Clip> w = clip;
      g.click(clip, life().bind([this, k, w](rt::Event&) { find(k, w.lock()); }));
    }
  if (auto pictures = rootChild("mcG")) {
    armHover(g, pictures);
    g.click(pictures, life().bind([this](rt::Event&) { clock_->wrongTap(); }));
  }
}

void BabyZorelle_sc3b::showLeft() {
  if (auto t = rootText("txtDif")) t->setText(std::to_string(5 - _rasp));
}

// A tap on either clip of a pair finds the pair; a pair already found does nothing, and it is
// no wrong tap either.
void BabyZorelle_sc3b::find(int pair, const rt::ClipRef& tapped) {
  if (!tapped || tapped->currentFrame() != 1) return;
  disableGame();
  for (auto& clip : {_arrDif1[pair], _arrDif2[pair]})
    if (clip) clip->gotoAndStop(2);
  ++_rasp;
  showLeft();
  toolkit::punctajClass(rootText(scene::rootnames::kFloatingText), rootText(scene::rootnames::kTotalText), 30, 0);
  if (_rasp == 5) {
    // Solved for good: no sound that ends later resets the puzzle or starts its clock again.
    solved_ = true;
    clock_->stopForGood();
  }
  effect("magic", [this] { chimeEnded(); });
}

void BabyZorelle_sc3b::chimeEnded() {
  for (size_t k = 0; k < _arrDif1.size(); ++k)
    for (auto& clip : {_arrDif1[k], _arrDif2[k]})
      if (clip && clip->currentFrame() == 2) clip->gotoAndStop(3);
  if (_rasp < 5) {
    enableGame();
    return;
  }
  finish();
}

// The heroine cheers; the room shows again while the picture slides aside, and once its chime
// has ended the room takes over.
void BabyZorelle_sc3b::finish() {
  say("c1", rootChild("sc_3.mcZorelle.gura"), [this] { pushPictureAside(); });
}

void BabyZorelle_sc3b::pushPictureAside() {
  handOver();
  standOn(roomId());
  auto picture = rootChild("sc_3.diferente");
  if (picture) picture->setVisible(true);
  tweenTo(picture, 0.5, {.x = 830}, rt::Ease::QuadOut, [this] { effect("magic", [this] { backToRoom(); }); });
}

void BabyZorelle_sc3b::resetGame() {
  if (solved_ || handedOver()) return;
  disableGame();
  _rasp = 0;
  for (size_t k = 0; k < _arrDif1.size(); ++k)
    for (auto& clip : {_arrDif1[k], _arrDif2[k]})
      if (clip) clip->gotoAndStop(1);
  clock_->restart();
  showLeft();
  enableGame();
}

}  // namespace castle
