// What every mini-game controller shares.
//
// A game is a small handle (the class a scene constructs, a GameHandle) over a play state
// derived from MiniGame. The play state keeps itself alive from its start until it ends (it has called
// back, or it was closed, or the module that made it was unloaded), so a scene may construct
// a game and keep nothing of it. Everything the play starts (listeners on board clips, timers,
// tweens, frame handlers, sound ends, the tilt listener) is recorded here and holds the play
// only weakly: `end()` takes all of it away at once, and nothing of a finished board runs.
#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "runtime/clip.h"
#include "runtime/events.h"
#include "runtime/random.h"
#include "runtime/scope.h"
#include "runtime/sound.h"
#include "runtime/timer.h"
#include "runtime/tween.h"

namespace minigames {

class MiniGame : public std::enable_shared_from_this<MiniGame> {
 public:
  virtual ~MiniGame();
  MiniGame(const MiniGame&) = delete;
  MiniGame& operator=(const MiniGame&) = delete;

  // The play on the board clip named `board` on `root` (null when the root has none), which
  // calls `onWin` when won, with the sounds of a good move and of a bad one, when it has them.
  MiniGame(const rt::ClipRef& root, const std::string& board, std::function<void()> onWin,
           rt::SoundRef good = nullptr, rt::SoundRef bad = nullptr);

  // True once the game has ended: called back, closed, or its module unloaded.
  bool ended() const { return ended_; }

 protected:
  friend class GameHandle;
  // Sets the board up and starts the play; called once, by the handle.
  virtual void start() = 0;

  const rt::ClipRef& board() const { return board_; }
  // Ends the play and calls on-win.
  void won() { finish(onWin_); }

  // Holds the play alive until end(); ends it when the current scope is cancelled. Call once,
  // from the handle, right after the play state has been made.
  void begin();
  // Stops everything the play started and lets go of it. Safe inside its own callbacks (the
  // caller's reference keeps it alive until the callback returns).
  void end();

  // Ends the play, then calls back (the callback may start a new game at once).
  void finish(const std::function<void()>& callback);
  void finish(const std::function<void(rt::Event&)>& callback, rt::Event& notice);

  // A pointer or board listener on `node`, removed by unlisten() or end().
  void listen(const rt::NodeRef& node, const std::string& type,
              std::function<void(rt::Event&)> fn);
  void unlisten(const rt::NodeRef& node, const std::string& type);
  // The node answers `type` with the hand cursor, until silence() or end().
  void answer(const rt::NodeRef& node, const std::string& type, std::function<void(rt::Event&)> fn);
  void silence(const rt::NodeRef& node, const std::string& type);
  // A one-shot timer; its handle can be cancelled early.
  rt::TimerRef after(double ms, std::function<void()> fn);
  // A property tween whose callbacks run only while the play lives.
  rt::TweenRef tween(const rt::NodeRef& node, double seconds, const rt::TweenProps& props,
                     rt::TweenOptions opts = {});
  // A per-frame handler under `tag`, until stopFrame(tag) or end().
  void everyFrame(const std::string& tag, std::function<void()> fn);
  void stopFrame(const std::string& tag);
  // Plays the sound once at VarClass::_vol; `then` gets its end notice. Null sounds end at once
  // (on the next tick) so that no game waits for ever.
  void playOnce(const rt::SoundRef& sound, std::function<void(rt::Event&)> then = {});
  void playGood(std::function<void(rt::Event&)> then = {}) { playOnce(good_, std::move(then)); }
  void playBad(std::function<void(rt::Event&)> then = {}) { playOnce(bad_, std::move(then)); }
  // The continuations of sounds still playing never run.
  void dropSoundEnds();
  // The latest sideways tilt, in g, until unlistenTilt() or end().
  void listenTilt(std::function<void(double)> fn);
  void unlistenTilt();

  // `fn` bound weakly to the play: it does nothing once the play has ended or gone.
  std::function<void()> guard(std::function<void()> fn);
  std::function<void(rt::Event&)> guard(std::function<void(rt::Event&)> fn);

  // The run's random source.
  static rt::Random& random();
  // The stage point where the pointer is, in `node`'s parent's coordinates.
  static rt::Point pointerIn(const rt::DisplayObject& node);

 private:
  rt::ListenerKey key(const std::string& tag = "") const { return rt::ListenerKey(this, tag); }

  rt::ClipRef board_;
  std::function<void()> onWin_;
  rt::SoundRef good_, bad_;
  bool ended_ = false;
  std::shared_ptr<MiniGame> self_;
  rt::ScopeRef scope_;
  uint64_t cancelHook_ = 0;
  struct Heard {
    std::weak_ptr<rt::DisplayObject> node;
    std::string type;
  };
  std::vector<Heard> heard_;
  std::vector<rt::TimerRef> timers_;
  std::vector<rt::TweenRef> tweens_;
  std::vector<std::string> frames_;
  std::vector<rt::ChannelRef> channels_;
  bool tilt_ = false;
};

// What a scene keeps of a game it has constructed: the handle on its play.
class GameHandle {
 public:
  // Stops the play where it stands, as when the player leaves the board: nothing it started
  // runs any more and no callback comes.
  void leave();

 protected:
  // Starts the play and keeps it.
  void play(std::shared_ptr<MiniGame> p);
  template <class Play>
  Play& as() const {
    return static_cast<Play&>(*play_);
  }

 private:
  std::shared_ptr<MiniGame> play_;
};

// A clip that follows the pointer while being dragged: where it stood and at which depth, so it
// can go back there at the release.
class Lifted {
 public:
  // Remembers the place and depth, raises the node to the top of its parent and lets it follow
  // the pointer with its registration point on it.
  void lift(const rt::NodeRef& n);
  // Stops following and goes back to the remembered depth (the place is kept for the judging).
  void drop();
  // Back to the remembered place.
  void putBack() const;

 private:
  rt::NodeRef node_;
  double x_ = 0, y_ = 0;
  int depth_ = -1;
};

}  // namespace minigames
