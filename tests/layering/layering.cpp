/*
 * Reads include lines as plain text and reports those that break the layering, without running a
 * preprocessor. Two separate checks share the line reader quotedInclude(). check() maps each file
 * and each target to a layer through Table::owner() and accepts the pair if Table::reachable()
 * contains the target's layer. The other check builds a graph of units inside one folder with
 * readUnits(), and chain() searches it for loops and for paths to drivers. Files and units are
 * handled in sorted order, so the reports come out the same on each run.
 */
#include "layering.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace layering {

namespace fs = std::filesystem;

namespace {

// The file named by a line `#include "x"` (spaces allowed around `#`), or "" for any other line.
std::string quotedInclude(const std::string& line) {
  size_t i = line.find_first_not_of(" \t");
  if (i == std::string::npos || line[i] != '#') return "";
  // Searching again after the '#' accepts "#  include". A line starting with "//" has already
  // returned, so a commented-out include does not count.
  i = line.find_first_not_of(" \t", i + 1);
  if (i == std::string::npos || line.compare(i, 7, "include") != 0) return "";
  i = line.find_first_not_of(" \t", i + 7);
  if (i == std::string::npos || line[i] != '"') return "";
  const size_t end = line.find('"', i + 1);
  // An include without a closing quote, or with nothing between the quotes, counts as no include.
  return end == std::string::npos || end == i + 1 ? "" : line.substr(i + 1, end - i - 1);
}


std::vector<std::string> words(const std::string& text) {
  std::istringstream in(text);
  std::vector<std::string> out;
  for (std::string w; in >> w;) out.push_back(w);
  return out;
}

bool startsWith(const std::string& s, const std::string& prefix) {
  // For a string shorter than the prefix, compare() sees only what is there and reports a
  // difference, so no length check is needed.
  return s.compare(0, prefix.size(), prefix) == 0;
}

// "a/b/../c/./d" -> "a/c/d"; empty when it climbs above the root.
std::string normalise(const std::string& path) {
  std::vector<std::string> parts;
  std::stringstream in(path);
  for (std::string p; std::getline(in, p, '/');) {
    // Empty parts come from doubled or leading slashes and are dropped like ".". Example:
    // "specialized/Niv1/clips/../Castle.h" pops "clips" and gives "specialized/Niv1/Castle.h".
    if (p.empty() || p == ".") continue;
    if (p == "..") {
      if (parts.empty()) return "";
      parts.pop_back();
    } else {
      parts.push_back(p);
    }
  }
  std::string out;
  for (auto& p : parts) out += (out.empty() ? "" : "/") + p;
  return out;
}

bool isSource(const fs::path& p) {
  const std::string ext = p.extension().string();
  return ext == ".h" || ext == ".cpp" || ext == ".hpp" || ext == ".cc";
}

}  // namespace

// The table is built in a local and moved to the caller only at the end, so on failure *out keeps
// its old content and only *error is written.
bool Table::parse(const std::string& text, Table* out, std::string* error) {
  Table t;
  std::istringstream in(text);
  int lineNo = 0;
  for (std::string line; std::getline(in, line);) {
    ++lineNo;
    // Without a '#', find() gives npos and the whole line is kept.
    line = line.substr(0, line.find('#'));
    if (words(line).empty()) continue;
    // Starts with one empty part to take the text before the first '|'. Each bar opens another, so
    // two bars give three parts, even if the last is empty.
    std::vector<std::string> parts(1);
    for (char c : line) {
      if (c == '|') parts.emplace_back();
      else parts.back() += c;
    }
    auto head = words(parts[0]);
    // The second word of the head must be present but is not stored.
    if (parts.size() != 3 || head.size() != 2) {
      *error = "line " + std::to_string(lineNo) + ": not 'name namespace | folders | depends on'";
      return false;
    }
    Layer l{head[0], words(parts[1]), words(parts[2])};
    // Only layers from earlier lines are known here, so a layer can depend neither on itself nor
    // on a later one. A parsed table therefore has no cycles.
    for (auto& d : l.depends)
      if (std::none_of(t.layers.begin(), t.layers.end(), [&](const Layer& k) { return k.name == d; })) {
        *error = "line " + std::to_string(lineNo) + ": " + l.name + " depends on " + d +
                 ", which is not above it";
        return false;
      }
    t.layers.push_back(std::move(l));
  }
  *out = std::move(t);
  return true;
}

std::string Table::owner(const std::string& path) const {
  // Keeps the trailing slash: "runtime/clip.h" gives "runtime/", and a file right at the root
  // gives "", which matches no folder.
  const std::string dir = path.find('/') == std::string::npos ? "" : path.substr(0, path.rfind('/') + 1);
  std::string best;
  size_t bestLength = 0;
  for (auto& l : layers)
    for (auto& f : l.folders) {
      const bool tree = f.size() > 3 && f.compare(f.size() - 3, 3, "/**") == 0;
      const std::string base = tree ? f.substr(0, f.size() - 2) : f;  // "dir/"
      const bool match = tree ? startsWith(dir, base) : dir == base;
      // The longest matching folder wins, so a nested folder can belong to another layer than the
      // tree around it. At equal length the later entry wins.
      if (match && base.size() >= bestLength) best = l.name, bestLength = base.size();
    }
  return best;
}

std::set<std::string> Table::reachable(const std::string& layer) const {
  std::set<std::string> seen;
  std::vector<std::string> todo = {layer};
  while (!todo.empty()) {
    std::string l = todo.back();
    todo.pop_back();
    // A layer reached by several ways is expanded once, which also ends the walk if a table edited
    // by hand holds a cycle.
    if (!seen.insert(l).second) continue;
    for (auto& k : layers)
      if (k.name == l) todo.insert(todo.end(), k.depends.begin(), k.depends.end());
  }
  return seen;
}

std::vector<std::string> check(const std::string& root, const Table& table) {
  std::vector<std::string> files;
  for (auto& top : kCheckedFolders) {
    std::error_code ec;
    // A top folder that doesn't exist is skipped, so small trees need not have them all.
    if (!fs::is_directory(fs::path(root) / top, ec)) continue;
    for (auto it = fs::recursive_directory_iterator(fs::path(root) / top, ec);
         it != fs::recursive_directory_iterator(); it.increment(ec))
      if (it->is_regular_file(ec) && isSource(it->path()))
        files.push_back(fs::relative(it->path(), root, ec).generic_string());
  }
  // Directory iteration has no fixed order; sorting keeps the reports in path order.
  std::sort(files.begin(), files.end());

  std::vector<std::string> problems;
  for (auto& file : files) {
    const std::string from = table.owner(file);
    if (from.empty()) {
      problems.push_back(file + ": lies in a folder that belongs to no layer");
      continue;
    }
    const auto allowed = table.reachable(from);
    std::ifstream in(fs::path(root) / file);
    int lineNo = 0;
    for (std::string line; std::getline(in, line);) {
      ++lineNo;
      const std::string written = quotedInclude(line);
      if (written.empty()) continue;
      // Paths from the root start with a top folder; anything else is beside the includer.
      const std::string first = written.substr(0, written.find('/'));
      // "tests" is added because it is not a checked folder. Otherwise an include of "tests/x.h"
      // would be looked up beside the including file.
      const bool fromRoot = first == "tests" || std::find(kCheckedFolders.begin(), kCheckedFolders.end(),
                                                          first) != kCheckedFolders.end();
      // Only the path is worked out; the target need not exist. From "specialized/Title.cpp",
      // "Niv1/scene/Gate.h" becomes "specialized/Niv1/scene/Gate.h".
      const std::string target =
          normalise(fromRoot ? written : file.substr(0, file.rfind('/') + 1) + written);
      const std::string where = file + ":" + std::to_string(lineNo) + ": ";
      // An empty target is a path that climbed above the root.
      if (target.empty() || startsWith(target, "tests/")) {
        problems.push_back(where + "includes \"" + written + "\", which is no part of the game");
        continue;
      }
      const std::string to = table.owner(target);
      if (to.empty())
        problems.push_back(where + "includes \"" + written + "\", which belongs to no layer");
      else if (!allowed.count(to))
        problems.push_back(where + "includes \"" + written + "\": the arrow " + from + " -> " + to +
                           " is not in the layer table");
    }
  }
  return problems;
}

namespace {

struct Arrow {
  std::string to, where;  // the included unit; "file:line" of the include
};
struct Units {
  // chain() returns pointers into these vectors, so a Units must stay alive and unchanged while
  // its chains are in use.
  std::map<std::string, std::vector<Arrow>> arrows;  // unit -> the units it includes
  std::set<std::string> drivers;
};

std::string unitOf(const std::string& fileName) {
  std::string stem = fileName.substr(0, fileName.rfind('.'));
  const std::string detail = "_detail";
  // "render_detail.h" becomes "render". A stem that is just "_detail" is kept, since the unit
  // would have no name.
  if (stem.size() > detail.size() && stem.compare(stem.size() - detail.size(), detail.size(), detail) == 0)
    stem.resize(stem.size() - detail.size());
  return stem;
}

Units readUnits(const std::string& root, const std::string& folder) {
  Units units;
  std::vector<fs::path> files;
  std::error_code ec;
  for (auto it = fs::directory_iterator(fs::path(root) / folder, ec); it != fs::directory_iterator();
       it.increment(ec))
    if (it->is_regular_file(ec) && isSource(it->path())) files.push_back(it->path());
  std::sort(files.begin(), files.end());
  const std::string prefix = folder + "/";
  for (auto& f : files) {
    const std::string unit = unitOf(f.filename().string());
    // Creates the entry even for a unit that includes nothing.
    units.arrows[unit];
    std::ifstream in(f);
    int lineNo = 0;
    for (std::string line; std::getline(in, line);) {
      ++lineNo;
      const size_t hash = line.find_first_not_of(" \t");
      if (hash != std::string::npos && line[hash] == '#' && line.find("include") != std::string::npos &&
          line.find("<SDL") != std::string::npos)
        units.drivers.insert(unit);
      const std::string written = quotedInclude(line);
      // Lines without a quoted include give "" and fall out here too, as do files in subfolders.
      if (!startsWith(written, prefix) || written.find('/', prefix.size()) != std::string::npos) continue;
      const std::string to = unitOf(written.substr(prefix.size()));
      // A source including its own header is no arrow, or nearly each unit would be a loop.
      if (to == unit) continue;
      units.arrows[unit].push_back({to, prefix + f.filename().string() + ":" + std::to_string(lineNo)});
    }
  }
  return units;
}

// The shortest chain of arrows from `from` to `to` (empty when there is none).
std::vector<const Arrow*> chain(const Units& units, const std::string& from, const std::string& to) {
  std::map<std::string, const Arrow*> via;  // unit -> the arrow it was first reached by
  std::map<std::string, std::string> back;
  std::vector<std::string> todo = {from};
  for (size_t i = 0; i < todo.size(); ++i) {
    auto it = units.arrows.find(todo[i]);
    if (it == units.arrows.end()) continue;
    for (const Arrow& a : it->second) {
      if (via.count(a.to)) continue;
      via[a.to] = &a;
      back[a.to] = todo[i];
      if (a.to == to) {
        std::vector<const Arrow*> out;
        // Walks back from the target and inserts at the front, so the arrows end up in travel
        // order. The stop is tested after the insert, because in a loop the walk begins at the
        // start unit itself.
        for (std::string p = to;; p = back[p]) {
          out.insert(out.begin(), via[p]);
          if (back[p] == from) break;
        }
        return out;
      }
      todo.push_back(a.to);
    }
  }
  return {};
}

std::string describe(const std::string& from, const std::vector<const Arrow*>& arrows) {
  std::string units = from, places;
  for (const Arrow* a : arrows) {
    units += " -> " + a->to;
    places += (places.empty() ? "" : ", ") + a->where;
  }
  return units + ": " + places;
}

}  // namespace

std::vector<std::string> includeLoops(const std::string& root, const std::string& folder) {
  const Units units = readUnits(root, folder);
  std::vector<std::string> loops;
  std::set<std::string> inLoop;  // each loop is told once, from its first unit by name
  for (auto& [unit, arrows] : units.arrows) {
    if (inLoop.count(unit)) continue;
    auto loop = chain(units, unit, unit);
    if (loop.empty()) continue;
    // The last arrow leads back to the unit, so this marks all members, the unit included.
    for (const Arrow* a : loop) inLoop.insert(a->to);
    loops.push_back(describe(unit, loop));
  }
  return loops;
}

std::vector<std::string> driversReached(const std::string& root, const std::string& folder,
                                        const std::string& core) {
  const Units units = readUnits(root, folder);
  std::vector<std::string> found;
  for (const std::string& driver : units.drivers) {
    // The core itself may be a driver; only others it reaches are reported.
    if (driver == core) continue;
    auto path = chain(units, core, driver);
    if (!path.empty()) found.push_back(describe(core, path));
  }
  return found;
}

}  // namespace layering
