// One run of the school module for the school tests: the episode run booting the school module
// and playing the scripts kept next to the tests (tests/school/*.txt).
#pragma once
#include <string>

#include "reusables/VarClass.h"
#include "specialized/Niv3/Episode.h"
#include "tests/support/episode_fixture.h"

namespace school_test {

class SchoolRun : public test_support::EpisodeRun {
 protected:
  SchoolRun() : EpisodeRun("school", school::kModuleName, "school") {}

  // The playground as a hide game left by its exit brings it back: the slide used, the pool
  // and the table won, the three items for the target in the bar; one tick after the entry.
  scene::ControllerRef enterPlaygroundWithThreeItems() {
    toolkit::VarClass::_firstBolS3 = false;
    toolkit::VarClass::_arrValueOb = {2, 2, 2, 1, 1};
    toolkit::VarClass::_arrValueElem = {false, false, false, true};
    toolkit::VarClass::_arrValueAlphaElem = {1, 1, 1, 0};
    toolkit::VarClass::_arrValueBol = {false};
    toolkit::VarClass::_nrElem = 3;
    toolkit::VarClass::_gameInd = 4;
    auto c = scene::Controller::enter(school::episode(), h->clip("root"), school::kScene3);
    for (int k = 0; k < 3; ++k) clip("banner_3.el_" + std::to_string(k))->setAlpha(1);
    EXPECT_TRUE(run("ticks 1"));
    return c;
  }
};

}  // namespace school_test
