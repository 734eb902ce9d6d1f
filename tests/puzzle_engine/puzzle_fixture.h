// A jigsaw board on a fresh runtime: a 400 x 400 picture whose every pixel's colour says
// where it is, a 145 x 146 preview frame, and an empty container on the stage at (125, 40),
// where every piece dropped on its own cell's centre snaps home for 2, 3 and 4 pieces a side.
// Pointer helpers drive the board through the real hit test.
#pragma once
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "reusables/puzzle_engine/Puzzle2DEngine.h"
#include "runtime/clip.h"
#include "runtime/input.h"
#include "runtime/library.h"
#include "runtime/random.h"
#include "runtime/runtime.h"
#include "runtime/surface.h"
#include "runtime/trace.h"
#include "tests/support/run_options.h"

namespace puzzle_test {

// The colour of the test picture at (x, y): red and green hold the low bits, blue the high.
inline uint32_t pictureColour(int x, int y) {
  return 0xFF000000u | static_cast<uint32_t>(x & 0xFF) << 16 | static_cast<uint32_t>(y & 0xFF) << 8 |
         static_cast<uint32_t>((x >> 8) << 4 | (y >> 8));
}

// Where the board's container stands on the stage.
inline constexpr double kBoardX = 125, kBoardY = 40;

// Values for the random source that choose each tab shape.
inline constexpr double kCircle = 0.1, kSquare = 0.5, kDiamond = 0.9;

// A folder of its own for the test's picture, gone afterwards.
struct PictureFolder {
  std::string path;
  PictureFolder() {
    std::string tmpl = (std::filesystem::temp_directory_path() / "zorelle-puzzle-XXXXXX").string();
    path = mkdtemp(tmpl.data()) ? tmpl : std::filesystem::temp_directory_path().string();
  }
  ~PictureFolder() {
    std::error_code ec;
    std::filesystem::remove_all(path, ec);
  }
};

class PuzzleTest : public ::testing::Test {
 protected:
  PuzzleTest() : R(test_support::runtimeOptions()) {
    rt::setTraceEcho(false);
    rt::clearTrace();
    const std::string& dir = folder.path;
    rt::Surface pic(400, 400, false, 0);
    for (int y = 0; y < 400; ++y)
      for (int x = 0; x < 400; ++x) pic.setPixel(x, y, pictureColour(x, y));
    EXPECT_TRUE(pic.writePng(dir + "/picture.png"));
    const std::string json = R"({
      "main": "board",
      "symbols": {
        "board": {},
        "picture": {"children": [{"art": "picture.png"}]},
        "frame": {"children": [{"shape": [{"fill": "#2B2140"}, {"rect": [0, 0, 145, 146]}, "endFill"]}]}
      }})";
    std::string err;
    lib = rt::Library::fromJson("puzzle", dir, "library.json", json, &err);
    EXPECT_TRUE(lib) << err;
    R.rootScope()->setLibrary(lib);
    container = std::make_shared<rt::Clip>();
    container->setPosition(kBoardX, kBoardY);
    R.stage().addChild(container);
  }

  // A complete record for an n by n board in the container.
  puzzle::PuzzleInitializer settings(double n) {
    puzzle::PuzzleInitializer s;
    s.imageMCClass = puzzle::ClipClass(lib, "picture");
    s.gridSize = n;
    s.containerMC = container;
    s.creatorObject = creator;
    s.previewContainer = puzzle::ClipClass(lib, "frame");
    s.previewPosition = rt::Point{430, 0};
    return s;
  }

  // An n by n board with the given tab shape, play on.
  std::shared_ptr<puzzle::Puzzle2DEngine> board(int n, double shape = kSquare) {
    R.random().script({shape});
    auto e = puzzle::Puzzle2DEngine::create(settings(n));
    e->enableGamePlay();
    return e;
  }

  // Runs the spread to its end.
  void spreadAll() { ticks(60); }
  void ticks(int n) { R.run(n); }

  // Stage point of a spot of the pieces layer.
  static rt::Point onStage(double x, double y) { return {kBoardX + x, kBoardY + y}; }
  static rt::Point onStage(const rt::DisplayObject& piece) { return onStage(piece.x(), piece.y()); }
  // Stage point of the centre of cell (i, j).
  static rt::Point cellCentre(const puzzle::Puzzle2DEngine& e, int i, int j) {
    const double T = e.taleSize;
    return onStage((i - 1) * T + T / 2, (j - 1) * T + T / 2);
  }

  void press(rt::Point p) {
    R.input().press(p.x, p.y);
    R.step();
  }
  void release(rt::Point p) {
    R.input().release(p.x, p.y);
    R.step();
  }
  void move(rt::Point p) {
    R.input().moveTo(p.x, p.y);
    R.step();
  }
  // Presses on the piece's centre, moves in a few steps to `to` and releases there.
  void drop(const rt::DisplayObject& piece, rt::Point to) {
    rt::Point from = onStage(piece);
    press(from);
    for (int k = 1; k <= 4; ++k) move({from.x + (to.x - from.x) * k / 4, from.y + (to.y - from.y) * k / 4});
    release(to);
  }

  // Records the engine's events in order.
  std::vector<std::string> events;
  void record(puzzle::Puzzle2DEngine& e) {
    for (const std::string* type : {&puzzle::Puzzle2DEngine::PAUSE_ACTIVITY, &puzzle::Puzzle2DEngine::RESUME_ACTIVITY,
                                    &puzzle::Puzzle2DEngine::PIECE_SNAP_TO_SOCKET,
                                    &puzzle::Puzzle2DEngine::PUZZLE_SOLVED}) {
      e.addListener(*type, rt::ListenerKey(&events, *type), [this](rt::Event& ev) { events.push_back(ev.type); });
    }
  }

  // The picture surface of a piece.
  static std::shared_ptr<rt::Surface> pictureOf(const rt::Clip& piece) {
    auto holder = piece.findAs<rt::Container>("taleImage.bitmap");
    if (!holder || holder->numChildren() == 0) return nullptr;
    auto bmp = std::dynamic_pointer_cast<rt::Bitmap>(holder->getChildAt(0));
    return bmp ? bmp->surface() : nullptr;
  }
  static std::shared_ptr<rt::Surface> imageOf(const rt::Clip& socket) {
    auto bmp = std::dynamic_pointer_cast<rt::Bitmap>(socket.getChildAt(0));
    return bmp ? bmp->surface() : nullptr;
  }

  PictureFolder folder;
  rt::Runtime R;
  std::shared_ptr<rt::Library> lib;
  rt::ClipRef container;
  std::shared_ptr<int> creator = std::make_shared<int>(0);
};

}  // namespace puzzle_test
