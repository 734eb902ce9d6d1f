// The game's identity and settings as the runtime is started with them: the window title, the
// short name of its data folder, the application id, its store "level", its default font, the
// assets folder (ZORELLE_ASSETS, else the source tree's assets/) and the promotion server. The
// executable and every test of the game start their runtime from these options.
#pragma once
#include "runtime/runtime.h"

namespace toolkit {

rt::RuntimeOptions gameOptions();

}  // namespace toolkit
