// What the renderer tests share: small shapes and clips, pixel readers, and a fixture with a
// runtime, a renderer and a frame.
#pragma once
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "runtime/clip.h"
#include "runtime/render.h"
#include "runtime/runtime.h"
#include "runtime/surface.h"
#include "runtime/trace.h"
#include "tests/support/run_options.h"
#include "tests/support/shapes.h"

namespace render_test {

using namespace rt;

inline const std::string kFixtures = std::string(ZORELLE_TEST_DIR) + "/fixtures/render";

inline std::shared_ptr<Shape> rect(double x, double y, double w, double h, uint32_t rgb, double alpha = 1) {
  return test_support::filledRect(x, y, w, h, rgb, alpha);
}

inline std::shared_ptr<Clip> clipAt(double x, double y) {
  auto c = std::make_shared<Clip>();
  c->setPosition(x, y);
  return c;
}

inline int red(uint32_t p) { return (p >> 16) & 0xFF; }
inline int green(uint32_t p) { return (p >> 8) & 0xFF; }
inline int blue(uint32_t p) { return p & 0xFF; }
inline int alphaOf(uint32_t p) { return p >> 24; }
inline bool isWhite(uint32_t p) { return (p & 0xFFFFFF) == 0xFFFFFF; }
// Darkness: how far from white (0 = white).
inline int ink(uint32_t p) { return 765 - red(p) - green(p) - blue(p); }

struct RenderTest : ::testing::Test {
  RenderTest() { setTraceEcho(false); }
  Runtime R{test_support::runtimeOptions()};
  Renderer ren;
  Surface frame{800, 480, false, 0xFFFFFFFF};

  Stage& stage() { return R.stage(); }
  void draw() { ren.render(R.stage(), frame); }
  uint32_t px(int x, int y) const { return frame.getPixel(x, y) & 0xFFFFFF; }
  // The whole frame drawn from scratch by a renderer of its own.
  std::unique_ptr<Surface> fresh() {
    auto s = std::make_unique<Surface>(800, 480, false, 0xFFFFFFFF);
    Renderer other;
    other.render(R.stage(), *s);
    return s;
  }
  // Number of pixels that differ between the frame and a fresh full drawing.
  int differences() {
    auto f = fresh();
    int n = 0;
    for (int y = 0; y < 480; ++y)
      for (int x = 0; x < 800; ++x) n += frame.getPixel(x, y) != f->getPixel(x, y);
    return n;
  }
};

}  // namespace render_test
