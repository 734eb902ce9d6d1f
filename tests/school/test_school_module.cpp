// The school module as it is packaged: every root frame holds the instances the episode's code
// looks for, the eleven pictures are there, and the module boots to its scene map.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "runtime/picture.h"
#include "tests/school/school_fixture.h"

namespace school_test {
namespace {

class SchoolModule : public SchoolRun {};

struct FrameRow {
  int frame;
  std::vector<std::string> instances;  // paths under the root
};

// What each root frame must hold; the runner's board stands on frame 13, which no scene enters.
const std::vector<FrameRow> kFrames = {
    {1, {"scena_1.lacat", "scena_2.lacat", "scena_3.lacat", "main.mc", "txtPT", "cursor"}},
    {2, {"cadruB.mc", "cadru1.mc", "sc_1.p11.mc"}},
    {5, {"sc_1.p11.mc", "sc_1.mcZorelle1.gura", "sc_1.mcZorelle.dorbo.gura", "sc_1.mcZorelle2.gura", "banner_1.el_9",
         "sc_1.el_6", "sc_1.el_8",
         "txtPT1", "st", "dr", "locElemM"}},
    {6, {"matchMc.b_0", "matchMc.bt_exit", "banner_1.el_0", "txtPT1"}},
    {7, {"gameMc.cos.hitMc", "gameMc.bt_exit", "banner_1", "txtPT1"}},
    {8, {"sc_2.p12.mc", "sc_2.mcZorelle.gura", "sc_2.mcZorelle.dorbo.gura", "banner_2.el_0", "txtPT1"}},
    {10, {"filmMc", "pawnMc.p_5", "banner_2", "txtPT1"}},
    {11, {"sc_3.p13.mc", "sc_3.tobogan", "sc_3.masa", "sc_3.piscina", "sc_3.tinta", "sc_3.usa", "sc_3.el_3",
          "sc_3.mcZorelle.dorbo.gura", "sc_3.mcZorelle2.gura", "banner_3.el_3", "txtPT"}},
    {12, {"shootMc.tinta.t_3.mc", "shootMc.tinta.mc_2.mc", "shootMc.bullet1", "shootMc.sageata.mc", "shootMc.target",
          "shootMc.hit_8", "shootMc.mcZorelle.gura", "banner_3", "txtPT"}},
    {13, {"runMc"}},
    {14, {"hideMc.gr_4", "hideMc.bt_exit", "hideMc.mcZorelle.gura", "banner_3"}},
    {15, {"shapeMc.forme", "shapeMc.mcZorelle.gura", "banner_3"}},
};

TEST_F(SchoolModule, EveryRootFrameHoldsWhatTheEpisodeLooksFor) {
  ASSERT_TRUE(boot());
  // The map comes once the pictures are in.
  ASSERT_TRUE(run("until downloads-idle 5000\nticks 2"));
  auto root = h->clip("root");
  ASSERT_TRUE(root);
  // Set SCHOOL_SHOTS to a folder to look at every frame.
  const char* shots = std::getenv("SCHOOL_SHOTS");
  for (const auto& row : kFrames) {
    root->gotoAndStop(row.frame);
    ASSERT_TRUE(run("ticks 1"));
    for (const auto& path : row.instances) EXPECT_TRUE(clip(path) || h->node("root." + path)) << row.frame << ": " << path;
    if (shots) {
      EXPECT_TRUE(run("screenshot " + std::string(shots) + "/frame" + std::to_string(row.frame) + ".png"));
      // A room's three views.
      const std::string room = row.frame == 5 ? "sc_1" : row.frame == 8 ? "sc_2" : row.frame == 11 ? "sc_3" : "";
      if (auto r = room.empty() ? nullptr : clip(room)) {
        for (double x : {1200.0, 400.0, -400.0}) {
          r->setX(x);
          EXPECT_TRUE(run("ticks 1\nscreenshot " + std::string(shots) + "/" + room + "_" + std::to_string(static_cast<int>(x)) + ".png"));
        }
      }
    }
  }
}

TEST_F(SchoolModule, TheElevenPicturesArePackaged) {
  for (int n = 1; n <= 11; ++n) {
    auto p = std::filesystem::path(ZORELLE_SOURCE_DIR) / "assets"  / school::kModuleName / "pngS" / ("img" + std::to_string(n) + ".png");
    EXPECT_TRUE(std::filesystem::exists(p)) << p;
  }
}

}  // namespace
}  // namespace school_test
