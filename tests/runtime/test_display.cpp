// The display tree: child list, transforms, bounds, geometric tests and stage notices.
#include <gtest/gtest.h>

#include "runtime/clip.h"
#include "runtime/runtime.h"
#include "runtime/trace.h"
#include "tests/support/run_options.h"
#include "tests/support/shapes.h"

using namespace rt;

namespace {

// Checks the display tree by building small trees of clips and filled boxes, then reading back
// child order, coordinates, hits and notices; nothing is drawn. The fixture gives each test a new
// runtime. The hit and notice tests attach their nodes to its stage, while the others work on
// detached trees. The boxes have plain known edges, so the expected numbers can be worked out by
// hand.
std::shared_ptr<Shape> box(double x, double y, double w, double h) {
  return test_support::filledRect(x, y, w, h, 0xFF0000);
}

struct DisplayTest : ::testing::Test {
  // Members are built before this body runs, so the echo goes off only once R exists.
  DisplayTest() { setTraceEcho(false); }
  Runtime R{test_support::runtimeOptions()};
};

TEST_F(DisplayTest, ChildListOperations) {
  auto c = std::make_shared<Clip>();
  auto a = std::make_shared<Clip>(), b = std::make_shared<Clip>(), d = std::make_shared<Clip>();
  a->setName("a"), b->setName("b"), d->setName("a");
  c->addChild(a);
  c->addChild(b);
  // Inserting at 0 shifts the others up: the order is now d, a, b.
  c->addChildAt(d, 0);
  EXPECT_EQ(c->numChildren(), 3);
  // Lowest-index child wins a shared name.
  EXPECT_EQ(c->getChildByName("a"), d);
  // Order becomes a, b, d, so the name "a" now finds a.
  c->setChildIndex(d, 2);
  EXPECT_EQ(c->getChildAt(2), d);
  EXPECT_EQ(c->getChildByName("a"), a);
  // Exchanges the two positions and leaves b in the middle: d, b, a.
  c->swapChildren(a, d);
  EXPECT_EQ(c->getChildIndex(a.get()), 2);
  // Re-adding an existing child moves it to the top; adding elsewhere moves it across.
  c->addChild(b);
  EXPECT_EQ(c->getChildAt(2), b);
  auto other = std::make_shared<Clip>();
  other->addChild(b);
  EXPECT_EQ(c->numChildren(), 2);
  EXPECT_EQ(b->parent(), other.get());
  EXPECT_TRUE(c->contains(c.get()));
  // Builds the chain c, a, other, b, which makes b a deep descendant of c for the next checks.
  a->addChild(other);
  EXPECT_TRUE(c->contains(b.get()));
  // A node cannot go into its own descendant.
  b->isContainer();
  // Accepting this would close a loop in the tree; the call is refused and c stays a root.
  static_cast<Container*>(b.get())->addChild(c);
  EXPECT_EQ(c->parent(), nullptr);
  EXPECT_EQ(c->find("a.?"), nullptr);
}

TEST_F(DisplayTest, TransformsAndBounds) {
  auto parent = std::make_shared<Clip>();
  parent->setPosition(100, 50);
  parent->setScale(2);
  auto child = std::make_shared<Clip>();
  parent->addChild(child);
  child->setPosition(10, 0);
  child->setRotation(90);
  auto s = box(0, 0, 20, 10);
  child->addChild(s);
  // (20, 0) turns to (0, 20), moves to (10, 20), doubles to (20, 40) and ends at (120, 90).
  Point g = child->localToGlobal({20, 0});  // rotated 90 clockwise: +x becomes +y
  EXPECT_NEAR(g.x, 120, 1e-9);
  EXPECT_NEAR(g.y, 90, 1e-9);
  Point back = child->globalToLocal(g);
  EXPECT_NEAR(back.x, 20, 1e-9);
  EXPECT_NEAR(back.y, 0, 1e-9);
  // With nullptr the bounds come in global coordinates: the turned box is 10 by 20, doubled to 20
  // by 40.
  Rect r = s->getBounds(nullptr);
  EXPECT_NEAR(r.x, 100, 1e-9);
  EXPECT_NEAR(r.y, 50, 1e-9);
  EXPECT_NEAR(r.w, 20, 1e-9);
  EXPECT_NEAR(r.h, 40, 1e-9);
  // Width in the parent's space; writing it sets the scale.
  EXPECT_NEAR(child->width(), 10, 1e-9);
  s->setWidth(40);
  EXPECT_NEAR(s->scaleX(), 2, 1e-9);
  // Hidden children count in bounds.
  auto hidden = box(100, 100, 10, 10);
  hidden->setVisible(false);
  auto c2 = std::make_shared<Clip>();
  c2->addChild(box(0, 0, 10, 10));
  c2->addChild(hidden);
  EXPECT_NEAR(c2->width(), 110, 1e-9);
}

TEST_F(DisplayTest, RotationNormalisedAlphaStoredAsWritten) {
  auto c = std::make_shared<Clip>();
  struct Case {
    // Results lie above -180 and up to 180, so -180 itself becomes 180 and -190 becomes 170.
    double in, out;
  } cases[] = {{360, 0}, {330, -30}, {180, 180}, {-180, 180}, {540, 180}, {-190, 170}};
  for (auto& k : cases) {
    c->setRotation(k.in);
    EXPECT_NEAR(c->rotation(), k.out, 1e-9) << k.in;
  }
  c->setAlpha(-0.2);
  EXPECT_DOUBLE_EQ(c->alpha(), -0.2);
}

TEST_F(DisplayTest, HalfOpenBoxTests) {
  auto s = box(0, 0, 10, 10);
  R.stage().addChild(s);
  EXPECT_TRUE(s->hitTestPoint(0, 0));
  // Left and top edges belong to the box, right and bottom edges do not.
  EXPECT_FALSE(s->hitTestPoint(10, 5));
  EXPECT_FALSE(s->hitTestPoint(5, 10));
  auto t = box(10, 0, 10, 10);  // touches the right edge only
  R.stage().addChild(t);
  EXPECT_FALSE(s->hitTestObject(*t));
  t->setX(-1);
  EXPECT_TRUE(s->hitTestObject(*t));
  // Geometric tests ignore visibility and alpha.
  s->setVisible(false);
  s->setAlpha(0);
  EXPECT_TRUE(s->hitTestPoint(5, 5, true));
}

TEST_F(DisplayTest, ShapeHitFollowsRotatedOutline) {
  auto c = std::make_shared<Clip>();
  auto s = box(-50, -5, 100, 10);  // a thin bar
  c->addChild(s);
  c->setPosition(400, 240);
  R.stage().addChild(c);
  EXPECT_TRUE(c->hitTestPoint(440, 240, true));
  c->setRotation(90);
  EXPECT_FALSE(c->hitTestPoint(440, 240, true));
  EXPECT_TRUE(c->hitTestPoint(400, 280, true));
  // After an exact quarter turn the bounding box is as thin as the bar, so the box test misses
  // too.
  EXPECT_TRUE(c->hitTestPoint(440, 240, false) == false);
}

TEST_F(DisplayTest, StageNoticesParentsFirstAndNotOnMoves) {
  std::vector<std::string> log;
  auto a = std::make_shared<Clip>(), b = std::make_shared<Clip>();
  a->setName("a"), b->setName("b");
  a->addChild(b);
  for (auto* n : {a.get(), b.get()}) {
    n->addListener(ev::kAddedToStage, this, [&log, n](Event&) { log.push_back("+" + n->name()); });
    n->addListener(ev::kRemovedFromStage, this, [&log, n](Event&) { log.push_back("-" + n->name()); });
  }
  R.stage().addChild(a);
  auto other = std::make_shared<Clip>();
  R.stage().addChild(other);
  other->addChild(b);  // on-stage to on-stage: no notice
  // Only b reports leaving: a is still on the stage and other has no listeners.
  R.stage().removeChild(other);
  EXPECT_EQ(log, (std::vector<std::string>{"+a", "+b", "-b"}));
}

TEST_F(DisplayTest, DetachedChildrenOutliveTheirParent) {
  auto child = std::make_shared<Clip>();
  {
    auto parent = std::make_shared<Clip>();
    parent->addChild(child);
  }
  // The dying parent must clear the child's back pointer, or it would dangle here.
  EXPECT_EQ(child->parent(), nullptr);
  child->setX(5);  // harmless
}

}  // namespace
