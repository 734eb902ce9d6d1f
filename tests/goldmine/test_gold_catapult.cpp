// The catapult's throw on the authored catapult room: the flight the pull gives, one step a
// tick, tested against the pulley's bucket after every step as the scene does, for a table of
// pulls: the one the room is laid out for hits, others fall short or fly over.
#include <gtest/gtest.h>

#include "runtime/library.h"
#include "runtime/tween.h"
#include "specialized/Niv2/BabyZorelle_sc2.h"
#include "tests/goldmine/gold_fixture.h"

namespace {

class GoldCatapult : public gold_test::GoldRun {};

TEST_F(GoldCatapult, ThePullGivesTheFlightsValues) {
  struct Row {
    double dx, dy, vx, ax, vy;
  };
  for (Row r : {Row{-10, 0, 720, 1000, -160}, Row{-50, 10, 1000, 1200, -210}, Row{-100, 0, 1350, 1450, -160}}) {
    auto m = goldmine::throwMotion(r.dx, r.dy);
    EXPECT_EQ(m.x.v, r.vx) << r.dx;
    EXPECT_EQ(m.x.a, r.ax) << r.dx;
    EXPECT_EQ(m.x.f, 0.04);
    EXPECT_EQ(m.y.v, r.vy) << r.dx;
    EXPECT_EQ(m.y.a, 4000);
    EXPECT_EQ(m.y.f, 0.07);
  }
}

TEST_F(GoldCatapult, TheCalibratedPullHitsTheBucketOnTheAuthoredArt) {
  std::string error;
  auto lib = rt::Library::load(goldmine::kModuleName, R.assetsDir(), &error);
  ASSERT_TRUE(lib) << error;
  R.rootScope()->setLibrary(lib);
  struct Row {
    double dx, dy;
    bool hits;
  };
  // (-40, 150): the pull the room is laid out for; a little off still hits. Short, flat pulls
  // fall short of the bucket; a long, high one flies over it.
  for (Row row : {Row{-40, 150, true}, Row{-30, 140, true}, Row{-50, 160, true}, Row{-40, 120, true},
                  Row{-10, 0, false}, Row{-40, 0, false}, Row{-20, 60, false}, Row{-69, 200, false}}) {
    SCOPED_TRACE(std::to_string(row.dx) + ", " + std::to_string(row.dy));
    auto room = lib->create("GoldCatapultRoom");
    ASSERT_TRUE(room);
    R.stage().addChild(room);
    auto ball = room->findAs<rt::Clip>("catapulta.cata.ballMc");
    auto bucket = room->findAs<rt::Clip>("scripete.hitMc");
    ASSERT_TRUE(ball && bucket);
    ball->setX(-40);
    ball->setY(-160);
    ball->setVisible(true);
    bool hit = false;
    rt::TweenRef flight;
    flight = rt::tween::physics(ball, 1.0, goldmine::throwMotion(row.dx, row.dy), [&] {
      if (ball->hitTestObject(*bucket)) {
        hit = true;
        flight->stop();
      }
    });
    R.run(70);
    EXPECT_EQ(hit, row.hits);
    R.stage().removeChild(room);
  }
}

}  // namespace
