// One run of the gold mine module for the gold mine tests: the episode run booting the gold mine
// module and playing the scripts kept in tests/goldmine/scripts/.
#pragma once
#include "specialized/Niv2/Episode.h"
#include "tests/support/episode_fixture.h"

namespace gold_test {

class GoldRun : public test_support::EpisodeRun {
 protected:
  GoldRun() : EpisodeRun("gold", goldmine::kModuleName, "goldmine/scripts") {}
};

}  // namespace gold_test
