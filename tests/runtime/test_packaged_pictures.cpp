// Packaged pictures are the game's own files: they may be as wide as a room three views wide
// and more (up to 4096 px on a side), while a downloaded picture keeps its tighter limit.
#include <gtest/gtest.h>

#include <cairo.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "runtime/clip.h"
#include "runtime/download.h"
#include "runtime/picture.h"
#include "runtime/runtime.h"
#include "runtime/trace.h"
#include "tests/support/fake_network.h"
#include "tests/support/png_bytes.h"

namespace {

using namespace rt;
using test_support::FakeNetwork;
using test_support::FakeOutcome;

// A w x h picture of the test's one colour.
std::string pngBytes(int w, int h) { return test_support::pngBytes(w, h, CAIRO_FORMAT_ARGB32, 0xFFF5C442); }

struct PackagedPictures : ::testing::Test {
  PackagedPictures() {
    setTraceEcho(false);
    Network::setScripted(fake);
    std::filesystem::create_directories(dir + "/png");
    for (auto [name, w, h] : {std::tuple{"room", 2400, 480}, {"edge", 4096, 16}, {"wide", 4097, 16}, {"tall", 16, 4097}})
      std::ofstream(dir + "/png/" + name + ".png", std::ios::binary) << pngBytes(w, h);
  }
  ~PackagedPictures() override {
    Network::setScripted(nullptr);
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
  }
  static RuntimeOptions options(const std::string& d) {
    RuntimeOptions o;
    o.assetsDir = d;
    o.promoServer = "http://promo.test/";
    return o;
  }
  // What a loader showed and said after its load had time to arrive.
  std::pair<std::string, double> load(const std::string& address) {
    auto ldr = PictureLoader::make();
    std::string said;
    ldr->addListener(ev::kComplete, this, [&](Event&) { said = "complete"; });
    ldr->addListener(ev::kIoError, this, [&](Event&) { said = "ioError"; });
    ldr->load(address);
    R.run(10);
    return {said, ldr->content() ? ldr->width() : 0};
  }

  std::string dir = [] {
    std::string t = "/tmp/zorelle-pictures-XXXXXX";
    return std::string(mkdtemp(t.data()));
  }();
  Runtime R{options(dir)};
  std::shared_ptr<FakeNetwork> fake = std::make_shared<FakeNetwork>();
};

TEST_F(PackagedPictures, AreTakenUpTo4096PxOnASide) {
  struct Case {
    const char* file;
    const char* said;
    double width;
  };
  for (const Case& c : {Case{"png/room.png", "complete", 2400}, Case{"png/edge.png", "complete", 4096},
                        Case{"png/wide.png", "ioError", 0}, Case{"png/tall.png", "ioError", 0}}) {
    SCOPED_TRACE(c.file);
    auto [said, width] = load(Download::packaged(c.file));
    EXPECT_EQ(said, c.said);
    EXPECT_EQ(width, c.width);
    EXPECT_EQ(bool(picture::loadPackaged(c.file)), c.width > 0);
  }
}

TEST_F(PackagedPictures, ADownloadedPictureKeepsItsOwnLimit) {
  fake->set("big.png", FakeOutcome::ok(pngBytes(2400, 480)));
  fake->set("small.png", FakeOutcome::ok(pngBytes(2048, 8)));
  EXPECT_EQ(load("big.png").first, "ioError");
  EXPECT_EQ(load("small.png").first, "complete");
}

// In the window a picture is decoded on a worker while the game goes on: it arrives at the
// first tick after it is decoded, never inside a tick's wait for it, and a load cancelled
// meanwhile never arrives.
struct RealTimePlatform : Platform {
  bool realTime() const override { return true; }
};

TEST_F(PackagedPictures, InTheWindowAPictureIsDecodedOnAWorker) {
  R.setPlatform(std::make_unique<RealTimePlatform>());
  struct Case {
    const char* file;
    const char* said;
    double width;
  };
  for (const Case& c : {Case{"png/room.png", "complete", 2400}, Case{"png/wide.png", "ioError", 0}}) {
    SCOPED_TRACE(c.file);
    auto ldr = PictureLoader::make();
    std::string said;
    ldr->addListener(ev::kComplete, this, [&](Event&) { said = "complete"; });
    ldr->addListener(ev::kIoError, this, [&](Event&) { said = "ioError"; });
    ldr->load(Download::packaged(c.file));
    bool decoded = false;
    for (int tick = 0; tick < 10 && said.empty(); ++tick) {
      if (ldr->decoding()) {
        decoded = true;
        ldr->finishDecoding();
        EXPECT_TRUE(said.empty()) << "never inside the wait";
        EXPECT_TRUE(ldr->pending());
      }
      R.step();
    }
    EXPECT_TRUE(decoded);
    EXPECT_EQ(said, c.said);
    EXPECT_EQ(ldr->content() ? ldr->width() : 0, c.width);
    EXPECT_FALSE(ldr->pending());
  }
  auto dropped = PictureLoader::make();
  int heard = 0;
  dropped->addListener(ev::kComplete, this, [&](Event&) { ++heard; });
  dropped->addListener(ev::kIoError, this, [&](Event&) { ++heard; });
  dropped->load(Download::packaged("png/room.png"));
  for (int tick = 0; tick < 10 && !dropped->decoding(); ++tick) R.step();
  ASSERT_TRUE(dropped->decoding());
  dropped->cancel();
  EXPECT_FALSE(dropped->pending());
  R.run(10);
  EXPECT_EQ(heard, 0);
  EXPECT_EQ(dropped->content(), nullptr);
}

}  // namespace
