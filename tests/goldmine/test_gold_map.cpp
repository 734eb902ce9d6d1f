// The gold mine's scene map on its own keys: a store that holds the first key of a family but
// not the others keeps the gap, and a missing scene key reads as locked.
#include <gtest/gtest.h>

#include "tests/goldmine/gold_fixture.h"

namespace {

using gold_test::GoldRun;

class GoldMap : public GoldRun {};

TEST_F(GoldMap, AMissingSceneKeyReadsAsLocked) {
  // l1_1 and the flags are there (no padlock to play), l2_1 and l3_1 are not.
  store().set("l1_1", 2);
  for (const char* f : {"f1_1", "f2_1", "f3_1", "f4_1"}) store().set(f, false);
  ASSERT_TRUE(boot());
  ASSERT_TRUE(run("wait 500"));
  EXPECT_FALSE(store().has("l2_1"));  // the family is not written again
  EXPECT_FALSE(store().has("l3_1"));
  EXPECT_EQ(clip("scena_1")->currentFrame(), 3);
  for (const char* b : {"scena_2", "scena_3"}) {
    SCOPED_TRACE(b);
    EXPECT_EQ(clip(b)->currentFrame(), 1);
    EXPECT_FALSE(clip(b)->hasListener(rt::ev::kPointerDown));
  }
  EXPECT_TRUE(clip("scena_1")->hasListener(rt::ev::kPointerDown));
}

}  // namespace
