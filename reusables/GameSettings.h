// The game's identity and settings, as the runtime is to be started with them: the
// executable and every test of the game start their runtime from these options.
#pragma once
#include "runtime/runtime.h"

namespace toolkit {

rt::RuntimeOptions gameOptions();

}  // namespace toolkit
