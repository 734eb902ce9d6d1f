// One run of the school module for the school tests: the episode run booting the school module
// and playing the scripts kept next to the tests (tests/school/*.txt).
#pragma once
#include "specialized/Niv3/Episode.h"
#include "tests/support/episode_fixture.h"

namespace school_test {

class SchoolRun : public test_support::EpisodeRun {
 protected:
  SchoolRun() : EpisodeRun("school", school::kModuleName, "school") {}
};

}  // namespace school_test
