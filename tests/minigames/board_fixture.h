// A fresh run with one board host module booted as the root module: the host screen is on
// the stage, the game state at its start values. Tests either play through the host screen
// or put the root on the board frame and construct the game themselves, as a scene would.
#pragma once
#include <gtest/gtest.h>

#include <functional>
#include <initializer_list>
#include <string>
#include <vector>

#include "reusables/VarClass.h"
#include "runtime/clip.h"
#include "runtime/harness.h"
#include "runtime/input.h"
#include "runtime/random.h"
#include "runtime/sound.h"
#include "tests/toolkit/fresh_run.h"
#include "tests/support/recording_audio.h"

namespace minigames_test {

class BoardTest : public test_support::FreshRun {
 protected:
  explicit BoardTest(const std::string& module) : FreshRun("board") {
    rec = &test_support::recorder(R.sound());
    rt::Result r = h.boot(module);
    EXPECT_TRUE(r) << r.error;
  }

  rt::ClipRef root() const { return h.clip("root"); }
  // The root on the board frame with a fresh board (through the host screen's frame, as a
  // retry does), no game started.
  rt::ClipRef onBoard(int frame = 2) {
    auto r = root();
    r->gotoAndStop(1);
    r->gotoAndStop(frame);
    return r;
  }
  // The root on the board frame, fresh, with the game's difficulty at `level`.
  rt::ClipRef onBoardAt(int level, int frame = 2) {
    toolkit::VarClass::_nivDif = level;
    return onBoard(frame);
  }
  // Sounds of these classes last so many ms.
  void lengths(std::initializer_list<std::pair<const char*, double>> classes) {
    for (const auto& [cls, ms] : classes) R.sound().overrideLength(cls, ms);
  }
  static rt::SoundRef sound(const char* cls) { return rt::Sound::fromLibrary(cls); }

  template <class T = rt::Clip>
  std::shared_ptr<T> at(const std::string& path) const {
    return std::dynamic_pointer_cast<T>(h.node(path));
  }
  rt::ClipRef clip(const std::string& path) const { return h.clip(path); }
  int frame(const std::string& path) const { return h.frame(path).value_or(-1); }

  // Listeners of `type` on the node at `path`.
  size_t listeners(const std::string& path, const std::string& type) const {
    auto n = h.node(path);
    return n ? n->listenerCount(type) : 0;
  }
  // Plays of a sound class so far.
  size_t plays(const std::string& cls) const { return rec->playsOf(cls).size(); }

  mutable rt::Harness h;
  test_support::RecordingAudioBackend* rec = nullptr;
};

// Counts calls of a callback.
struct Calls {
  int n = 0;
  std::function<void()> fn() {
    return [this] { ++n; };
  }
};

}  // namespace minigames_test
