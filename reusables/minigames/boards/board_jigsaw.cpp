// The timed jigsaw's board host: `zorelle --module board_jigsaw`.
//
// The root is laid out as the gold mine's: frame 10 is the jigsaw (`containerMc`, `baraTimer`
// with `masca`, `stars`, `txt_T`), frames 8 and 9 are what a time-out passes through, and
// `txtPT` stands on frames 8 to 10, so the board the root comes back to after a time-out
// carries the score the attempt wrote. A time-out shows its card over that board; a solve
// shows the gold card after the win sound.
#include <memory>

#include "reusables/VarClass.h"
#include "reusables/minigames/boards/BoardHost.h"
#include "reusables/minigames/puzzleAs.h"
#include "runtime/input.h"
#include "runtime/runtime.h"
#include "runtime/sound.h"

namespace minigames {
namespace {

constexpr int kJigsawFrame = 10;

class JigsawHost : public BoardHost {
 public:
  explicit JigsawHost(const rt::ClipRef& root)
      : BoardHost(root, {}, kJigsawFrame) {}  // its words are the HostTexts of its library

 protected:
  void startGame() override {
    // A scene starts the jigsaw on a click, after the release. The host's buttons act on the
    // press, so the board waits for the release: landing on a piece lying on its own cell,
    // it would put that piece into its socket.
    if (!rt::R().input().pointerDown()) {
      begin();
      return;
    }
    std::weak_ptr<int> alive = life();
    rt::R().stage().addListener(rt::ev::kPointerUp, rt::ListenerKey(this, "start"), [this, alive](rt::Event&) {
      if (!alive.lock()) return;
      rt::R().stage().removeListener(rt::ev::kPointerUp, rt::ListenerKey(this, "start"));
      begin();
    });
  }

  void stopGame() override {
    rt::R().stage().removeListener(rt::ev::kPointerUp, rt::ListenerKey(this, "start"));
    if (game_) game_->leave();
  }

 private:
  void begin() {
    auto r = root();
    if (!r) return;
    auto score = r->child<rt::TextField>("txtPT");
    // As the scene does when it sets up: the score text shows the running score.
    if (score) score->setText(std::to_string(toolkit::VarClass::_level.number("punctaj")));
    game_ = std::make_unique<puzzleAs>(
        puzzle::ClipClass::byName("peisaj_1"), puzzle::ClipClass::byName("chenar_preview"), r,
        r->child<rt::Container>("containerMc"), r->getChildByName("baraTimer"), r->find("baraTimer.masca"),
        r->getChildByName("stars"), r->child<rt::TextField>("txt_T"), score, rt::Sound::fromLibrary("warning"),
        rt::Sound::fromLibrary("bad_sound"), rt::Sound::fromLibrary("magic"), reportOn(Outcome::Won),
        std::shared_ptr<void>(life().lock()), reportOn(Outcome::Retry));
  }

  std::unique_ptr<puzzleAs> game_;
};

const bool kRegistered = registerBoardHost<JigsawHost>("board_jigsaw");

}  // namespace
}  // namespace minigames
