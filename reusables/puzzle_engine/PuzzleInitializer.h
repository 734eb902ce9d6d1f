// The settings record of the jigsaw engine: one public field per setting, filled by the caller
// before it builds a Puzzle2DEngine.
//
// C++ has no reflection, so the record carries a table of its fields in declaration order,
// each with a test "does it hold a value". Only the reference fields (picture class,
// container, creator object, preview frame class, preview position) can be empty.
#pragma once
#include <cmath>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "runtime/display.h"
#include "runtime/geom.h"

namespace rt {
class Clip;
class Library;
}  // namespace rt

namespace puzzle {

// A clip class of a module's library: its name and the library it is made from. Empty when
// no library holds that name.
class ClipClass {
 public:
  ClipClass() = default;
  ClipClass(std::shared_ptr<rt::Library> library, std::string name);
  // The class `name` of the current module's library; empty when the library has no such
  // symbol (or there is no current library).
  static ClipClass byName(const std::string& name);

  explicit operator bool() const { return static_cast<bool>(library_); }
  const std::string& name() const { return name_; }
  // A fresh instance in its authored state; null for an empty class.
  std::shared_ptr<rt::Clip> create() const;

 private:
  std::shared_ptr<rt::Library> library_;
  std::string name_;
};

struct PuzzleInitializer {
  // The picture to cut; the engine makes the hidden solved picture and the preview of it.
  ClipClass imageMCClass;
  // N, the number of pieces along each side. Not set: not a number.
  double gridSize = std::nan("");
  // The kind of cut; 1 is the tabbed cut, the only one there is.
  double piecesType = 1;
  // Where the engine builds the board.
  rt::ContainerRef containerMC;
  // Whoever set the board up; required, otherwise unused.
  std::shared_ptr<void> creatorObject;
  // S: the side in pixels of the picture's image surface and of the solved picture.
  double puzzleDisplayAreaSize = 400;
  // The sockets' colour, 0xAARRGGBB.
  uint32_t backgroundColor = 0xFF2D8CD7;
  // The frame shown around the preview picture.
  ClipClass previewContainer;
  // Where the preview frame stands in the container.
  std::optional<rt::Point> previewPosition = rt::Point{-210, 140};

  // One row per public field, in declaration order.
  struct Field {
    const char* name;
    bool (*holdsValue)(const PuzzleInitializer&);
  };
  static const std::vector<Field>& fields();
  // The names of the record's public fields, in declaration order.
  static std::vector<std::string> getPropertiesList();
  // Does the field of that name hold a value? False for a name the record does not have.
  bool holdsValue(const std::string& name) const;
};

}  // namespace puzzle
