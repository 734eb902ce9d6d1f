// The random helpers: rounding to the nearest integer over a range, and the shuffle that swaps
// each entry, from the last down, with one picked from the whole list.
#include <gtest/gtest.h>

#include "runtime/random.h"

using rt::Random;

TEST(RandomTest, RoundInEndsComeHalfAsOften) {
  struct Case {
    double u;
    int expect;
  } cases[] = {{0.0, 1}, {0.24, 1}, {0.25, 2}, {0.74, 2}, {0.75, 3}, {0.999, 3}};
  for (auto& c : cases) {
    Random r;
    r.script({c.u});
    EXPECT_EQ(r.roundIn(1, 3), c.expect) << c.u;
  }
}

TEST(RandomTest, ShuffleSwapsFromTheEndWithAnyEntry) {
  Random r;
  // n = 4: i = 3 swaps with floor(u*4) for u = 0.0 -> 0; i = 2 with 3; i = 1 with 1; i = 0 with 2.
  r.script({0.0, 0.8, 0.3, 0.6});
  std::vector<int> v{10, 11, 12, 13};
  r.shuffle(v);
  // [13,11,12,10] -> swap(2,3) [13,11,10,12] -> swap(1,1) -> swap(0,2) [10,11,13,12]
  EXPECT_EQ(v, (std::vector<int>{10, 11, 13, 12}));
}

TEST(RandomTest, SameSeedSameSequence) {
  Random a(42), b(42), c(43);
  std::vector<double> sa, sb, sc;
  for (int i = 0; i < 5; ++i) sa.push_back(a.uniform()), sb.push_back(b.uniform()), sc.push_back(c.uniform());
  EXPECT_EQ(sa, sb);
  EXPECT_NE(sa, sc);
  for (double u : sa) {
    EXPECT_GE(u, 0.0);
    EXPECT_LT(u, 1.0);
  }
}
