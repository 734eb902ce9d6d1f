// The renderer redrawing only what changed, and bitmap operations: pixel checks on small scenes.
#include <cairo.h>
#include <fontconfig/fontconfig.h>
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <functional>
#include <string>

#include "runtime/bitmap_ops.h"
#include "tests/runtime/render_fixture.h"

using namespace rt;
using namespace render_test;

namespace {

// ---------------------------------------------------------------- redrawing only what changed

TEST_F(RenderTest, StillScreenRedrawsNothing) {
  stage().addChild(rect(10, 10, 50, 50, 0xFF0000));
  draw();
  // Read after the first drawing, so the comparison covers just the two draws of an unchanged
  // tree.
  uint64_t frames = ren.stats().frames;
  draw();
  draw();
  EXPECT_TRUE(ren.damage().empty());
  EXPECT_EQ(ren.stats().frames, frames);
}

TEST_F(RenderTest, ChangedAreasRedrawToTheSamePictureAsAFullDrawing) {
  auto room = clipAt(0, 0);
  std::vector<std::shared_ptr<Shape>> boxes;
  for (int i = 0; i < 12; ++i) {
    // Twelve distinct colours, from 0x102030 up to 0xC18240, so a box left behind or drawn in the
    // wrong place shows up as differing pixels.
    auto b = rect(0, 0, 40, 30, (0x102030 * (i + 1)) & 0xFFFFFF);
    // Boxes are 40 wide and 60 apart, so none overlap at the start. Raising box 0 later therefore
    // changes the child order but not the picture, and the test still expects damage for it.
    b->setPosition(20 + 60 * i, 50 + 20 * (i % 5));
    boxes.push_back(b);
    room->addChild(b);
  }
  TextStyle st;
  st.color = 0x2B2140;
  auto label = std::make_shared<TextField>(Rect::of(0, 0, 200, 30), st, "Score 10");
  label->setPosition(500, 300);
  room->addChild(label);
  auto glowing = rect(0, 0, 40, 40, 0x3A86FF);
  glowing->setPosition(300, 350);
  glowing->setFilters({Filter::glow(0xFFFF00, 1, 10, 10, 2, 1)});
  room->addChild(glowing);
  stage().addChild(room);
  draw();

  struct Step {
    const char* what;
    std::function<void()> change;
    bool small;  // redraws only a part of the frame
  } steps[] = {
      {"move one", [&] { boxes[3]->setPosition(400, 400); }, true},
      {"hide one", [&] { boxes[5]->setVisible(false); }, true},
      {"show it again", [&] { boxes[5]->setVisible(true); }, true},
      {"fade one", [&] { boxes[7]->setAlpha(0.3); }, true},
      {"remove one", [&] { room->removeChild(boxes[1]); }, false},
      {"change text", [&] { label->setText("Score 20"); }, true},
      {"raise one", [&] { room->setChildIndex(boxes[0], room->numChildren() - 1); }, false},
      {"move the glowing one", [&] { glowing->setX(320); }, true},
      {"scroll the room", [&] { room->setX(-30); }, false},
      {"redraw a shape", [&] { boxes[2]->graphics().drawRect(40, 0, 10, 10); }, true},
  };
  // The steps build on each other: "show it again" needs the box hidden just before, and the
  // scroll moves a room that has already lost a box.
  for (const Step& s : steps) {
    SCOPED_TRACE(s.what);
    s.change();
    draw();
    ASSERT_FALSE(ren.damage().empty());
    // A false flag does not demand a large redraw; it just skips the area limit.
    if (s.small) {
      double area = 0;
      for (const Rect& d : ren.damage()) area += d.w * d.h;
      // The limit is a quarter of the frame, 96000 pixels. Overlapping damage rectangles count
      // twice in the sum, which makes the check stricter.
      EXPECT_LT(area, 800 * 480 / 4);
    }
    // The area limit alone would also pass if too little were redrawn; this catches old pixels
    // left outside the damage.
    EXPECT_EQ(differences(), 0);
  }
}

// Under an opaque screen that fills the frame, what changes below it makes no damage, so a
// loading card left turning under an episode costs no redraw; once the screen no longer
// covers the whole frame at full strength, everything below counts again.
TEST_F(RenderTest, ChangesBelowAnOpaqueScreenRedrawNothing) {
  auto under = clipAt(0, 0);
  auto spinner = clipAt(100, 100);
  spinner->addChild(rect(-25, -25, 50, 50, 0xFF0000));
  under->addChild(spinner);
  stage().addChild(under);
  auto screen = clipAt(0, 0);
  screen->addChild(std::make_shared<Art>(kFixtures + "/cover.svg", Rect::of(0, 0, 800, 480)));
  stage().addChild(screen);
  auto above = rect(700, 10, 20, 20, 0x0000FF);
  stage().addChild(above);
  draw();
  draw();
  // The angle is relative, so each use is a real change. The spinner is a square centred on its
  // origin and looks the same again at 90 degrees; the eight turns below end at 80.
  auto turn = [&] { spinner->setRotation(spinner->rotation() + 10); };
  struct Step {
    const char* what;
    std::function<void()> change;
    bool damaged;
  };
  // One after the other: each step starts from the one before.
  const Step steps[] = {
      {"a node below turns", turn, false},
      {"a node is added below", [&] { under->addChild(rect(300, 300, 10, 10, 0x00FF00)); }, false},
      {"a node above moves", [&] { above->setX(above->x() + 5); }, true},
      {"the screen turns see-through", [&] { screen->setAlpha(0.5); }, true},
      {"a node below turns under the see-through screen", turn, true},
      {"the screen is opaque again", [&] { screen->setAlpha(1); }, true},
      {"a node below turns again", turn, false},
      {"the screen moves a pixel off the frame's edge", [&] { screen->setX(1); }, true},
      {"a node below turns beside the moved screen", turn, true},
      {"the screen is back in place", [&] { screen->setX(0); }, true},
      {"a node below turns once more", turn, false},
      {"the screen is hidden", [&] { screen->setVisible(false); }, true},
      {"a node below turns with the screen hidden", turn, true},
      {"the screen shows again", [&] { screen->setVisible(true); }, true},
      {"a node below turns under it", turn, false},
      {"the screen is taken off the stage", [&] { stage().removeChild(screen); }, true},
      {"a node below turns with no screen", turn, true},
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(s.what);
    s.change();
    draw();
    // Checked both ways: a missing redraw fails, and so does a needless one.
    EXPECT_EQ(!ren.damage().empty(), s.damaged);
    // Needed after the undamaged steps too. What was skipped under the screen must appear once it
    // stops covering: the green square added in the second step first shows when the screen turns
    // half transparent.
    EXPECT_EQ(differences(), 0);
  }
}

TEST_F(RenderTest, DrawingIntoABitmapShownOnStageIsSeen) {
  auto surf = std::make_shared<Surface>(20, 20, true, 0xFF00FF00);
  auto bmp = std::make_shared<Bitmap>(surf);
  bmp->setPosition(50, 50);
  stage().addChild(bmp);
  draw();
  EXPECT_EQ(px(60, 60), 0x00FF00u);
  surf->fill(0xFFFF0000);  // no change mark on the node itself
  draw();
  EXPECT_EQ(px(60, 60), 0xFF0000u);
}

TEST_F(RenderTest, SomeoneElseDrawingIntoTheFrameForcesAFullRedraw) {
  stage().addChild(rect(10, 10, 50, 50, 0xFF0000));
  draw();
  frame.fill(0xFF000000);
  // No node has changed, so looking at the tree alone would leave the frame black. The pixel at
  // (300, 300) lies outside the rectangle and shows that the background is repainted as well.
  draw();
  EXPECT_EQ(px(30, 30), 0xFF0000u);
  EXPECT_EQ(px(300, 300), 0xFFFFFFu);
}

TEST_F(RenderTest, MediumQualityDrawsHardEdges) {
  auto s = std::make_shared<Shape>();
  s->graphics().beginFill(0xFF0000);
  s->graphics().drawCircle(100, 100, 40);
  s->graphics().endFill();
  stage().addChild(s);
  auto art = std::make_shared<Art>(kFixtures + "/dot.svg", Rect::of(-20, -20, 40, 40));
  art->setPosition(300, 100);
  stage().addChild(art);
  // Counts blended edge pixels in the 100 x 100 window centred on (x0, 100). This relies on both
  // pictures being pure red on the white stage, so that any other colour comes from smoothing.
  auto mixed = [&](int x0) {
    int n = 0;
    for (int y = 50; y < 150; ++y)
      for (int x = x0 - 50; x < x0 + 50; ++x) {
        uint32_t p = px(x, y);
        n += p != 0xFF0000 && p != 0xFFFFFF;
      }
    return n;
  };
  draw();
  EXPECT_GT(mixed(100), 0);
  EXPECT_GT(mixed(300), 0);
  // The quality is the only thing that changes here, so the next draw has to repaint both pictures
  // without any node having been touched.
  ren.setQuality("medium");
  draw();
  EXPECT_EQ(mixed(100), 0);
  EXPECT_EQ(mixed(300), 0);
}

TEST_F(RenderTest, ScreenshotWritesTheFrame) {
  stage().addChild(rect(0, 0, 100, 100, 0x00FF00));
  std::string path = (std::filesystem::temp_directory_path() / "zorelle_render_shot.png").string();
  ASSERT_TRUE(writeScreenshot(stage(), path));
  auto back = Surface::loadPng(path);
  ASSERT_TRUE(back);
  EXPECT_EQ(back->width(), 800);
  EXPECT_EQ(back->getPixel(50, 50), 0xFF00FF00u);
  EXPECT_EQ(back->getPixel(500, 50), 0xFFFFFFFFu);
  std::filesystem::remove(path);
  // The renderer still redraws its own frame correctly afterwards.
  draw();
  // This is the first draw through the fixture's renderer in this test. If taking the screenshot
  // had used up the tree's change marks, the rectangle would be missing here.
  EXPECT_EQ(px(50, 50), 0x00FF00u);
}

// ---------------------------------------------------------------- bitmap operations

TEST_F(RenderTest, DrawIntoUsesTheMatrixAndIgnoresTheNodesOwnPlacement) {
  auto c = clipAt(300, 300);
  c->setRotation(30);
  c->setAlpha(0.2);
  c->setVisible(false);
  auto shown = rect(0, 0, 10, 10, 0x0000FF);
  auto hidden = rect(10, 0, 10, 10, 0xFF0000);
  hidden->setVisible(false);
  auto moved = rect(0, 0, 10, 10, 0x00FF00);
  moved->setPosition(0, 10);
  c->addChild(shown);
  c->addChild(hidden);
  c->addChild(moved);
  Surface dst(40, 40, true, 0);
  // At scale 2 the shown child covers x and y 0 to 20, the hidden one would cover x 20 to 40, and
  // the moved one starts at y 20. The container's own position, rotation, alpha and hidden state
  // must have no effect, while those of its children still count.
  drawInto(dst, *c, Matrix::scale(2, 2), true);
  EXPECT_EQ(dst.getPixel(5, 5), 0xFF0000FFu);
  EXPECT_EQ(dst.getPixel(25, 5), 0u);  // the hidden child
  EXPECT_EQ(dst.getPixel(5, 25), 0xFF00FF00u);
}

TEST_F(RenderTest, FillPathWithoutSmoothingLeavesOnlyExactColours) {
  Surface s(60, 60, false, 0xFF2D8CD7);
  Graphics notch;
  notch.beginFill(0x123456);  // the command list's own style is ignored
  notch.moveTo(10, 30);
  // The control point is not reached: the curve peaks halfway to it, at y = 30 / 4 - 5 / 2 + 30 /
  // 4 = 12.5. The lower curve mirrors this at 47.5.
  notch.curveTo(30, -5, 50, 30);
  notch.curveTo(30, 65, 10, 30);
  notch.endFill();
  fillPath(s, notch, 0xFAEE8D);
  int key = 0;
  for (int y = 0; y < 60; ++y)
    for (int x = 0; x < 60; ++x) {
      uint32_t p = s.getPixel(x, y);
      ASSERT_TRUE(p == 0xFF2D8CD7u || p == 0xFFFAEE8Du) << std::hex << p;
      key += p == 0xFFFAEE8Du;
    }
  // The lens covers about 930 pixels and either half about 467, so a fill that lost one half
  // fails.
  EXPECT_GT(key, 500);
  // With an offset matrix the shape moves.
  Surface t(60, 60, true, 0);
  fillPath(t, notch, 0xFAEE8D, false, Matrix::translate(0, 20));
  // Without the offset the lens ends at y 47.5, so this pixel is filled only if the matrix was
  // applied.
  EXPECT_EQ(t.getPixel(30, 50), 0xFFFAEE8Du);
  EXPECT_EQ(t.getPixel(30, 8), 0u);
}

TEST_F(RenderTest, ReplaceColourCatchesEveryKeyPixelAndNothingElse) {
  Surface s(30, 30, true, 0xFF2D8CD7);
  Graphics g;
  // No fill is begun: fillPath takes the outline from the commands and the colour from its
  // argument.
  g.drawCircle(15, 15, 8);
  fillPath(s, g, 0xFAEE8D);
  s.setPixel(0, 0, 0xFEFAEE8D);  // nearly the key: left alone
  int n = replaceColour(s, 0xFFFAEE8D, 0x00000000);
  // A circle of radius 8 covers about 201 pixels; the lower limit leaves room for how the edge is
  // rounded.
  EXPECT_GT(n, 150);
  int left = 0;
  for (int y = 0; y < 30; ++y)
    for (int x = 0; x < 30; ++x) left += s.getPixel(x, y) == 0xFFFAEE8Du;
  EXPECT_EQ(left, 0);
  EXPECT_EQ(s.getPixel(15, 15), 0u);
  EXPECT_EQ(s.getPixel(29, 29), 0xFF2D8CD7u);
  EXPECT_EQ(alphaOf(s.getPixel(0, 0)), 0xFE);
}

TEST_F(RenderTest, CopyWithAlphaTakesTheMasksShapeAndTheSourcesColour) {
  Surface src(100, 100, false, 0xFFFFFFFF);
  // Each pixel holds its own position, x in red and y in green, so a copied pixel tells where it
  // was read from.
  for (int y = 0; y < 100; ++y)
    for (int x = 0; x < 100; ++x) src.setPixel(x, y, 0xFF000000u | (x << 16) | (y << 8));
  Surface mask(20, 20, true, 0);
  Graphics g;
  g.drawRect(5, 5, 10, 10);
  fillPath(mask, g, 0x2D8CD7);
  mask.setPixel(0, 0, 0x80FFFFFF);  // a half mask pixel
  // Starts opaque green, so the zeros expected below show that pixels outside the mask are
  // overwritten, not left as they were.
  Surface piece(20, 20, true, 0xFF00FF00);
  copyWithAlpha(piece, src, Rect::of(30.75, 40.25, 20, 20), mask);  // origin truncated to (30, 40)
  // Pixel (7, 9) plus the origin (30, 40) reads source (37, 49). Rounding 30.75 up would give 38
  // in red.
  EXPECT_EQ(piece.getPixel(7, 9), 0xFF000000u | (37 << 16) | (49 << 8));
  EXPECT_EQ(piece.getPixel(2, 9), 0u);    // outside the mask's shape
  EXPECT_EQ(piece.getPixel(19, 19), 0u);  // inside the mask's box, outside its shape
  EXPECT_EQ(alphaOf(piece.getPixel(0, 0)), 0x80);
  // Reading beyond the source gives colour 0 under the mask's alpha.
  Surface edge(20, 20, true, 0);
  copyWithAlpha(edge, src, Rect::of(90, 90, 20, 20), mask);
  // Pixel (12, 12) reads source (102, 102), past the last column and row at 99, while (7, 7) reads
  // (97, 97), still inside. Both lie in the mask's opaque square.
  EXPECT_EQ(edge.getPixel(12, 12), 0xFF000000u);
  EXPECT_EQ(edge.getPixel(7, 7), 0xFF000000u | (97 << 16) | (97 << 8));
}

}  // namespace
