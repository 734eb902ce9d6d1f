// One run of the gold mine module for the gold mine tests: the episode run booting the gold mine
// module and playing the scripts kept in tests/goldmine/scripts/.
#pragma once
#include "specialized/Niv2/Episode.h"
#include "tests/support/episode_fixture.h"

namespace gold_test {

// Scenes 1 and 2 done, scene 3 open: the map arms its three buttons without a padlock.
inline void presetSceneThreeOpen(rt::Store& s) {
  s.set("l1_1", 2);
  s.set("l2_1", 2);
  s.set("l3_1", 1);
  s.set("l4_1", 0);
  for (const char* f : {"f1_1", "f2_1", "f3_1"}) s.set(f, false);
  s.set("f4_1", true);
}

class GoldRun : public test_support::EpisodeRun {
 protected:
  GoldRun() : EpisodeRun("gold", goldmine::kModuleName, "goldmine/scripts") {}
};

}  // namespace gold_test
