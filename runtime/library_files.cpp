// The recorded facts of a library's files (see library_files.h).
#include "runtime/library_files.h"

#include <sys/stat.h>

#include <cmath>
#include <nlohmann/json.hpp>
#include <sstream>

#include "runtime/library_values.h"

namespace rt {

bool FileFacts::sameContent(const FileFacts& o) const {
  auto sameBox = [](const std::optional<Rect>& a, const std::optional<Rect>& b) {
    // A box on one side only is a difference, and two missing boxes are equal. Coordinates are
    // compared exactly, with no tolerance.
    if (a.has_value() != b.has_value()) return false;
    if (!a) return true;
    return a->x == b->x && a->y == b->y && a->w == b->w && a->h == b->h;
  };
  return size == o.size && sameBox(extents, o.extents) && rate == o.rate &&
         channels == o.channels && frames == o.frames;
}

bool statFile(const std::string& path, int64_t* size, int64_t* mtimeNs) {
  struct stat st;
  // stat follows symbolic links, so a link to a regular file counts while a folder does not. On
  // false neither output is written.
  if (::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return false;
  *size = static_cast<int64_t>(st.st_size);
  *mtimeNs = static_cast<int64_t>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
  return true;
}

FileFactsMap readFileFacts(const std::string& path) {
  FileFactsMap out;
  bool ok = false;
  std::string text = library_format::readFile(path, &ok);
  if (!ok) return out;
  // With exceptions turned off, a syntax error gives a discarded value, which is not an object, so
  // the next check returns the empty map.
  nlohmann::json doc = nlohmann::json::parse(text, nullptr, false);
  if (!doc.is_object() || !doc.contains("files") || !doc["files"].is_object()) return out;
  for (auto& [name, e] : doc["files"].items()) {
    if (!e.is_object() || !e.contains("size") || !e["size"].is_number_integer() ||
        !e.contains("mtime") || !e["mtime"].is_number_integer())
      continue;
    FileFacts f;
    f.size = e["size"].get<int64_t>();
    f.mtimeNs = e["mtime"].get<int64_t>();
    if (e.contains("extents")) {
      const auto& b = e["extents"];
      if (!b.is_array() || b.size() != 4) continue;
      bool numbers = true;
      // The order of the tests matters: is_number stands before get, which would throw on a
      // string, and after one bad value the rest are not converted.
      for (auto& v : b) numbers = numbers && v.is_number() && std::isfinite(v.get<double>());
      if (!numbers) continue;
      f.extents = Rect::of(b[0].get<double>(), b[1].get<double>(), b[2].get<double>(),
                           b[3].get<double>());
    }
    // The three sound fields stand or fall together. A missing or out-of-range one drops the whole
    // entry, its extents included, so the file counts as unrecorded.
    if (e.contains("frames")) {
      if (!e["frames"].is_number_integer() || !e.contains("rate") ||
          !e["rate"].is_number_integer() || !e.contains("channels") ||
          !e["channels"].is_number_integer())
        continue;
      f.frames = e["frames"].get<int64_t>();
      f.rate = e["rate"].get<int>();
      f.channels = e["channels"].get<int>();
      if (f.frames < 0 || f.rate <= 0 || f.channels < 1 || f.channels > 2) continue;
    }
    // Size and time alone say nothing about the content, so such an entry is dropped like a
    // missing one.
    if (!f.extents && !f.isSound()) continue;
    out[name] = f;
  }
  return out;
}

std::string fileFactsText(const FileFactsMap& facts) {
  std::ostringstream s;
  s << "{\n  \"about\": \"what loading the library needs of its files, written by "
       "tools/record_library_files.cpp; an entry counts while its file keeps this size and "
       "modification time\",\n  \"files\": {";
  bool first = true;
  for (const auto& [name, f] : facts) {
    nlohmann::json e;
    e["size"] = f.size;
    e["mtime"] = f.mtimeNs;
    if (f.extents) e["extents"] = {f.extents->x, f.extents->y, f.extents->w, f.extents->h};
    if (f.isSound()) {
      e["rate"] = f.rate;
      e["channels"] = f.channels;
      e["frames"] = f.frames;
    }
    // The name goes through the JSON library too, so quotes and backslashes in a path are escaped.
    // The separator comes before each entry, which leaves no comma after the last.
    s << (first ? "\n" : ",\n") << "    " << nlohmann::json(name).dump() << ": " << e.dump();
    first = false;
  }
  // With no entries the brace closes on the line that opened it, giving "files": {}.
  s << (first ? "}\n}\n" : "\n  }\n}\n");
  return s.str();
}

}  // namespace rt
