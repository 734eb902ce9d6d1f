// The rooms' packaged pictures are drawn at the room's own size, 2400 x 480 pixels, and stand
// in their rooms pixel for pixel: none is stretched, and each covers its room from end to end.
#include <ostream>

#include "specialized/Niv3/BabyZorelle_sc1.h"
#include "tests/school/school_fixture.h"

namespace school_test {
namespace {

using toolkit::VarClass;

class SchoolPictures : public SchoolRun {};

struct Room {
  int scene;           // entered from the map, the scenes before it done
  const char* room;
  const char* holder;  // where the picture goes
  int picture;         // 1-based, as the preload numbers them
};

void PrintTo(const Room& r, std::ostream* os) { *os << r.room; }

class SchoolRoomPictures : public SchoolRun, public ::testing::WithParamInterface<Room> {};

TEST_P(SchoolRoomPictures, AreDrawnAtTheRoomsSizeAndShownUnscaled) {
  const Room& r = GetParam();
  for (int k = 1; k <= 3; ++k) store().set("l" + std::to_string(k) + "_2", k < r.scene ? 2 : k == r.scene ? 1 : 0);
  ASSERT_TRUE(boot());
  ASSERT_TRUE(run("until visible root.cursor 5000\nuntil downloads-idle 5000\nuntil frame root.scena_" +
                  std::to_string(r.scene) + " 2 3000\ntap root.scena_" + std::to_string(r.scene) + "\nticks 2"));
  auto pic = VarClass::_arrMC[static_cast<size_t>(r.picture - 1)];
  ASSERT_TRUE(pic);
  const rt::Rect own = pic->getBounds(pic.get());
  EXPECT_EQ(own.w, 2400);
  EXPECT_EQ(own.h, 480);
  auto room = clip(r.room);
  ASSERT_TRUE(room);
  ASSERT_EQ(clip(r.holder)->numChildren(), 1u);
  EXPECT_EQ(clip(r.holder)->children().front(), pic);
  const rt::Rect inRoom = pic->getBounds(room.get());
  EXPECT_EQ(inRoom.x, -1200);
  EXPECT_EQ(inRoom.w, 2400);
  EXPECT_EQ(inRoom.h, 480);
  EXPECT_EQ(pic->getBounds(&R.stage()).y, 0);  // from the top of the stage to its foot
}

INSTANTIATE_TEST_SUITE_P(Rooms, SchoolRoomPictures,
                         ::testing::Values(Room{1, "sc_1", "sc_1.p11.mc", 8}, Room{2, "sc_2", "sc_2.p12.mc", 9},
                                           Room{3, "sc_3", "sc_3.p13.mc", 10}),
                         [](const auto& info) { return std::string(info.param.room); });

TEST_F(SchoolPictures, TheComicStripIsThreePanelsOfTheStagesSize) {
  ASSERT_TRUE(boot());
  ASSERT_TRUE(run("until visible root.cursor 5000\nuntil frame root.scena_1 2 3000\ntap root.scena_1\nticks 2"));
  auto pic = VarClass::_arrMC[4];
  ASSERT_TRUE(pic);
  const rt::Rect own = pic->getBounds(pic.get());
  EXPECT_EQ(own.w, 2400);
  EXPECT_EQ(own.h, 480);
  const rt::Rect onStage = pic->getBounds(&R.stage());
  EXPECT_EQ(onStage.w, 2400);
  EXPECT_EQ(onStage.h, 480);
}

}  // namespace
}  // namespace school_test
