#include "shell/Main.h"

#include "reusables/VarClass.h"
#include "runtime/library.h"
#include "runtime/runtime.h"
#include "runtime/sound.h"
#include "runtime/trace.h"

namespace shell {

using toolkit::VarClass;

Main::Main(const rt::ClipRef& root) : Main(root, Modules{}) {}

Main::Main(const rt::ClipRef& root, Modules modules) : root_(root), modules_(std::move(modules)) {
  auto& stage = rt::R().stage();
  // 1. The start step, now or once the root is on the stage.
  rt::whenOnStage(*root, rt::ListenerKey(this, "stage"), [this] { startStep(); });
  // 2. Foreground and background.
  stage.addListener(rt::ev::kDeactivate, rt::ListenerKey(this, "app"),
                    [this](rt::Event&) { deactivate(); });
  stage.addListener(rt::ev::kActivate, rt::ListenerKey(this, "app"),
                    [this](rt::Event&) { activate(); });
  // 3. The device stays awake while the game runs.
  rt::R().platform().setKeepAwake(true);
  // 4. Keys, at application level.
  stage.addListener(rt::ev::kKeyDown, rt::ListenerKey(this, "keys"),
                    [this](rt::Event& e) { onKey(e); });
  // 5. The stage itself is always landscape, full screen, 800 x 480 stretched to fit, aligned
  //    top left, without a focus rectangle; the multi-touch mode stays the single pointer.
}

Main::~Main() {
  if (rt::Runtime::exists()) rt::R().stage().removeListenersOf(this);
  if (exitHolder_) exitHolder_->removeListenersOf(this);
  if (hub_) hub_->removeListenersOf(this);
}

// A loader named `name` whose module's content, once it arrives, is named `contentName`, and
// whose failure goes to `failed`.
rt::ModuleLoaderRef Main::makeLoader(const std::string& name, const std::string& contentName,
                                     std::function<void(const std::string&)> failed) {
  auto loader = std::make_shared<rt::ModuleLoader>();
  loader->setName(name);
  std::weak_ptr<rt::ModuleLoader> weak = loader;
  loader->addListener(rt::ev::kComplete, rt::ListenerKey(this, name), [weak, contentName](rt::Event&) {
    auto l = weak.lock();
    if (auto c = l ? l->content() : nullptr) c->setName(contentName);
  });
  loader->addListener(rt::ev::kIoError, rt::ListenerKey(this, name),
                      [failed = std::move(failed)](rt::Event& e) { failed(e.text); });
  return loader;
}

void Main::startStep() {
  if (started_) return;
  started_ = true;
  auto root = root_.lock();

  // 1. The hub: its content shows in the root as soon as it arrives.
  hub_ = makeLoader("hub", "main", [this](const std::string& why) { onHubFailed(why); });
  if (root) root->addChild(hub_);
  hub_->load(modules_.hub);

  // 2. The exit dialog, loaded into a holder that stays off the display.
  exitHolder_ = makeLoader("exitHolder", "dialog", [this](const std::string& why) { onExitFailed(why); });
  exitHolder_->load(modules_.exitDialog);

  // 3. The application id (the game state's first touch opens the store).
  VarClass::_appID = rt::R().options().appId;
  VarClass::touch();
}

void Main::deactivate() {
  rt::R().platform().setKeepAwake(false);
  rt::R().sound().setMixVolume(0);
  rt::R().sound().setMixPan(0);
  rt::R().platform().setQuality("medium");
}

void Main::activate() {
  rt::R().platform().setKeepAwake(true);
  rt::R().sound().setMixVolume(1);
  rt::R().sound().setMixPan(0);
  rt::R().platform().setQuality("high");
}

void Main::onKey(rt::Event& e) {
  if (e.keyCode != rt::KEY_BACK) return;
  if (hubFailed_ || exitFailed_) {
    // Nothing to play or nothing to ask with: the key keeps its default and leaves.
    rt::trace(std::string("Main: the back key leaves the game (the ") +
              (hubFailed_ ? "hub" : "exit dialog") + " module did not load)");
    return;
  }
  // Otherwise the back key never leaves the application by itself.
  e.preventDefault();
  if (_exitBol || !exitHolder_) return;
  auto root = root_.lock();
  if (!root) return;
  _exitBol = true;
  deactivate();
  root->addChild(exitHolder_);  // on top of everything the root shows
  exitHolder_->addListener("DA", rt::ListenerKey(this, "answer"), [this](rt::Event&) { onDA(); });
  exitHolder_->addListener("NU", rt::ListenerKey(this, "answer"), [this](rt::Event&) { onNU(); });
}

void Main::onHubFailed(const std::string& reason) {
  hubFailed_ = true;
  rt::trace("Main: the hub module " + modules_.hub + " failed to load: " + reason);
  // This runs in the root module's scope: the message is in its library.
  auto lib = rt::Library::current();
  rt::ClipRef note = lib ? lib->create("startFailed") : nullptr;
  auto root = root_.lock();
  if (!note || !root) {
    rt::trace("Main: no start failure message to show");
    return;
  }
  note->setName("startFailed");
  root->addChildAt(note, root->getChildIndex(hub_.get()) + 1);  // in the hub's place
}

void Main::onExitFailed(const std::string& reason) {
  exitFailed_ = true;
  rt::trace("Main: the exit dialog module " + modules_.exitDialog + " failed to load: " + reason);
  // A back key that came before the failure is answered now as one after it would be.
  if (_exitBol) {
    rt::trace("Main: the back key leaves the game (the exit dialog module did not load)");
    rt::R().requestExit();
  }
}

void Main::onNU() {
  if (!_exitBol) return;
  if (auto p = exitHolder_->parent()) p->removeChild(exitHolder_.get());
  _exitBol = false;
  activate();
}

void Main::onDA() {
  if (!_exitBol) return;
  rt::R().requestExit();
}

namespace {
const bool kRegistered = rt::registerModuleClass<Main>("root");
}  // namespace

}  // namespace shell
