// The renderer and filters: pixel checks on small scenes.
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

// ---------------------------------------------------------------- tree drawing

TEST_F(RenderTest, VisibilityAndAlphaDecideWhatIsDrawn) {
  struct Case {
    const char* what;
    bool hideSelf, hideParent;
    double alpha;
    bool drawn;
  } cases[] = {
      {"shown", false, false, 1, true},
      {"hidden itself", true, false, 1, false},
      {"hidden parent", false, true, 1, false},
      {"alpha 0", false, false, 0, false},
      {"alpha below 0 clamps to nothing", false, false, -0.5, false},
      {"alpha above 1 clamps to opaque", false, false, 3, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    stage().removeAllChildren();
    auto parent = clipAt(0, 0);
    auto s = rect(10, 10, 20, 20, 0x0000FF);
    parent->addChild(s);
    stage().addChild(parent);
    s->setVisible(!c.hideSelf);
    parent->setVisible(!c.hideParent);
    s->setAlpha(c.alpha);
    draw();
    EXPECT_EQ(px(20, 20), c.drawn ? 0x0000FFu : 0xFFFFFFu);
  }
}

TEST_F(RenderTest, ContainerAlphaBlendsItsChildrenOnce) {
  // Two overlapping opaque squares in a half-transparent container: one uniform colour.
  auto c = clipAt(100, 100);
  c->addChild(rect(0, 0, 60, 60, 0xFF0000));
  c->addChild(rect(30, 30, 60, 60, 0xFF0000));
  c->setAlpha(0.5);
  stage().addChild(c);
  // A lone half-transparent leaf gets the same colour.
  auto lone = rect(300, 100, 40, 40, 0xFF0000);
  lone->setAlpha(0.5);
  stage().addChild(lone);
  draw();
  uint32_t single = px(110, 110), overlap = px(145, 145), leaf = px(320, 120);
  EXPECT_EQ(single, overlap);
  EXPECT_EQ(single, leaf);
  EXPECT_EQ(red(single), 255);
  EXPECT_NEAR(green(single), 128, 2);
  // Nested alphas multiply.
  auto inner = clipAt(0, 0);
  inner->addChild(rect(500, 100, 40, 40, 0x000000));
  inner->setAlpha(0.5);
  auto outer = clipAt(0, 0);
  outer->addChild(inner);
  outer->setAlpha(0.5);
  stage().addChild(outer);
  draw();
  EXPECT_NEAR(red(px(520, 120)), 191, 2);
}

TEST_F(RenderTest, ChildrenDrawInIndexOrder) {
  auto c = clipAt(0, 0);
  auto a = rect(0, 0, 50, 50, 0xFF0000), b = rect(25, 25, 50, 50, 0x00FF00);
  c->addChild(a);
  c->addChild(b);
  stage().addChild(c);
  draw();
  EXPECT_EQ(px(40, 40), 0x00FF00u);
  c->setChildIndex(a, 1);
  draw();
  EXPECT_EQ(px(40, 40), 0xFF0000u);
}

TEST_F(RenderTest, PlacementsFollowScaleRotationAndRegistration) {
  struct Case {
    const char* what;
    double sx, sy, rot;
    Point inside, outside;
  } cases[] = {
      // The 40 x 10 bar at local (0..40, 0..10), registered at (400, 240).
      {"plain", 1, 1, 0, {430, 245}, {395, 245}},
      {"doubled", 2, 2, 0, {470, 255}, {485, 245}},
      {"turned 90 clockwise", 1, 1, 90, {395, 270}, {420, 245}},
      {"mirrored", -1, 1, 0, {370, 245}, {410, 245}},
      {"squashed", 1, 0.5, 0, {430, 242}, {430, 247}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    stage().removeAllChildren();
    auto n = clipAt(400, 240);
    n->addChild(rect(0, 0, 40, 10, 0x000000));
    n->setScaleX(c.sx);
    n->setScaleY(c.sy);
    n->setRotation(c.rot);
    stage().addChild(n);
    draw();
    EXPECT_EQ(px(static_cast<int>(c.inside.x), static_cast<int>(c.inside.y)), 0u);
    EXPECT_EQ(px(static_cast<int>(c.outside.x), static_cast<int>(c.outside.y)), 0xFFFFFFu);
  }
}

TEST_F(RenderTest, MaskRevealsOnlyWhereItsShapeCoversAndMovesTheReveal) {
  auto content = rect(0, 0, 200, 200, 0xFF0000);
  auto mask = std::make_shared<Shape>();
  mask->graphics().beginFill(0x0000FF, 0.01);  // its colour and alpha do not matter
  mask->graphics().drawCircle(50, 50, 30);
  mask->graphics().endFill();
  stage().addChild(content);
  stage().addChild(mask);
  content->setMask(mask);
  draw();
  EXPECT_EQ(px(50, 50), 0xFF0000u);  // revealed, fully opaque
  EXPECT_EQ(px(150, 150), 0xFFFFFFu);
  EXPECT_EQ(px(50, 15), 0xFFFFFFu);  // outside the disc, inside its box
  // The mask itself is never drawn: no blue anywhere around it.
  EXPECT_EQ(blue(px(50, 50)), 0);
  mask->setPosition(100, 100);
  draw();
  EXPECT_EQ(px(50, 50), 0xFFFFFFu);
  EXPECT_EQ(px(150, 150), 0xFF0000u);
  EXPECT_EQ(differences(), 0);
  // Taking the mask away shows the whole content and draws the former mask.
  content->setMask(nullptr);
  draw();
  EXPECT_EQ(px(10, 190), 0xFF0000u);
  EXPECT_NE(px(150, 150), 0xFF0000u);  // the disc now shows on top
  EXPECT_EQ(differences(), 0);
}

TEST_F(RenderTest, MaskMadeOfAContainerFollowsItsChildren) {
  auto content = rect(0, 0, 300, 100, 0x00AA00);
  auto mask = clipAt(0, 0);
  auto window = rect(0, 0, 50, 100, 0);
  mask->addChild(window);
  stage().addChild(content);
  stage().addChild(mask);
  content->setMask(mask);
  draw();
  EXPECT_EQ(px(25, 50), 0x00AA00u);
  EXPECT_EQ(px(225, 50), 0xFFFFFFu);
  window->setX(200);  // only the mask's child moves
  draw();
  EXPECT_EQ(px(25, 50), 0xFFFFFFu);
  EXPECT_EQ(px(225, 50), 0x00AA00u);
}

// ---------------------------------------------------------------- vector shapes

TEST_F(RenderTest, StrokesKeepTheirWidthRuleUnderScale) {
  struct Case {
    const char* what;
    double thickness;
    double y;  // scaled by 4: on a pixel centre for the hairline, a pixel edge for the wide line
    int rows;  // rows of ink across the line
  } cases[] = {{"hairline is one device pixel", 0, 10.125, 1}, {"a 2-unit line scales with the node", 2, 10, 8}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    stage().removeAllChildren();
    auto s = std::make_shared<Shape>();
    s->graphics().lineStyle(c.thickness, 0x000000);
    s->graphics().moveTo(2, c.y);
    s->graphics().lineTo(50, c.y);
    auto n = clipAt(0, 0);
    n->setScale(4);
    n->addChild(s);
    stage().addChild(n);
    draw();
    int rows = 0;
    for (int y = 20; y < 60; ++y) rows += ink(frame.getPixel(100, y)) > 100;
    EXPECT_EQ(rows, c.rows);
  }
}

TEST_F(RenderTest, FillsAreEvenOddAndLinesGoOnTop) {
  auto s = std::make_shared<Shape>();
  auto& g = s->graphics();
  g.lineStyle(4, 0x0000FF);
  g.beginFill(0xFF0000);
  g.drawRect(100, 100, 100, 100);
  g.drawRect(130, 130, 40, 40);  // a hole
  g.endFill();
  stage().addChild(s);
  draw();
  EXPECT_EQ(px(110, 110), 0xFF0000u);
  EXPECT_EQ(px(150, 150), 0xFFFFFFu);
  EXPECT_EQ(px(100, 150), 0x0000FFu);  // the outline over the fill edge
}

TEST_F(RenderTest, DrawnShapeAgreesWithShapeHitTestWhenTurned) {
  auto c = clipAt(400, 240);
  auto tri = std::make_shared<Shape>();
  tri->graphics().beginFill(0x000000);
  tri->graphics().moveTo(0, -80);
  tri->graphics().lineTo(70, 60);
  tri->graphics().lineTo(-70, 60);
  tri->graphics().endFill();
  c->addChild(tri);
  c->setRotation(37);
  c->setScaleX(1.3);
  stage().addChild(c);
  draw();
  int checked = 0;
  for (int y = 140; y < 340; y += 7) {
    for (int x = 300; x < 500; x += 7) {
      bool hit = c->hitTestPoint(x + 0.5, y + 0.5, true);
      uint32_t p = px(x, y);
      if (p != 0 && p != 0xFFFFFF) continue;  // an edge pixel
      EXPECT_EQ(hit, p == 0) << x << "," << y;
      ++checked;
    }
  }
  EXPECT_GT(checked, 500);
}

// ---------------------------------------------------------------- art and text

TEST_F(RenderTest, SvgArtDrawsOnItsBoxAndScales) {
  auto art = std::make_shared<Art>(kFixtures + "/dot.svg", Rect::of(-20, -20, 40, 40));
  auto c = clipAt(200, 100);
  c->addChild(art);
  stage().addChild(c);
  draw();
  EXPECT_EQ(px(200, 100), 0xFF0000u);
  EXPECT_EQ(px(213, 100), 0xFF0000u);
  EXPECT_EQ(px(219, 100), 0xFFFFFFu);
  EXPECT_EQ(px(186, 86), 0xFFFFFFu);  // box corner, outside the disc
  c->setScale(2.5);                   // another scale bucket: still sharp and in place
  draw();
  EXPECT_EQ(px(235, 100), 0xFF0000u);
  EXPECT_EQ(px(245, 100), 0xFFFFFFu);
  EXPECT_EQ(px(200, 62), 0xFF0000u);
}

TEST_F(RenderTest, ArtIsHitOnlyWhereItsPictureIsDrawn) {
  auto art = std::make_shared<Art>(kFixtures + "/dot.svg", Rect::of(-20, -20, 40, 40));
  auto c = clipAt(200, 100);
  c->addChild(art);
  stage().addChild(c);
  c->setAlpha(0);  // alpha does not matter to coverage
  EXPECT_TRUE(c->hitTestPoint(200, 100, true));
  EXPECT_TRUE(c->hitTestPoint(214, 100, true));
  EXPECT_FALSE(c->hitTestPoint(183, 83, true));  // inside the box, outside the disc
  EXPECT_TRUE(c->hitTestPoint(183, 83, false));  // the box test still sees it
  c->setRotation(45);
  c->setScale(2);
  EXPECT_TRUE(c->hitTestPoint(200 + 28, 100, true));
  EXPECT_FALSE(c->hitTestPoint(200 + 36, 100, true));
}

TEST_F(RenderTest, PngArtDrawsStretchedOntoItsBoxAndHitsByAlpha) {
  // A 10 x 10 picture: left half opaque blue, right half clear.
  Surface pic(10, 10, true, 0);
  for (int y = 0; y < 10; ++y)
    for (int x = 0; x < 5; ++x) pic.setPixel(x, y, 0xFF0000FF);
  std::string path = (std::filesystem::temp_directory_path() / "zorelle_render_half.png").string();
  ASSERT_TRUE(pic.writePng(path));
  auto art = std::make_shared<Art>(path, Rect::of(0, 0, 40, 40));
  art->setPosition(100, 100);
  stage().addChild(art);
  draw();
  EXPECT_EQ(px(110, 120), 0x0000FFu);
  EXPECT_EQ(px(130, 120), 0xFFFFFFu);
  EXPECT_TRUE(art->hitTestPoint(110, 120, true));
  EXPECT_FALSE(art->hitTestPoint(130, 120, true));
  std::filesystem::remove(path);
}

TEST_F(RenderTest, MissingArtDrawsNothingAndKeepsBoxHits) {
  auto art = std::make_shared<Art>(kFixtures + "/no_such.svg", Rect::of(0, 0, 40, 40));
  stage().addChild(art);
  draw();
  EXPECT_EQ(px(20, 20), 0xFFFFFFu);
  EXPECT_TRUE(art->hitTestPoint(20, 20, true));
  EXPECT_TRUE(traceContains("no_such.svg"));
}

// The ink of a frame region: its bounding box of dark pixels.
struct InkBox {
  int l = 10000, t = 10000, r = -1, b = -1;
  bool any() const { return r >= 0; }
};
InkBox inkIn(const Surface& s, int x0, int y0, int x1, int y1) {
  InkBox k;
  for (int y = y0; y < y1; ++y)
    for (int x = x0; x < x1; ++x)
      if (ink(s.getPixel(x, y)) > 200) k.l = std::min(k.l, x), k.r = std::max(k.r, x), k.t = std::min(k.t, y), k.b = std::max(k.b, y);
  return k;
}

TEST_F(RenderTest, TextSitsInItsBoxWithItsAlignmentAndWraps) {
  TextStyle st;
  st.size = 20;
  st.color = 0x000000;
  struct Case {
    const char* align;
    int minL, maxR;  // where the ink may lie inside the 300-wide box at x = 100
  } cases[] = {{"left", 100, 220}, {"center", 160, 340}, {"right", 280, 400}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.align);
    stage().removeAllChildren();
    st.align = c.align;
    auto t = std::make_shared<TextField>(Rect::of(0, 0, 300, 40), st, "Hello");
    t->setPosition(100, 100);
    stage().addChild(t);
    draw();
    InkBox k = inkIn(frame, 0, 0, 800, 480);
    ASSERT_TRUE(k.any());
    EXPECT_GE(k.l, c.minL);
    EXPECT_LE(k.r, c.maxR);
    EXPECT_GE(k.t, 102);  // starts 2 px below the box top
    EXPECT_LT(k.b, 130);
  }
  // Long text wraps to the box width, and nothing is drawn outside the box.
  stage().removeAllChildren();
  st.align = "left";
  auto t = std::make_shared<TextField>(Rect::of(0, 0, 120, 70), st, "one two three four five six seven eight");
  t->setPosition(100, 100);
  stage().addChild(t);
  draw();
  InkBox k = inkIn(frame, 0, 0, 800, 480);
  EXPECT_LT(k.r, 220);
  EXPECT_GT(k.b, 130);  // a second line
  EXPECT_LT(k.b, 170);  // clipped at the box bottom
}

TEST(RenderFonts, GameFontFolderIsRegistered) {
  setTraceEcho(false);
  Runtime R{test_support::runtimeOptions()};
  Renderer ren;
  FcFontSet* app = FcConfigGetFonts(FcConfigGetCurrent(), FcSetApplication);
  ASSERT_NE(app, nullptr);
  bool found = false;
  for (int i = 0; i < app->nfont; ++i) {
    FcChar8* file = nullptr;
    if (FcPatternGetString(app->fonts[i], FC_FILE, 0, &file) == FcResultMatch &&
        std::string(reinterpret_cast<char*>(file)).find("assets/fonts/ComicNeue-Regular") != std::string::npos)
      found = true;
  }
  EXPECT_TRUE(found);
}

// ---------------------------------------------------------------- filters

TEST_F(RenderTest, OuterGlowReachesAboutItsBlurBeyondTheBox) {
  auto s = rect(100, 100, 60, 60, 0xFF0000);
  s->setFilters({Filter::glow(0x0000FF, 1, 20, 20, 2, 1)});
  stage().addChild(s);
  draw();
  EXPECT_EQ(px(130, 130), 0xFF0000u);           // the object is drawn over its glow
  EXPECT_LT(red(px(95, 130)), 200);             // 5 px out: clearly glowing
  EXPECT_GT(blue(px(95, 130)), 200);
  EXPECT_TRUE(isWhite(px(100 - 12, 130)));      // beyond half the blur width: nothing
  EXPECT_TRUE(isWhite(px(130, 160 + 12)));
  EXPECT_FALSE(isWhite(px(100 - 9, 130)));
}

TEST_F(RenderTest, InnerGlowStaysInsideTheShape) {
  auto s = rect(100, 100, 100, 100, 0xFF0000);
  s->setFilters({Filter::glow(0x0000FF, 1, 10, 10, 2, 3, true)});
  stage().addChild(s);
  draw();
  EXPECT_TRUE(isWhite(px(98, 150)));  // nothing outside
  EXPECT_TRUE(isWhite(px(150, 202)));
  EXPECT_GT(blue(px(101, 150)), 100);  // the edge glows inward
  EXPECT_EQ(px(150, 150), 0xFF0000u);  // the middle is untouched
}

TEST_F(RenderTest, BevelLightsTopLeftAndShadesBottomRight) {
  auto s = rect(100, 100, 80, 80, 0x808080);
  s->setFilters({Filter::bevel(4, 45, 0xFFFFFF, 1, 0x000000, 1, 5, 5, 1, 1)});
  stage().addChild(s);
  draw();
  int mid = red(px(140, 140));
  EXPECT_EQ(mid, 0x80);
  EXPECT_GT(red(px(102, 140)), mid + 40);  // left edge lit
  EXPECT_GT(red(px(140, 102)), mid + 40);  // top edge lit
  EXPECT_LT(red(px(177, 140)), mid - 40);  // right edge shaded
  EXPECT_LT(red(px(140, 177)), mid - 40);  // bottom edge shaded
  EXPECT_TRUE(isWhite(px(98, 140)));       // an inner bevel stays inside
}

TEST_F(RenderTest, FilterAppliesToTheWholeCompositedContent) {
  // Two touching squares in one glowing container: no glow along their shared edge.
  auto c = clipAt(100, 100);
  c->addChild(rect(0, 0, 40, 40, 0xFF0000));
  c->addChild(rect(40, 0, 40, 40, 0xFF0000));
  c->setFilters({Filter::glow(0x000080, 1, 10, 10, 2, 3, true)});
  stage().addChild(c);
  draw();
  EXPECT_EQ(px(140, 120), 0xFF0000u);  // the shared edge
  EXPECT_NE(px(101, 120), 0xFF0000u);  // the outer edge glows
}

TEST_F(RenderTest, FilteredPictureIsKeptUntilContentChanges) {
  auto c = clipAt(100, 100);
  auto body = rect(0, 0, 50, 50, 0xFF0000);
  c->addChild(body);
  c->setFilters({Filter::glow(0xFFFF00, 1, 20, 20, 2, 1)});
  stage().addChild(c);
  draw();
  uint64_t built = ren.stats().layersBuilt;
  EXPECT_EQ(built, 1u);
  for (int i = 1; i <= 5; ++i) {  // moving the node alone reuses its picture
    c->setX(100 + 7 * i);
    draw();
  }
  EXPECT_EQ(ren.stats().layersBuilt, built);
  EXPECT_EQ(differences(), 0);
  body->setScaleX(1.5);  // content changed
  draw();
  EXPECT_EQ(ren.stats().layersBuilt, built + 1);
  c->setFilters({Filter::glow(0x00FF00, 1, 20, 20, 2, 1)});  // filters assigned again
  draw();
  EXPECT_EQ(ren.stats().layersBuilt, built + 2);
  EXPECT_EQ(differences(), 0);
}

// Changes of only how the filters look (a glow fading, a colour, a strength) are filtered again
// from the kept content and blur, and look exactly as if drawn afresh; a change of the blur
// itself draws the content again.
TEST_F(RenderTest, FiltersThatOnlyLookDifferentAreNotBlurredAgain) {
  const Filter glow = Filter::glow(0xFFFF00, 1, 10, 10, 4, 3);
  const Filter bevel = Filter::bevel(4, 45, 0xFFFFFF, 1, 0x000000, 1, 5, 5, 1, 1);
  auto with = [](Filter f, auto change) {
    change(f);
    return f;
  };
  struct Case {
    const char* what;
    std::vector<Filter> before, after;
    bool refiltered;
  };
  const Case cases[] = {
      {"glow alpha", {glow}, {with(glow, [](Filter& f) { f.alpha = 0.4; })}, true},
      {"glow colour", {glow}, {with(glow, [](Filter& f) { f.color = 0xFF0000; })}, true},
      {"glow strength", {glow}, {with(glow, [](Filter& f) { f.strength = 1.5; })}, true},
      {"inner glow knockout", {with(glow, [](Filter& f) { f.inner = true; })},
       {with(glow, [](Filter& f) { f.inner = true, f.knockout = true; })}, true},
      {"bevel highlight and angle", {bevel},
       {with(bevel, [](Filter& f) { f.highlightAlpha = 0.3, f.angle = 135; })}, true},
      {"the second of two filters", {glow, bevel},
       {glow, with(bevel, [](Filter& f) { f.shadow = 0x0000FF; })}, true},
      {"the first of two filters", {glow, bevel},
       {with(glow, [](Filter& f) { f.alpha = 0.5; }), bevel}, true},
      {"glow blur", {glow}, {with(glow, [](Filter& f) { f.blurX = 14; })}, false},
      {"glow quality", {glow}, {with(glow, [](Filter& f) { f.quality = 1; })}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    stage().removeAllChildren();
    auto node = clipAt(300, 200);
    node->addChild(rect(0, 0, 60, 40, 0x3A86FF));
    node->addChild(rect(20, 30, 30, 30, 0xE63946));
    node->setFilters(c.before);
    stage().addChild(node);
    draw();
    // The first change of look draws the picture afresh and keeps what it is made from; from
    // then on, as a fade goes frame after frame, it is only filtered again.
    node->setFilters(c.after);
    draw();
    EXPECT_EQ(differences(), 0);
    const auto before = ren.stats();
    node->setFilters(c.before);
    node->setX(310);  // moved as well: the kept picture goes along
    draw();
    EXPECT_EQ(ren.stats().layersBuilt, before.layersBuilt + 1);
    EXPECT_EQ(ren.stats().layersRefiltered, before.layersRefiltered + (c.refiltered ? 1 : 0));
    EXPECT_EQ(differences(), 0);
    node->setFilters(c.after);
    draw();
    EXPECT_EQ(ren.stats().layersRefiltered, before.layersRefiltered + (c.refiltered ? 2 : 0));
    EXPECT_EQ(differences(), 0);
  }
}

}  // namespace
