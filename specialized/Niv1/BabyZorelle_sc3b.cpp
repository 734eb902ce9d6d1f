#include "specialized/Niv1/BabyZorelle_sc3b.h"

#include <string>

#include "reusables/punctajClass.h"
#include "specialized/Niv1/BabyZorelle_sc3.h"

namespace castle {

BabyZorelle_sc3b::BabyZorelle_sc3b() : gate_(this, "differences") {}

void BabyZorelle_sc3b::addStage() {
  for (const char* n : {"btn_next", "tabelaScor"})
    if (auto c = rootChild(n)) c->setVisible(false);
  _arrDif1.clear();
  _arrDif2.clear();
  for (int i = 1; i <= 5; ++i) {
    _arrDif1.push_back(rootChild("dif_" + std::to_string(i)));
    _arrDif2.push_back(rootChild("dif_" + std::to_string(i) + "1"));
  }
  clock_ = std::make_unique<scene::Countdown>(
      *this, scene::spotTheDifferenceClock(), root(),
      scene::Countdown::Hooks{[this] { disableGame(); }, [this] { enableGame(); }, [this] { resetGame(); }});
  clock_->start();
  enableGame();
}

void BabyZorelle_sc3b::armHover(const rt::ClipRef& clip) {
  gate_.arm(clip, rt::ev::kRollOver, weak([this](rt::Event&) {
              if (auto c = rootChild("cursor")) c->gotoAndStop(2);
            }));
  gate_.arm(clip, rt::ev::kRollOut, weak([this](rt::Event&) {
              if (auto c = rootChild("cursor")) c->gotoAndStop(1);
            }));
}

void BabyZorelle_sc3b::enableGame() {
  if (handedOver() || solved_) return;
  for (int k = 0; k < 5; ++k)
    for (auto& clip : {_arrDif1[k], _arrDif2[k]}) {
      if (!clip) continue;
      armHover(clip);
      std::weak_ptr<rt::Clip> w = clip;
      gate_.click(clip, weak([this, k, w](rt::Event&) { find(k, w.lock()); }));
    }
  if (auto pictures = rootChild("mcG")) {
    armHover(pictures);
    gate_.click(pictures, weak([this](rt::Event&) { clock_->wrongTap(); }));
  }
}

void BabyZorelle_sc3b::disableGame() { gate_.disarmAll(); }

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
  toolkit::punctajClass(rootText("txtPunctaj"), rootText("txtPT"), 30, 0);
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

void BabyZorelle_sc3b::finish() {
  say("c1", rootChild("sc_3.mcZorelle.gura"), [this] {
    auto r = root();
    if (!r) return;
    handOver();
    r->gotoAndStop(8);
    auto picture = rootChild("sc_3.diferente");
    if (picture) picture->setVisible(true);
    tweenTo(picture, 0.5, {.x = 830}, rt::Ease::QuadOut, [this] {
      effect("magic", [this] {
        if (auto rt = root()) attach(rt, std::make_shared<BabyZorelle_sc3>());
      });
    });
  });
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
