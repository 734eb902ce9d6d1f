// The settings record and what construction refuses before it touches the container.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "tests/puzzle_engine/puzzle_fixture.h"

using namespace puzzle_test;
using puzzle::PuzzleInitializer;

namespace {

// Checks the settings record's defaults, then damages one setting at a time and reads the refusal
// through errorOf. The refusal tests also look at the fixture's container afterwards, since a
// refused construction must leave it without children. The last test calls the container check
// directly, without building an engine.
class PuzzleSettings : public PuzzleTest {};

// Returns the refusal's message, or an empty string when construction succeeds. The engine is not
// kept, so a successful call tests acceptance only. Exceptions other than PuzzleError pass through
// and fail the test.
std::string errorOf(const PuzzleInitializer& s) {
  try {
    puzzle::Puzzle2DEngine::create(s);
  } catch (const puzzle::PuzzleError& e) {
    return e.what();
  }
  return "";
}

TEST_F(PuzzleSettings, FieldsAreListedInDeclarationOrderWithTheirDefaults) {
  EXPECT_EQ(PuzzleInitializer::getPropertiesList(),
            (std::vector<std::string>{"imageMCClass", "gridSize", "piecesType", "containerMC", "creatorObject",
                                      "puzzleDisplayAreaSize", "backgroundColor", "previewContainer",
                                      "previewPosition"}));
  PuzzleInitializer empty;
  // NaN compares unequal even to itself, so an equality check could not confirm this default.
  EXPECT_TRUE(std::isnan(empty.gridSize));
  EXPECT_EQ(empty.piecesType, 1);
  EXPECT_EQ(empty.puzzleDisplayAreaSize, 400);
  EXPECT_EQ(empty.backgroundColor, 0xFF2D8CD7u);
  ASSERT_TRUE(empty.previewPosition);
  EXPECT_EQ(empty.previewPosition->x, -210);
  EXPECT_EQ(empty.previewPosition->y, 140);
  // Only the reference fields can be empty.
  for (const std::string& name : PuzzleInitializer::getPropertiesList()) {
    const bool reference = name == "imageMCClass" || name == "containerMC" || name == "creatorObject" ||
                           name == "previewContainer";
    // gridSize counts as holding a value although its default is NaN; its range is refused
    // separately, with the "is invalid!" message.
    EXPECT_EQ(empty.holdsValue(name), !reference) << name;
  }
}

TEST_F(PuzzleSettings, AMissingReferenceIsNamedAndTheContainerIsLeftAlone) {
  const std::vector<std::pair<std::string, std::function<void(PuzzleInitializer&)>>> cases = {
      {"imageMCClass", [](PuzzleInitializer& s) { s.imageMCClass = {}; }},
      {"containerMC", [](PuzzleInitializer& s) { s.containerMC = nullptr; }},
      {"creatorObject", [](PuzzleInitializer& s) { s.creatorObject = nullptr; }},
      {"previewContainer", [](PuzzleInitializer& s) { s.previewContainer = {}; }},
      {"previewPosition", [](PuzzleInitializer& s) { s.previewPosition.reset(); }},
  };
  for (const auto& [field, clear] : cases) {
    // A fresh record for each case keeps exactly one field missing, so the message must name that
    // field.
    PuzzleInitializer s = settings(3);
    clear(s);
    EXPECT_EQ(errorOf(s), "Puzzle2dEngine." + field + " is required and missing!");
    EXPECT_EQ(container->numChildren(), 0) << field;
  }
  // A class the library does not hold is a missing class.
  PuzzleInitializer s = settings(3);
  s.previewContainer = puzzle::ClipClass(lib, "no_such_frame");
  EXPECT_EQ(errorOf(s), "Puzzle2dEngine.previewContainer is required and missing!");
  rt::ScopeGuard inModule(R.rootScope());
  EXPECT_FALSE(puzzle::ClipClass::byName("no_such_picture"));
  EXPECT_TRUE(puzzle::ClipClass::byName("picture"));
}

TEST_F(PuzzleSettings, AGridSizeThatCannotBeCutStopsConstruction) {
  // 400 / 267 rounds to cells of 1 pixel.
  for (double n : {0.0, -3.0, 0.5, 2.5, std::nan(""), double(INFINITY), 267.0, 1e9}) {
    // 400 / 267 is about 1.498, hence the 1 pixel; 1e9 rounds to 0, and 0.5 and 2.5 are not whole
    // numbers.
    EXPECT_EQ(errorOf(settings(n)), "Puzzle2dEngine.gridSize is invalid!") << n;
    EXPECT_EQ(container->numChildren(), 0) << n;
  }
  R.random().script({0.5});
  // One piece a side is the smallest size accepted. It comes after the loop, whose checks need a
  // container that no engine has filled.
  EXPECT_EQ(errorOf(settings(1)), "");
}

TEST_F(PuzzleSettings, TheBoardContainerMustBeEmptyAndUnscaled) {
  EXPECT_TRUE(puzzle::containerFitsBoard(*container, 400));
  container->setScale(0.5);
  EXPECT_FALSE(puzzle::containerFitsBoard(*container, 400));
  // With the scale back at 1, the next refusal can come only from the added shape, 450 wide
  // against a board of 400.
  container->setScale(1);
  auto extra = std::make_shared<rt::Shape>();
  extra->graphics().drawRect(0, 0, 450, 10);
  container->addChild(extra);
  EXPECT_FALSE(puzzle::containerFitsBoard(*container, 400));
}

}  // namespace
