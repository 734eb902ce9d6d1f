// The picture cache as the window uses it: art never waits for a raster it does not have yet
// when another one can stand in, missing rasters come a few bands a frame, a steady scale gets
// its exact raster, a zoom's target is prepared as the zoom begins; the cache keeps to its
// budget and lets go of what a module that has gone was showing.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

#include "runtime/render_detail.h"
#include "runtime/trace.h"
#include "runtime/tween.h"
#include "tests/runtime/render_fixture.h"
#include "tests/support/png_bytes.h"

using namespace rt;
using namespace render_test;

namespace {

const std::string kWide = kFixtures + "/wide.svg";

// A progressive renderer (as the window's) with its own frame, beside the fixture's plain one.
struct PicturesTest : RenderTest {
  PicturesTest() {
    ren.clearCaches();  // every test starts from an empty picture cache
    live.setProgressive(true);
  }
  Renderer live;
  Surface shown{800, 480, false, 0xFFFFFFFF};
  void frame() { live.render(R.stage(), shown); }
  bool changedLast() const { return !live.damage().empty(); }
  // Pixels of the shown frame that differ clearly (by more than `tolerance` in a channel) from
  // the plain renderer's drawing of the same tree, inside `area`.
  int clearlyDifferent(const Rect& area, int tolerance = 60) {
    auto plain = fresh();
    int n = 0;
    for (int y = static_cast<int>(area.y); y < area.bottom(); ++y)
      for (int x = static_cast<int>(area.x); x < area.right(); ++x) {
        uint32_t a = shown.getPixel(x, y), b = plain->getPixel(x, y);
        for (int shift : {0, 8, 16})
          if (std::abs(int((a >> shift) & 0xFF) - int((b >> shift) & 0xFF)) > tolerance) {
            ++n;
            break;
          }
      }
    return n;
  }
  std::shared_ptr<Clip> wide(double x, double y, double scale) {
    auto c = clipAt(x, y);
    c->addChild(std::make_shared<Art>(kWide, Rect::of(0, 0, 1200, 400)));
    c->setScale(scale);
    stage().addChild(c);
    return c;
  }
};

TEST_F(PicturesTest, ASteadyScaleGetsItsExactRasterAfterThreeFrames) {
  struct Case {
    const char* what;
    double scale, rotation;
    bool upgraded;
  };
  const Case cases[] = {
      {"kept at 0.7", 0.7, 0, true},
      {"kept at 1.3", 1.3, 0, true},
      {"scale 1 is exact already", 1, 0, false},
      {"turned art keeps its bucket", 0.7, 30, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    stage().removeAllChildren();
    live.clearCaches();  // no raster of the art yet: the first frame draws it at once
    auto node = wide(100, 100, c.scale);
    node->setRotation(c.rotation);
    frame();
    std::vector<int> changedAt;
    for (int f = 1; f <= 8; ++f) {
      frame();
      if (changedLast()) changedAt.push_back(f);
    }
    // Nothing in the tree changed; only the upgrade, once, redraws the art: asked for on the
    // third frame after it settled and shown once its bands are drawn.
    if (c.upgraded) {
      ASSERT_EQ(changedAt.size(), 1u);
      EXPECT_GE(changedAt[0], 3);
      EXPECT_LE(changedAt[0], 4);
    } else {
      EXPECT_TRUE(changedAt.empty());
    }
    // Drawn in the same place at the same size as from its bucket raster.
    Rect box = node->getBounds(nullptr);
    EXPECT_LT(clearlyDifferent(box), box.w * box.h / 100);
  }
}

TEST_F(PicturesTest, AMissingRasterComesAFewBandsAFrameWhileAnotherStandsIn) {
  auto node = wide(0, 0, 1);
  frame();  // the raster at scale 1 is drawn at once: there was none of this art
  node->setScale(2);  // a new bucket: 1200 x 400 pixels, several bands
  frame();
  EXPECT_GT(Renderer::picturesBeingDrawn(), 0u);
  // Shown meanwhile from the scale-1 raster: the art is there, enlarged (its sky at the top
  // left, its sun twice as far in).
  EXPECT_EQ(shown.getPixel(20, 20) & 0xFFFFFF, 0x9ED8F5u);
  EXPECT_EQ(shown.getPixel(320, 180) & 0xFFFFFF, 0xF2B33Du);
  int frames = 1;
  while (Renderer::picturesBeingDrawn() > 0 && frames < 50) {
    frame();
    ++frames;
  }
  // 2400 x 800 pixels in bands of 256 Ki pixels, two bands a frame: four frames after the one
  // that found it missing.
  EXPECT_EQ(frames, 5);
  EXPECT_TRUE(changedLast());  // the frame the raster arrived in shows it
  EXPECT_EQ(clearlyDifferent(Rect::of(0, 0, 800, 480), 8), 0);
  // Nothing waits any more; a still screen costs nothing again.
  frame();
  EXPECT_FALSE(changedLast());
}

TEST_F(PicturesTest, AZoomPreparesItsTargetScaleAsItBegins) {
  auto room = wide(0, 0, 1);
  frame();
  tween::to(room, 0.5, {.scale = 2});
  R.step();  // the tween's first step: it begins, and the room starts to grow
  frame();
  // The rasters of scale 2 are under way before the room is anywhere near it.
  EXPECT_GT(Renderer::picturesBeingDrawn(), 0u);
  EXPECT_LT(room->scaleX(), 1.2);
  for (int t = 0; t < 40; ++t) {
    R.step();
    frame();
  }
  EXPECT_EQ(room->scaleX(), 2);
  EXPECT_EQ(Renderer::picturesBeingDrawn(), 0u);
  // At the end it is drawn from the raster of exactly its scale: nothing is left to come.
  for (int f = 0; f < 5; ++f) {
    frame();
    EXPECT_FALSE(changedLast()) << f;
  }
  EXPECT_LT(clearlyDifferent(Rect::of(0, 0, 800, 480)), 800 * 480 / 100);
}

TEST_F(PicturesTest, TheCacheKeepsToItsBudgetAndLetsGoOfWhatIsNoLongerShown) {
  // Three pieces of art of about 12 MB each, shown one after the other.
  std::vector<std::shared_ptr<Clip>> shownOnes;
  for (int i = 0; i < 3; ++i) {
    stage().removeAllChildren();
    auto c = clipAt(0, 0);
    c->addChild(std::make_shared<Art>(kWide, Rect::of(0, 0, 1500 + i, 2048)));
    stage().addChild(c);
    draw();
    shownOnes.push_back(c);
  }
  EXPECT_LE(Renderer::pictureCacheBytes(), size_t(24) << 20);
  EXPECT_GE(Renderer::pictureCacheBytes(), size_t(1502) * 2048 * 4);  // the one on the stage stays
  // Gone from the stage and from everywhere: a module's unload lets go of its pictures.
  stage().removeAllChildren();
  shownOnes.clear();
  draw();
  Renderer::dropUnusedPictures();
  EXPECT_EQ(Renderer::pictureCacheBytes(), 0u);
}

// Room is made before a new raster is drawn, not after: the cache never holds more than its
// budget of rasters nobody holds, not even for the length of one frame.
TEST_F(PicturesTest, ANewRasterMakesRoomBeforeItIsDrawn) {
  using render_detail::ArtCache;
  using render_detail::RasterSpec;
  ArtCache& ac = ArtCache::get();
  const ArtCache::Doc& doc = ac.doc(kWide);
  for (int i = 0; i < 4; ++i) {
    ac.tick();  // a frame each
    // About 12 MB each, let go of at once (no node holds them).
    EXPECT_TRUE(ac.make(RasterSpec::bucket(kWide, Rect::of(0, 0, 1500 + i, 2048), 0, true), doc));
    EXPECT_LE(ac.bytes(), ArtCache::kBudget) << "raster " << i;
    EXPECT_GE(ac.bytes(), size_t(1500) * 2048 * 4) << "the new one is kept";
  }
}

// Every dropped raster goes back to the system, not only the first: each smaller than the
// one freed before it, so an allocator that moves its map threshold up to what it freed would
// put them in the heap, where they stay once freed.
TEST_F(PicturesTest, EveryRasterHasItsOwnMappingSoADroppedOneGoesBack) {
#if !defined(__GLIBC__) || defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "measured on glibc's own allocator";
#else
  using render_detail::ArtCache;
  using render_detail::RasterSpec;
  ArtCache& ac = ArtCache::get();
  // Megabytes each. The allocator fills free heap before it maps anything, so the test needs
  // a heap without a free stretch that large: ctest runs it in a process of its own, where it
  // has none; after other tests in the same process it may have one.
  ac.doc(kWide);
  render_detail::giveBackMemory();
  if (mallinfo2().fordblks >= size_t(800) * 400 * 4)
    GTEST_SKIP() << "earlier tests in this process left " << mallinfo2().fordblks << " bytes of free heap";
  for (int side : {1600, 1200, 800}) {
    const ArtCache::Doc& doc = ac.doc(kWide);  // read again after each clearing
    const size_t mapped = mallinfo2().hblkhd;
    ac.tick();
    ASSERT_TRUE(ac.make(RasterSpec::bucket(kWide, Rect::of(0, 0, side, side / 2), 0, true), doc));
    EXPECT_GE(mallinfo2().hblkhd, mapped + size_t(side) * (side / 2) * 4) << side << " px wide";
    ren.clearCaches();
    EXPECT_LE(mallinfo2().hblkhd, mapped) << side << " px wide, dropped";
  }
#endif
}

TEST_F(PicturesTest, AZoomsEnlargedRastersGoOnceTheZoomHasEnded) {
  auto room = wide(0, 0, 1);
  frame();
  const size_t atScaleOne = Renderer::pictureCacheBytes();
  room->setScale(2);
  for (int f = 0; f < 20; ++f) frame();
  EXPECT_GT(Renderer::pictureCacheBytes(), atScaleOne * 3);  // the zoom's raster is drawn
  room->setScale(1);
  // Kept a little while (the player may zoom straight back in), then let go of.
  for (int f = 0; f < 30; ++f) frame();
  EXPECT_GT(Renderer::pictureCacheBytes(), atScaleOne * 3);
  for (int f = 0; f < 100; ++f) frame();
  EXPECT_EQ(Renderer::pictureCacheBytes(), atScaleOne);
}

TEST_F(PicturesTest, RastersThatShownNodesHoldCountInTheBudget) {
  // Three pieces of art of about 12 MB each, all on the stage at once: all three are alive,
  // so all three are counted, though that is over the budget.
  for (int i = 0; i < 3; ++i) {
    auto c = clipAt(0, 0);
    c->addChild(std::make_shared<Art>(kWide, Rect::of(0, 0, 1500 + i, 2048)));
    stage().addChild(c);
    draw();
  }
  draw();  // a still frame: nothing is drawn again, nothing of what is shown is dropped
  EXPECT_GE(Renderer::pictureCacheBytes(), size_t(3) * 1500 * 2048 * 4);
  // Taken off the stage but kept alive elsewhere (a room that may come back): their nodes
  // let go of the rasters and the cache keeps to its budget again.
  std::vector<NodeRef> kept;
  for (int i = 0; i < 3; ++i) kept.push_back(stage().getChildAt(i));
  stage().removeAllChildren();
  draw();
  EXPECT_LE(Renderer::pictureCacheBytes(), size_t(24) << 20);
  // Back on the stage, drawn as before.
  stage().addChild(kept[0]);
  draw();
  EXPECT_EQ(differences(), 0);
}

TEST_F(PicturesTest, ArtNotDrawnForAWhileIsReadAgainWhenItComesBack) {
  auto shownStill = clipAt(0, 0);
  shownStill->addChild(std::make_shared<Art>(kFixtures + "/cover.svg", Rect::of(0, 0, 100, 100)));
  stage().addChild(shownStill);
  auto room = wide(0, 100, 0.5);
  frame();
  EXPECT_EQ(Renderer::artDocumentsKept(), 2u);
  // The room leaves for good; nothing on the stage changes for a long while.
  stage().removeChild(room.get());
  room.reset();
  for (int f = 0; f < 400; ++f) frame();
  // The room's document is gone; the still art's stays, as its node still shows it.
  EXPECT_EQ(Renderer::artDocumentsKept(), 1u);
  room = wide(0, 100, 0.5);
  for (int f = 0; f < 10; ++f) frame();
  EXPECT_EQ(Renderer::artDocumentsKept(), 2u);
  EXPECT_EQ(clearlyDifferent(Rect::of(0, 0, 800, 480)), 0);
}

// Under the window's budget, new art is drawn a few milliseconds a frame: what is left out
// comes in the next frames and the finished frame is the full drawing.
TEST_F(PicturesTest, NewArtBeyondTheBudgetComesInTheNextFrames) {
  double clock = 0;
  live.setArtClock([&clock] { return clock += 4; });  // reading the file, and every new raster, take 4 ms
  live.setArtBudget(true);
  for (int i = 0; i < 4; ++i) {
    auto c = clipAt(10 + i * 190, 40 + i * 20);
    c->addChild(std::make_shared<Art>(kWide, Rect::of(0, 0, 180 + i, 60)));
    stage().addChild(c);
  }
  std::vector<bool> incomplete;
  for (int f = 0; f < 4; ++f) {
    frame();
    incomplete.push_back(live.incomplete());
  }
  // New work goes on until 6 ms are spent: the file and one raster, then two rasters, then the
  // last one; three frames draw all four.
  EXPECT_EQ(incomplete, (std::vector<bool>{true, true, false, false}));
  EXPECT_EQ(clearlyDifferent(Rect::of(0, 0, 800, 480), 8), 0);
  // Without the budget everything new is drawn at once.
  live.setArtBudget(false);
  auto late = clipAt(100, 300);
  late->addChild(std::make_shared<Art>(kWide, Rect::of(0, 0, 300, 90)));
  auto later = clipAt(450, 300);
  later->addChild(std::make_shared<Art>(kWide, Rect::of(0, 0, 301, 90)));
  auto latest = clipAt(100, 400);
  latest->addChild(std::make_shared<Art>(kWide, Rect::of(0, 0, 302, 70)));
  stage().addChild(late);
  stage().addChild(later);
  stage().addChild(latest);
  frame();
  EXPECT_FALSE(live.incomplete());
  EXPECT_EQ(clearlyDifferent(Rect::of(0, 0, 800, 480), 8), 0);
}

// In the window a picture file not decoded yet is decoded on a worker: its art is left out
// (the render is incomplete) until it has been, then drawn as the plain renderer draws it. A
// render without the budget (the window after its longest wait) takes the picture as it ends;
// a file that cannot be read is said once and its art stays out. SVG documents are read at once.
TEST_F(PicturesTest, APictureNotDecodedYetIsDecodedOnAWorker) {
  using render_detail::ArtCache;
  ArtCache& ac = ArtCache::get();
  std::string dir = "/tmp/zorelle-art-XXXXXX";
  ASSERT_TRUE(mkdtemp(dir.data()));
  for (auto [name, colour] : {std::pair{"a.png", 0xFFCC3344u}, {"b.png", 0xFF44AA66u}})
    std::ofstream(dir + "/" + name, std::ios::binary) << test_support::pngBytes(1200, 480, CAIRO_FORMAT_ARGB32, colour);
  live.setArtClock([] { return 0.0; });  // the budget itself is never spent here
  live.setArtBudget(true);
  live.setReadAhead(true);
  struct Case {
    std::string file;
    bool leftOut;          // the first render leaves it out
    bool budgetAfterRead;  // false: the next render is drawn without the budget, before the decoding ends
    bool readable;
  };
  for (const Case& c : {Case{dir + "/a.png", true, true, true}, Case{dir + "/b.png", true, false, true},
                        Case{dir + "/missing.png", true, true, false}, Case{kFixtures + "/cover.svg", false, true, true}}) {
    SCOPED_TRACE(c.file);
    stage().removeAllChildren();
    ren.clearCaches();
    rt::clearTrace();
    auto clip = clipAt(100, 80);
    clip->addChild(std::make_shared<Art>(c.file, Rect::of(0, 0, 300, 120)));
    stage().addChild(clip);
    frame();
    EXPECT_EQ(live.incomplete(), c.leftOut);
    EXPECT_EQ(ac.hasDoc(c.file), !c.leftOut);
    if (c.budgetAfterRead) {
      ac.finishReads();
      EXPECT_EQ(ac.hasDoc(c.file), !c.leftOut) << "joins the cache when asked for, on the game thread";
    } else {
      live.setArtBudget(false);
    }
    frame();
    live.setArtBudget(true);
    EXPECT_FALSE(live.incomplete());
    EXPECT_TRUE(ac.hasDoc(c.file));
    EXPECT_EQ(clearlyDifferent(Rect::of(0, 0, 800, 480), 8), 0);
    int said = 0;
    for (auto& line : rt::traceLines()) said += line.find("cannot read art") != std::string::npos;
    EXPECT_EQ(said, c.readable ? 0 : 1);
  }
  std::filesystem::remove_all(dir);
}

// Art whose raster would alone cost more than a frame's budget (wider than two bands) is drawn
// a few bands a frame: the frames meanwhile are incomplete, also when nothing else changed, and
// the finished frame is the full drawing. A document never drawn before first gets a band of
// a few rows, alone in its frame (its first drawing costs the most).
TEST_F(PicturesTest, ALargeNewRasterIsDrawnAFewBandsAFrame) {
  struct Case {
    const char* what;
    bool drawnBefore;  // a small piece of the same art is drawn in the same frame
    std::vector<bool> incomplete;
  } cases[] = {
      // asked for; two bands; the last band and the drawing
      {"document drawn before", true, {true, true, false, false}},
      // asked for; the first few rows; two bands; the last band and the drawing
      {"document never drawn", false, {true, true, true, false, false}},
  };
  for (const Case& c : cases) {
    ren.clearCaches();
    stage().removeAllChildren();
    live.setArtClock([] { return 0.0; });  // the budget itself is never spent here
    live.setArtBudget(true);
    auto big = clipAt(0, 0);
    big->addChild(std::make_shared<Art>(kWide, Rect::of(0, 0, 1600, 480)));  // three bands
    stage().addChild(big);
    if (c.drawnBefore) {
      auto small = clipAt(20, 20);
      small->addChild(std::make_shared<Art>(kWide, Rect::of(0, 0, 200, 60)));
      stage().addChild(small);
    }
    std::vector<bool> incomplete;
    for (size_t f = 0; f < c.incomplete.size(); ++f) {
      frame();
      incomplete.push_back(live.incomplete());
    }
    EXPECT_EQ(incomplete, c.incomplete) << c.what;
    EXPECT_EQ(clearlyDifferent(Rect::of(0, 0, 800, 480), 8), 0) << c.what;
  }
  // Without the budget (the window after its longest wait, headless) it is drawn at once.
  live.setArtBudget(false);
  auto other = clipAt(0, 0);
  other->addChild(std::make_shared<Art>(kWide, Rect::of(0, 0, 1601, 480)));
  stage().addChild(other);
  frame();
  EXPECT_FALSE(live.incomplete());
  EXPECT_EQ(clearlyDifferent(Rect::of(0, 0, 800, 480), 8), 0);
}

// A raster of more than one band (a full-screen backdrop) of a document never drawn is
// banded too: alone, that first drawing would outrun a frame. Once the document has been
// drawn, a raster of that size is drawn at once.
TEST_F(PicturesTest, AFirstDrawingOfMoreThanABandIsBanded) {
  live.setArtClock([] { return 0.0; });
  live.setArtBudget(true);
  for (bool drawnBefore : {false, true}) {
    SCOPED_TRACE(drawnBefore ? "document drawn before" : "document never drawn");
    ren.clearCaches();
    stage().removeAllChildren();
    if (drawnBefore) {
      auto small = clipAt(20, 20);
      small->addChild(std::make_shared<Art>(kWide, Rect::of(0, 0, 200, 60)));
      stage().addChild(small);
      frame();
      ASSERT_FALSE(live.incomplete());
    }
    auto backdrop = clipAt(0, 0);
    backdrop->addChild(std::make_shared<Art>(kWide, Rect::of(0, 0, 800, 480)));  // 1.5 bands
    stage().addChild(backdrop);
    int frames = 0;
    do {
      frame();
      ++frames;
    } while (live.incomplete() && frames < 10);
    EXPECT_EQ(frames > 1, !drawnBefore) << frames << " frames";
    EXPECT_EQ(clearlyDifferent(Rect::of(0, 0, 800, 480), 8), 0);
  }
}

}  // namespace
