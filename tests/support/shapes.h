// Small filled shapes for tests that need something to hit or to draw.
#pragma once
#include <cstdint>
#include <memory>

#include "runtime/display.h"

namespace test_support {

inline std::shared_ptr<rt::Shape> filledRect(double x, double y, double w, double h, uint32_t rgb = 0x333333,
                                             double alpha = 1) {
  auto s = std::make_shared<rt::Shape>();
  s->graphics().beginFill(rgb, alpha);
  s->graphics().drawRect(x, y, w, h);
  s->graphics().endFill();
  return s;
}

}  // namespace test_support
