// Checks the `#include "..."` lines of a source tree against the layer table
// (cmake/layers.txt): a layer may include its own headers and those of the layers it builds
// on, directly or through others, and nothing else.
#pragma once
#include <map>
#include <set>
#include <string>
#include <vector>

namespace layering {

struct Layer {
  std::string name;
  // "dir/" (the files right in dir) or "dir/**" (dir and everything below it).
  std::vector<std::string> folders;
  std::vector<std::string> depends;
};

struct Table {
  std::vector<Layer> layers;

  // Reads the table's text; false with `error` set on a malformed line or an unknown layer.
  static bool parse(const std::string& text, Table* out, std::string* error);

  // The layer a file (path relative to the tree's root) belongs to, or "" for none.
  std::string owner(const std::string& path) const;
  // Every layer `layer` may include: itself and all it builds on, directly or not.
  std::set<std::string> reachable(const std::string& layer) const;
};

// The top folders whose sources are checked.
inline const std::vector<std::string> kCheckedFolders = {"runtime", "reusables", "shell",
                                                         "specialized", "app"};

// Every include in the checked folders under `root` that breaks the table, as
// "path:line: what is wrong" lines, in path order.
std::vector<std::string> check(const std::string& root, const Table& table);

// Inside one folder of a layer (its files right there, paths relative to `root`): a unit is a
// header and its source of one name (clock.h and clock.cpp); a private header
// `<name>_detail.h` belongs to the unit `<name>`. A unit includes another when any of its
// files does.

// Every include loop between the units of `folder`, one line per loop: the units around it and
// the file and line of each arrow ("timer -> runtime -> timer: runtime/timer.cpp:5,
// runtime/runtime.cpp:13").
std::vector<std::string> includeLoops(const std::string& root, const std::string& folder);

// A driver is a unit whose files include the platform's own headers (<SDL...>). Every driver
// that unit `core` reaches, directly or through other units, one line each with the chain of
// arrows ("runtime -> window: runtime/runtime.cpp:16").
std::vector<std::string> driversReached(const std::string& root, const std::string& folder,
                                        const std::string& core);

}  // namespace layering
