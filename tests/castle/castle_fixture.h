// One run of the castle module for the castle tests: the episode run booting the castle module
// and playing the scripts kept next to the tests (tests/castle/*.txt).
#pragma once
#include "specialized/Niv1/Episode.h"
#include "tests/support/episode_fixture.h"

namespace castle_test {

class CastleRun : public test_support::EpisodeRun {
 protected:
  CastleRun() : EpisodeRun("castle", castle::kModuleName, "castle") {}
};

}  // namespace castle_test
