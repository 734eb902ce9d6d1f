/*
 * Backs the settings record with a hand-written field table, and resolves clip classes by name
 * against a library. Both the name list and the lookup by name read that one table, so they cannot
 * disagree.
 */
#include "reusables/puzzle_engine/PuzzleInitializer.h"

#include "runtime/clip.h"
#include "runtime/library.h"

namespace puzzle {

ClipClass::ClipClass(std::shared_ptr<rt::Library> library, std::string name)
    : library_(std::move(library)), name_(std::move(name)) {
  // Dropping the library is what marks the class empty: the bool test turns false and create()
  // returns null, while name() still gives the requested name.
  if (library_ && !library_->symbol(name_)) library_.reset();
}

ClipClass ClipClass::byName(const std::string& name) { return ClipClass(rt::Library::current(), name); }

std::shared_ptr<rt::Clip> ClipClass::create() const { return library_ ? library_->create(name_) : nullptr; }

const std::vector<PuzzleInitializer::Field>& PuzzleInitializer::fields() {
  using P = PuzzleInitializer;
  // A new field needs a row here, in declaration order. Plain value fields answer true whatever
  // they contain, so a gridSize still at NaN counts as held and its range has to be checked
  // separately.
  static const std::vector<Field> kFields = {
      {"imageMCClass", [](const P& p) { return static_cast<bool>(p.imageMCClass); }},
      {"gridSize", [](const P&) { return true; }},
      {"piecesType", [](const P&) { return true; }},
      {"containerMC", [](const P& p) { return static_cast<bool>(p.containerMC); }},
      {"creatorObject", [](const P& p) { return static_cast<bool>(p.creatorObject); }},
      {"puzzleDisplayAreaSize", [](const P&) { return true; }},
      {"backgroundColor", [](const P&) { return true; }},
      {"previewContainer", [](const P& p) { return static_cast<bool>(p.previewContainer); }},
      {"previewPosition", [](const P& p) { return p.previewPosition.has_value(); }},
  };
  return kFields;
}

std::vector<std::string> PuzzleInitializer::getPropertiesList() {
  std::vector<std::string> names;
  for (const Field& f : fields()) names.emplace_back(f.name);
  return names;
}

bool PuzzleInitializer::holdsValue(const std::string& name) const {
  for (const Field& f : fields())
    if (name == f.name) return f.holdsValue(*this);
  return false;
}

}  // namespace puzzle
