// The shared glow filters, built once for the whole run and kept in VarClass::GLOWS.
#pragma once
#include "runtime/display.h"

namespace toolkit {

struct Glows {
  // Yellow outer glow on a press button under the pointer.
  rt::Filter glowsSelect = rt::Filter::glow(0xFFFF00, 1, 20, 20, 2, 1);
  // Red outer glow: the warning on the timed jigsaw's clock in its last seconds.
  rt::Filter glowsGresit = rt::Filter::glow(0xFF0000, 1, 20, 20, 3, 1);
};

}  // namespace toolkit
