// What a library's load needs to know of its files (the natural extents of art placed without
// a box, the format and length of each sound), recorded beside the library in
// "library.files.json" when the content is made (tools/record_library_files.cpp), so that a
// load only looks at each file's size and modification time instead of opening it.
//
// An entry is used only while its file's size and modification time are the recorded ones; a
// missing or stale entry, or an unreadable record, makes the load read the file itself.
#pragma once
#include <cstdint>
#include <map>
#include <optional>
#include <string>

#include "runtime/geom.h"

namespace rt {

inline constexpr const char* kLibraryFilesName = "library.files.json";

struct FileFacts {
  int64_t size = -1;
  int64_t mtimeNs = 0;  // modification time, nanoseconds since 1970
  std::optional<Rect> extents;  // art: its natural extents
  // Sound: the header's rate, channels and length in frames (frames < 0: not a sound).
  int rate = 0, channels = 0;
  int64_t frames = -1;

  bool isSound() const { return frames >= 0; }
  // The same content facts (size, extents, sound header); the modification time is not
  // compared (a fresh checkout gives every file a new one).
  bool sameContent(const FileFacts& o) const;
};

// Path relative to the module folder -> facts.
using FileFactsMap = std::map<std::string, FileFacts>;

// The size and modification time of a regular file; false when there is none at `path`.
bool statFile(const std::string& path, int64_t* size, int64_t* mtimeNs);

// The record at `path`; empty when it is missing or cannot be read (entries that do not fit
// the format are skipped).
FileFactsMap readFileFacts(const std::string& path);
// The record as written: one entry a line, sorted by path, so a rerun gives no diff.
std::string fileFactsText(const FileFactsMap& facts);

}  // namespace rt
