// The gold mine's root timeline: which instance stands on which frames, that an instance is
// one object while the root moves inside its span (so a scene's reference never goes stale
// when the root goes to a mini-game's frame and back), and that every sound the episode
// plays is in its library.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "runtime/library.h"
#include "runtime/module.h"
#include "tests/goldmine/gold_fixture.h"

namespace {

using gold_test::GoldRun;

struct Span {
  const char* name;
  int first, last;
};

// Every root instance the episode's code finds by name, with the frames it stands on.
const std::vector<Span> kSpans = {
    {"scena_1", 1, 1},  {"scena_2", 1, 1},   {"scena_3", 1, 1},     {"main", 1, 1},
    {"cadru1", 2, 2},   {"cadru2", 2, 3},    {"cadru3", 3, 4},      {"gura", 3, 3},
    {"sc_1", 2, 6},     {"banner_1", 5, 6},  {"txtPT1", 5, 6},      {"sc_1a", 6, 6},
    {"sc_2", 7, 10},    {"banner_2", 7, 10}, {"sc_2a", 8, 9},       {"movie", 9, 9},
    {"containerMc", 10, 10}, {"baraTimer", 10, 10}, {"stars", 10, 10}, {"txt_T", 10, 10},
    {"sc_3", 11, 12},   {"troll", 11, 12},   {"semnI", 11, 12},     {"bt_back", 11, 12},
    {"el_0", 11, 12},   {"el_4", 11, 12},    {"el_8", 11, 12},      {"gameMc", 12, 12},
    {"st", 5, 12},      {"dr", 5, 12},       {"txtPT", 7, 12},
    {"tabelaScor", 1, 12}, {"btn_next", 1, 12}, {"fer_wait", 1, 12}, {"btHint", 1, 12},
    {"mcSageataHint", 1, 12}, {"locElemM", 1, 12}, {"txtPunctaj", 1, 12}, {"placa_but", 1, 12},
    {"cursor", 1, 12},
};

class GoldRoot : public GoldRun {};

TEST_F(GoldRoot, EveryInstanceStandsOnItsFramesAsOneObject) {
  ASSERT_TRUE(boot());
  auto r = root();
  ASSERT_TRUE(r);
  EXPECT_EQ(r->totalFrames(), 12);
  for (const Span& s : kSpans) {
    SCOPED_TRACE(s.name);
    rt::NodeRef first;
    // txtPT stands on the map too, as an instance of its own (checked below).
    const int from = std::string(s.name) == "txtPT" ? 2 : 1;
    for (int f = from; f <= 12; ++f) {
      r->gotoAndStop(f);
      auto c = r->getChildByName(s.name);
      const bool inside = f >= s.first && f <= s.last;
      EXPECT_EQ(bool(c), inside) << "frame " << f;
      if (!inside || !c) continue;
      if (!first) first = c;
      EXPECT_EQ(c, first) << "rebuilt on frame " << f;
    }
  }
  r->gotoAndStop(1);
  auto mapTotal = r->getChildByName("txtPT");
  EXPECT_TRUE(mapTotal);
  r->gotoAndStop(7);
  EXPECT_NE(r->getChildByName("txtPT"), mapTotal);
}

TEST_F(GoldRoot, LeavingASpanAndComingBackBuildsItAfresh) {
  ASSERT_TRUE(boot());
  auto r = root();
  r->gotoAndStop(11);
  auto troll = r->getChildByName("troll");
  ASSERT_TRUE(troll);
  troll->setX(-500);
  r->gotoAndStop(12);
  EXPECT_EQ(r->getChildByName("troll"), troll);
  EXPECT_EQ(troll->x(), -500);
  r->gotoAndStop(1);
  r->gotoAndStop(11);
  auto again = r->getChildByName("troll");
  ASSERT_TRUE(again);
  EXPECT_NE(again, troll);
  EXPECT_EQ(again->x(), 1300);
}

TEST_F(GoldRoot, TheLibraryHasEverySoundAndPictureHolderTheEpisodeUses) {
  std::string error;
  auto lib = rt::Library::load(goldmine::kModuleName, R.assetsDir(), &error);
  ASSERT_TRUE(lib) << error;
  std::vector<std::string> sounds = {"soundC", "soundG", "bad_sound", "aparitie_in", "aparitie_out",
                                     "lacat", "magic", "warning", "t1", "t2", "t3", "t4", "g1", "g3"};
  for (int i = 1; i <= 19; ++i) sounds.push_back("j" + std::to_string(i) + "_1");
  for (int i = 1; i <= 7; ++i) sounds.push_back("k" + std::to_string(i) + "_1");
  for (int i = 11; i <= 14; ++i) sounds.push_back("c" + std::to_string(i));
  for (int i = 1; i <= 5; ++i) sounds.push_back("ck" + std::to_string(i));
  for (int i = 1; i <= 10; ++i) sounds.push_back("jn" + std::to_string(i));
  ASSERT_EQ(sounds.size(), 59u);
  for (auto& s : sounds) EXPECT_TRUE(lib->sounds.count(s)) << s;
  for (int n = 1; n <= 10; ++n) EXPECT_TRUE(lib->has("img" + std::to_string(n))) << n;
  for (const char* c : {"popVideo", "peisaj_1", "chenar_preview"}) EXPECT_TRUE(lib->has(c)) << c;
}

}  // namespace
