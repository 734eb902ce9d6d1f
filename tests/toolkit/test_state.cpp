// The game state's store "level": the key families written where missing, only the first key
// of a family tested, unreadable values treated as missing, and missing keys read as 0.
#include <gtest/gtest.h>

#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "reusables/VarClass.h"
#include "tests/toolkit/toolkit_fixture.h"

using namespace toolkit;

using toolkit_test::ToolkitTest;

namespace {

using Fill = std::function<void(rt::Store&)>;

class KeyTableTest : public ToolkitTest {};

// A fresh device: the hub start (its families, the running score and the episode keys) and
// the first title visit (the castle's families) leave exactly the documented record.
TEST_F(KeyTableTest, FirstRunWritesTheHubAndCastleDefaultsOnly) {
  EXPECT_TRUE(VarClass::defaultsWhereMissing("level1"));
  EXPECT_TRUE(VarClass::defaultsWhereMissing("arrPunctaj"));
  VarClass::_level.set("punctaj", 0);
  VarClass::_level.set("level2", 1);
  VarClass::_level.set("level3", 1);
  EXPECT_TRUE(VarClass::defaultsWhereMissing("l1"));
  EXPECT_TRUE(VarClass::defaultsWhereMissing("f1"));

  auto& s = store();
  for (const char* k : {"level1", "level2", "level3", "l1"}) EXPECT_EQ(s.getInt(k), 1) << k;
  for (const char* k : {"l2", "l3", "punctaj"}) EXPECT_EQ(s.getInt(k), 0) << k;
  for (const char* k : {"f1", "f2", "f3"}) EXPECT_EQ(s.getBool(k), true) << k;
  EXPECT_EQ(s.getNumberList("arrPunctaj"), std::vector<double>(10, 0));
  EXPECT_EQ(s.data().size(), 11u) << s.data().dump();  // no gold mine or school keys yet
}

TEST_F(KeyTableTest, EpisodeBootsWriteTheirFourKeyFamilies) {
  struct Case {
    const char* scenes;
    const char* locks;
    const char* suffix;
  };
  for (const Case& c : {Case{"l1_1", "f1_1", "_1"}, Case{"l1_2", "f1_2", "_2"}}) {
    SCOPED_TRACE(c.scenes);
    EXPECT_TRUE(VarClass::defaultsWhereMissing(c.scenes));
    EXPECT_TRUE(VarClass::defaultsWhereMissing(c.locks));
    const std::string sfx = c.suffix;
    EXPECT_EQ(store().getInt("l1" + sfx), 1);
    for (const char* n : {"l2", "l3", "l4"}) EXPECT_EQ(store().getInt(n + sfx), 0) << n;
    for (const char* n : {"f1", "f2", "f3", "f4"}) EXPECT_EQ(store().getBool(n + sfx), true) << n;
    // Second boot: the family is there and stays as it is.
    store().set("l1" + sfx, 2);
    EXPECT_FALSE(VarClass::defaultsWhereMissing(c.scenes));
    EXPECT_EQ(store().getInt("l1" + sfx), 2);
  }
}

// Only the first key of a family is tested; an unreadable first key counts as missing and
// the whole family is written again.
TEST(KeyFamilies, RuleOnAPartialStore) {
  rt::setTraceEcho(false);
  struct Case {
    const char* what;
    Fill fill;
    const char* family;
    bool writes;
    Fill check;
  };
  const Case cases[] = {
      {"l1 present, l2 missing: l2 stays missing",
       [](rt::Store& s) { s.set("l1", 2); }, "l1", false,
       [](rt::Store& s) {
         EXPECT_EQ(s.getInt("l1"), 2);
         EXPECT_FALSE(s.has("l2"));
         EXPECT_FALSE(s.has("l3"));
       }},
      {"l1 missing, later keys present: all three rewritten",
       [](rt::Store& s) { s.set("l2", 2), s.set("l3", 1); }, "l1", true,
       [](rt::Store& s) {
         EXPECT_EQ(s.getInt("l1"), 1);
         EXPECT_EQ(s.getInt("l2"), 0);
         EXPECT_EQ(s.getInt("l3"), 0);
       }},
      {"l1 stored as text counts as missing",
       [](rt::Store& s) { s.set("l1", std::string("open")), s.set("l2", 2); }, "l1", true,
       [](rt::Store& s) {
         EXPECT_EQ(s.getInt("l1"), 1);
         EXPECT_EQ(s.getInt("l2"), 0);
       }},
      {"l1 stored with a fraction counts as missing",
       [](rt::Store& s) { s.set("l1", 1.5); }, "l1", true,
       [](rt::Store& s) { EXPECT_EQ(s.getInt("l1"), 1); }},
      {"f1 stored as a number counts as missing",
       [](rt::Store& s) { s.set("f1", 1), s.set("f2", false); }, "f1", true,
       [](rt::Store& s) {
         for (const char* k : {"f1", "f2", "f3"}) EXPECT_EQ(s.getBool(k), true) << k;
       }},
      {"f1 false is kept",
       [](rt::Store& s) { s.set("f1", false); }, "f1", false,
       [](rt::Store& s) {
         EXPECT_EQ(s.getBool("f1"), false);
         EXPECT_FALSE(s.has("f2"));
       }},
      {"level1 present: level2 left at 0",
       [](rt::Store& s) { s.set("level1", 1), s.set("level2", 0); }, "level1", false,
       [](rt::Store& s) { EXPECT_EQ(s.getInt("level2"), 0); }},
      {"level1 missing: level1 and level2 written, level3 not",
       [](rt::Store& s) { s.set("level2", 0); }, "level1", true,
       [](rt::Store& s) {
         EXPECT_EQ(s.getInt("level1"), 1);
         EXPECT_EQ(s.getInt("level2"), 1);
         EXPECT_FALSE(s.has("level3"));
       }},
      {"last totals of the wrong length count as missing",
       [](rt::Store& s) { s.set("arrPunctaj", std::vector<double>(9, 5)); }, "arrPunctaj", true,
       [](rt::Store& s) { EXPECT_EQ(s.getNumberList("arrPunctaj"), std::vector<double>(10, 0)); }},
      {"ten last totals are kept",
       [](rt::Store& s) { s.set("arrPunctaj", std::vector<double>(10, 7)); }, "arrPunctaj", false,
       [](rt::Store& s) { EXPECT_EQ(s.getNumberList("arrPunctaj"), std::vector<double>(10, 7)); }},
      {"the gold mine family leaves the castle alone",
       [](rt::Store& s) { s.set("l1", 2); }, "l1_1", true,
       [](rt::Store& s) {
         EXPECT_EQ(s.getInt("l1"), 2);
         EXPECT_EQ(s.getInt("l4_1"), 0);
       }},
      {"a key that starts no family writes nothing",
       [](rt::Store&) {}, "l2", false,
       [](rt::Store& s) { EXPECT_TRUE(s.data().empty()) << s.data().dump(); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string dir = toolkit_test::makeTempDir();
    {
      rt::Runtime R(toolkit_test::optionsFor(dir));
      rt::Store& s = R.stores().open("level");
      c.fill(s);
      EXPECT_EQ(VarClass::defaultsWhereMissing(c.family), c.writes);
      c.check(s);
    }
    std::filesystem::remove_all(dir);
  }
}

// Scene maps and buttons use keys as numbers ("key + 1") and flags: a missing or unreadable
// value must give 0 or false, never an error.
TEST_F(KeyTableTest, MissingOrUnreadableKeysReadAsZeroAndFalse) {
  store().set("l1", 2);
  store().set("l2", std::string("two"));
  store().set("f1", 3);
  store().set("punctaj", 12.5);
  EXPECT_EQ(VarClass::_level.number("l1"), 2);
  EXPECT_EQ(VarClass::_level.number("l2"), 0);
  EXPECT_EQ(VarClass::_level.number("l3"), 0);
  EXPECT_EQ(VarClass::_level.number("punctaj"), 0);
  EXPECT_FALSE(VarClass::_level.flag("f1"));
  EXPECT_FALSE(VarClass::_level.flag("f2"));
  EXPECT_FALSE(VarClass::_level.getInt("l2").has_value());
  // Testing a key for missing agrees with reading it.
  EXPECT_TRUE(VarClass::_level.has("l1"));
  EXPECT_FALSE(VarClass::_level.has("l2"));
  EXPECT_FALSE(VarClass::_level.has("f1"));
  EXPECT_FALSE(VarClass::_level.has("punctaj"));
  EXPECT_FALSE(VarClass::_level.has("l3"));
}

// "Key + 1", the frame a scene or episode button shows, for every value a store may hold.
TEST_F(KeyTableTest, TheFrameForAKeyIsItsNumberPlusOneWithoutOverflow) {
  constexpr int kMax = std::numeric_limits<int>::max(), kMin = std::numeric_limits<int>::min();
  struct Case {
    const char* key;
    std::function<void(rt::Store&, const char*)> put;
    int frame;
  };
  const Case cases[] = {
      {"missing", [](rt::Store&, const char*) {}, 1},
      {"zero", [](rt::Store& s, const char* k) { s.set(k, 0); }, 1},
      {"two", [](rt::Store& s, const char* k) { s.set(k, 2); }, 3},
      {"below the top", [](rt::Store& s, const char* k) { s.set(k, kMax - 1); }, kMax},
      {"the top", [](rt::Store& s, const char* k) { s.set(k, kMax); }, kMax},
      {"negative", [](rt::Store& s, const char* k) { s.set(k, -5); }, -4},
      {"the bottom", [](rt::Store& s, const char* k) { s.set(k, kMin); }, kMin + 1},
      {"a fraction", [](rt::Store& s, const char* k) { s.set(k, 1.5); }, 1},  // no number: 0
      {"a flag", [](rt::Store& s, const char* k) { s.set(k, true); }, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.key);
    c.put(store(), c.key);
    EXPECT_EQ(VarClass::_level.frameFor(c.key), c.frame);
  }
}

}  // namespace
