// Runtime options for tests of the runtime itself: the source tree's assets folder (its fonts
// among them) and its font as the default, so text is drawn the same in every test; nothing
// else of the game.
#pragma once
#include "runtime/runtime.h"

namespace test_support {

inline rt::RuntimeOptions runtimeOptions() {
  rt::RuntimeOptions o;
  o.assetsDir = ZORELLE_SOURCE_DIR "/assets";
  o.defaultFont = "Comic Neue";
  return o;
}

}  // namespace test_support
