// The packaged picture preload: pictures come one after another, each into a new holder that
// the game state keeps; a picture that fails is tried again at once a bounded number of times
// and then skipped with a trace line, so the episode still starts; a preloaded picture can be
// moved into any container.
#include <gtest/gtest.h>

#include <cairo.h>

#include <filesystem>
#include <fstream>

#include "reusables/VarClass.h"
#include "runtime/library.h"
#include "runtime/picture.h"
#include "specialized/Niv1/scene/PicturePreload.h"
#include "tests/support/png_bytes.h"
#include "tests/toolkit/fresh_run.h"

namespace {

using toolkit::VarClass;

// A w x h picture of the test's one colour.
std::string pngBytes(int w, int h) { return test_support::pngBytes(w, h, CAIRO_FORMAT_ARGB32, 0xFF7A5C4A); }

// A package of four pictures, picture n 10 n px wide, with holder classes pic1..pic4.
class PreloadTest : public test_support::FreshRun {
 protected:
  PreloadTest() : FreshRun("preload"), folder(dir + "/pack") {
    std::filesystem::create_directories(folder + "/pics");
    for (int n = 1; n <= 4; ++n) write(n);
    std::string err;
    lib = rt::Library::fromJson("pack", folder, "library.json",
                                R"({"main": "Root", "pictureHolders": ["pic1", "pic2", "pic3", "pic4"],
                                    "symbols": {"Root": {}}})",
                                &err);
    EXPECT_TRUE(lib) << err;
    R.rootScope()->setLibrary(lib);
  }

  void write(int n) { std::ofstream(folder + "/pics/pic" + std::to_string(n) + ".png", std::ios::binary) << pngBytes(10 * n, 4); }
  void remove(int n) { std::filesystem::remove(folder + "/pics/pic" + std::to_string(n) + ".png"); }

  scene::PreloadValues values() const { return {"pics/pic", 4, "pic", 3}; }
  // The width of what picture n's holder shows (0: nothing).
  double shown(int n) const {
    auto& h = VarClass::_arrMC.at(static_cast<size_t>(n - 1));
    return h ? h->width() : -1;
  }
  int failures() const {
    int n = 0;
    for (auto& l : rt::traceLines()) n += l.find("[picture] load failed") != std::string::npos;
    return n;
  }

  std::string folder;
  std::shared_ptr<rt::Library> lib;
};

TEST_F(PreloadTest, LoadsEveryPictureInOrderIntoItsOwnHolder) {
  int done = 0;
  std::vector<int> loadedAt;  // _incarcate after each tick
  scene::preloadPictures(values(), [&] { ++done; });
  EXPECT_EQ(VarClass::_arrImg, (std::vector<std::string>{"pic1", "pic2", "pic3", "pic4"}));
  ASSERT_EQ(VarClass::_arrMC.size(), 4u);
  EXPECT_EQ(VarClass::_incarcate, 0);
  for (int t = 0; t < 6; ++t) {
    R.run(1);
    loadedAt.push_back(VarClass::_incarcate);
    // Never a later picture before an earlier one.
    for (int n = 1; n <= 4; ++n) {
      if (shown(n) <= 0) continue;
      for (int m = 1; m < n; ++m) EXPECT_GT(shown(m), 0) << m << " before " << n;
    }
  }
  EXPECT_EQ(loadedAt, (std::vector<int>{1, 2, 3, 4, 4, 4}));
  EXPECT_EQ(done, 1);
  for (int n = 1; n <= 4; ++n) EXPECT_EQ(shown(n), 10 * n) << n;
}

TEST_F(PreloadTest, AMissingPictureIsTriedThreeTimesThenSkipped) {
  remove(3);
  int done = 0;
  scene::preloadPictures(values(), [&] { ++done; });
  R.run(20);
  EXPECT_EQ(done, 1);
  EXPECT_EQ(failures(), 3);
  EXPECT_TRUE(rt::traceContains("[preload] pics/pic3.png could not be loaded after 3 tries: skipped"));
  EXPECT_EQ(VarClass::_incarcate, 3);
  EXPECT_EQ(shown(3), 0);   // an empty holder stands in for it
  EXPECT_EQ(shown(4), 40);  // and the preload went on
}

TEST_F(PreloadTest, APictureThatFailsOnceLoadsOnTheNextTry) {
  remove(2);
  int done = 0;
  scene::preloadPictures(values(), [&] { ++done; });
  while (failures() == 0 && R.tickCount() < 50) R.run(1);
  ASSERT_EQ(failures(), 1);
  write(2);
  R.run(10);
  EXPECT_EQ(failures(), 1);
  EXPECT_EQ(done, 1);
  EXPECT_EQ(VarClass::_incarcate, 4);
  EXPECT_EQ(shown(2), 20);
}

TEST_F(PreloadTest, APreloadedPictureMovesIntoTheContainerItIsPutIn) {
  scene::preloadPictures(values(), [] {});
  R.run(6);
  auto a = std::make_shared<rt::Clip>(), b = std::make_shared<rt::Clip>();
  ASSERT_TRUE(scene::putPicture(2, a));
  EXPECT_EQ(a->numChildren(), 1);
  ASSERT_TRUE(scene::putPicture(2, b));
  EXPECT_EQ(a->numChildren(), 0);
  EXPECT_EQ(b->numChildren(), 1);
  EXPECT_EQ(b->width(), 20);
  EXPECT_FALSE(scene::putPicture(0, a));
  EXPECT_FALSE(scene::putPicture(5, a));
  EXPECT_FALSE(scene::putPicture(1, nullptr));
}

}  // namespace
