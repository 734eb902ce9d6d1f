// The shared board files and root pieces as an episode takes them: one library with every
// board, the scene pieces and the board sounds, next to sounds of the episode's own.
#include <gtest/gtest.h>

#include <string>

#include "runtime/clip.h"
#include "runtime/library.h"
#include "runtime/runtime.h"
#include "runtime/sound.h"
#include "runtime/trace.h"
#include "tests/support/run_options.h"

namespace {

const std::string kAssets = std::string(ZORELLE_SOURCE_DIR) + "/assets";
// An episode folder with sound files of its own; the library's text is the test's.
const std::string kEpisode = kAssets + "/Princess Zorelle Castle Escape";

const char* const kBoardFiles =
    R"("../minigames/pawn.json", "../minigames/hanoi.json", "../minigames/shapes.json",
       "../minigames/catch_gold.json", "../minigames/catch_school.json", "../minigames/hide.json",
       "../minigames/runner.json", "../minigames/jigsaw_gold.json", "../scene/pieces.json")";

class BoardContent : public ::testing::Test {
 protected:
  BoardContent() { rt::setTraceEcho(false); }

  std::shared_ptr<rt::Library> load(const std::string& text, std::string* err) {
    return rt::Library::fromJson("episode", kEpisode, "library.json", text, err);
  }

  rt::Runtime R{test_support::runtimeOptions()};
};

TEST_F(BoardContent, AnEpisodeKeepsItsOwnSoundsAndTakesTheBoardOnesFromTheBoards) {
  // The episode's own sounds in library.json before the shared file, and one more in a file of
  // its own folder read after it: both orders end with the episode's sound.
  const std::string text = std::string(R"({"main": "Root", "include": [)") + kBoardFiles +
                           R"(, "../minigames/sounds.json", "sounds.json"],
      "sounds": {"beep_click": "sounds/c1.ogg"},
      "symbols": {"Root": {}}})";
  std::string err;
  auto lib = load(text, &err);
  ASSERT_TRUE(lib) << err;
  for (const char* own : {"magic", "soundG", "bad_sound", "soundC", "beep_click"}) {
    SCOPED_TRACE(own);
    auto s = lib->sound(own);
    ASSERT_TRUE(s);
    EXPECT_EQ(s->file.rfind(kEpisode + "/sounds/", 0), 0u) << s->file;
  }
  for (const char* board : {"warning", "jn1", "jn10", "j8_2", "run_pass", "run_hit"}) {
    SCOPED_TRACE(board);
    auto s = lib->sound(board);
    ASSERT_TRUE(s);
    EXPECT_NE(s->file.find("/minigames/sounds/"), std::string::npos) << s->file;
  }
  // Without sounds of its own the episode hears the boards' ones.
  auto plain = load(std::string(R"({"main": "Root", "include": [)") + kBoardFiles +
                        R"(, "../minigames/sounds.json"], "symbols": {"Root": {}}})",
                    &err);
  ASSERT_TRUE(plain) << err;
  EXPECT_NE(plain->sound("magic")->file.find("/minigames/sounds/"), std::string::npos);
}

TEST_F(BoardContent, TheJigsawPiecesStandOnTheRootFrameUnderTheirOwnNames) {
  const std::string text = std::string(R"({"main": "Root", "include": [)") + kBoardFiles +
                           R"(, "../minigames/sounds.json"],
      "symbols": {"Root": {"frames": 12, "scripts": {"1": "stop"}, "layers": [
        {"name": "room", "spans": [{"name": "room", "empty": true, "frames": [1, 9]}]},
        {"layersOf": "JigsawRootPieces", "frames": 10},
        {"name": "score", "spans": [{"name": "txtPT", "frames": [7, 12],
          "text": {"box": [716, 438, 78, 30], "text": "0"}}]}
      ]}}})";
  std::string err;
  auto lib = load(text, &err);
  ASSERT_TRUE(lib) << err;
  auto root = lib->create("Root");
  ASSERT_TRUE(root);
  const char* const pieces[] = {"mine", "baraTimer", "txt_T", "containerMc", "stars"};
  for (int frame : {1, 9, 10, 11}) {
    root->gotoAndStop(frame);
    for (const char* name : pieces)
      EXPECT_EQ(root->getChildByName(name) != nullptr, frame == 10) << name << " on frame " << frame;
  }
  root->gotoAndStop(10);
  EXPECT_TRUE(root->find("baraTimer.masca"));
  // Bottom to top: the backdrop under the gauge, the board and the sparkles; the root's own
  // score above them all.
  auto depth = [&](const char* n) { return root->getChildIndex(root->getChildByName(n).get()); };
  EXPECT_LT(depth("mine"), depth("baraTimer"));
  EXPECT_LT(depth("baraTimer"), depth("containerMc"));
  EXPECT_LT(depth("containerMc"), depth("stars"));
  EXPECT_LT(depth("stars"), depth("txtPT"));
  EXPECT_EQ(root->getChildByName("containerMc")->x(), 125);
  EXPECT_EQ(root->getChildByName("containerMc")->y(), 40);
}

}  // namespace
