// The hint behind the rewarded video: the button shows once a video is ready, a pointer
// bubble points at it once per controller, a pop-up asks, the video plays and an arrow shows
// the first goal not yet met for 3 s.
#include "runtime/runtime.h"
#include "runtime/services.h"
#include "runtime/trace.h"
#include "specialized/Niv1/scene/Scene.h"
#include "specialized/Niv1/scene/RootNames.h"

namespace scene {

namespace {
constexpr double kPointerWaitMs = 10000;
constexpr double kPointerShownMs = 5000;
constexpr double kArrowMs = 3000;
// Half of kArrowMs, so a goal with two places shows each of them for 1.5 s.
constexpr double kSecondPlaceMs = 1500;

rt::VideoService& video() { return rt::services().video(); }
}  // namespace

// Runs verifHintVideo on each frame until that finds a video ready and stops the polling itself.
// showHint starts it again for the next video.
void Scene::startHintPolling() {
  life().everyFrame("hintPoll", [this] { verifHintVideo(); });
}

bool Scene::hintPolling() const { return rt::R().hasEnterFrame(life().key("hintPoll")); }

void Scene::verifHintVideo() {
  // Readiness is tested once to show the button and again in showVideoHint, since the polling has
  // stopped by the time the button is pressed.
  if (!video().isReady()) return;
  life().stopFrame("hintPoll");
  if (auto b = rootChild(rootnames::kHintButton)) b->setVisible(true);
  // The pointer shows once per controller: whatever restarts the polling, no second pointer
  // timer starts while one is pending.
  if (_firstHint && !pointerPending()) _timpAparitie = later(kPointerWaitMs, [this] { arataBulaHint(); });
}

// A timer that was stopped but not reset does not count as pending. That lets cancelShow start a
// new wait after showVideoHint stopped the old one.
bool Scene::pointerPending() const { return _timpAparitie && _timpAparitie->running(); }

void Scene::arataBulaHint() {
  // Where the pointer must wait for a video, the wait is repeated in 10 s rounds. _firstHint falls
  // only once the pointer is due to show, so these rounds do not use up its single showing.
  if (values_.pointerWaitsForVideo && !video().isReady()) {
    _timpAparitie = later(kPointerWaitMs, [this] { arataBulaHint(); });
    return;
  }
  _firstHint = false;
  if (auto p = rootChild(rootnames::kHintPointer)) {
    p->setVisible(true);
    p->play();
  }
  _timpAparitie = later(kPointerShownMs, [this] { ascundeBulaHint(); });
}

void Scene::ascundeBulaHint() {
  _timpAparitie.reset();
  if (auto p = rootChild(rootnames::kHintPointer)) {
    p->setVisible(false);
    p->gotoAndStop(1);
  }
}

// Closes the game until the hint is over. Each way out calls enableGame and then resumeAfterHint:
// the missing pop-up below, cancelShow, onFailLoadVideo and, after the arrow, htTHint. A new way
// out has to do the same or the room stays closed.
void Scene::showVideoHint(rt::Event&) {
  if (!gateOpen_ || !video().isReady()) return;
  pauseForHint();
  disableGame();
  // The same field holds the 10 s wait and the 5 s timer that hides the pointer. Stopping it may
  // cancel the hiding, so the pointer is put away by hand.
  if (_timpAparitie) _timpAparitie->stop();
  if (auto p = rootChild(rootnames::kHintPointer)) {
    p->setVisible(false);
    p->gotoAndStop(1);
  }
  auto r = root();
  if (!_mcPop || !r) {
    rt::trace("[scene] no hint pop-up to show");
    enableGame();
    resumeAfterHint();
    return;
  }
  r->addChild(_mcPop);
  const rt::ListenerKey key(this, "pop");
  if (auto yes = _mcPop->child<rt::Clip>("btYes"))
    yes->addListener(rt::ev::kClick, key, life().bind([this](rt::Event& e) { yesShow(e); }));
  if (auto no = _mcPop->child<rt::Clip>("btCancel"))
    no->addListener(rt::ev::kClick, key, life().bind([this](rt::Event& e) { cancelShow(e); }));
}

// Removes the listeners under the key showVideoHint added them with. _mcPop itself is kept, so the
// pop-up can be shown again.
void Scene::closePop() {
  if (!_mcPop) return;
  const rt::ListenerKey key(this, "pop");
  for (const char* b : {"btYes", "btCancel"})
    if (auto c = _mcPop->child<rt::Clip>(b)) c->removeListener(rt::ev::kClick, key);
  if (auto* p = _mcPop->parent()) p->removeChild(_mcPop.get());
}

void Scene::cancelShow(rt::Event&) {
  closePop();
  enableGame();
  // The pointer shows once per controller: whatever restarts the polling, no second pointer
  // timer starts while one is pending.
  if (_firstHint && !pointerPending()) _timpAparitie = later(kPointerWaitMs, [this] { arataBulaHint(); });
  resumeAfterHint();
}

void Scene::yesShow(rt::Event&) {
  closePop();
  auto& v = video();
  const rt::ListenerKey key(this, "video");
  // Both outcomes are listened for before the video starts, and each handler removes both
  // listeners. Otherwise the outcome that did not happen would stay registered and answer a later
  // video.
  v.addListener(rt::VideoService::kCompleted, key, life().bind([this](rt::Event&) { onAdCompletedVideo(); }));
  v.addListener(rt::VideoService::kFailed, key, life().bind([this](rt::Event&) { onFailLoadVideo(); }));
  v.show();
}

void Scene::onFailLoadVideo() {
  const rt::ListenerKey key(this, "video");
  video().removeListener(rt::VideoService::kCompleted, key);
  video().removeListener(rt::VideoService::kFailed, key);
  enableGame();
  resumeAfterHint();
}

// The game is not reopened here: it stays closed until the arrow's time is up.
void Scene::onAdCompletedVideo() {
  const rt::ListenerKey key(this, "video");
  video().removeListener(rt::VideoService::kCompleted, key);
  video().removeListener(rt::VideoService::kFailed, key);
  showHint();
}

void Scene::showHint() {
  disableGame();
  if (auto b = rootChild(rootnames::kHintButton)) b->setVisible(false);
  // Polling restarts while the arrow still shows, so the button may come back early. A press is
  // then refused, as showVideoHint wants an open gate.
  startHintPolling();
  const HintGoal goal = hintGoal();
  // A goal without a room x leaves the view where it is. The arrow is a clip of the room, so it
  // moves along with the view.
  if (auto r = room(); r && goal.roomX) r->setX(*goal.roomX);
  setArrows(goal.leftArrow, goal.rightArrow);
  placeArrow(goal.arrow);
  if (auto arrow = roomClip("mcSageata")) {
    arrow->setVisible(true);
    arrow->play();
  }
  timpHint = later(kArrowMs, [this] { htTHint(); });
  if (goal.then) {
    // Copied by value, because goal is gone when the timer fires.
    const HintSpot second = *goal.then;
    secondPlace_ = later(kSecondPlaceMs, [this, second] { placeArrow(second); });
  }
}

void Scene::placeArrow(const HintSpot& spot) {
  auto arrow = roomClip("mcSageata");
  if (!arrow) return;
  arrow->setPosition(spot.x, spot.y);
  // A spot without a rotation keeps the one the arrow already has.
  if (spot.rotation) arrow->setRotation(*spot.rotation);
}

void Scene::htTHint() {
  timpHint.reset();
  parkArrow();
  enableGame();
  resumeAfterHint();
}

// Leaves _firstHint alone, so a pointer not yet shown can still come after the polling is started
// again.
void Scene::hintShutdown() {
  life().stopFrame("hintPoll");
  if (_timpAparitie) _timpAparitie->stop();
  if (auto p = rootChild(rootnames::kHintPointer)) {
    p->setVisible(false);
    p->gotoAndStop(1);
  }
  if (auto b = rootChild(rootnames::kHintButton)) b->setVisible(false);
}

}  // namespace scene
