// Writes beside each module's library what loading it needs to know of its files
// (assets/<module>/library.files.json: the natural extents of art placed without a box, the
// format and length of each sound, with each file's size and modification time), so that the
// game's load looks at each file's size and time instead of opening it.
//
//   zorelle_record_files [--assets DIR] [--check] [MODULE ...]
//
// Without MODULE every folder of the assets folder that holds a library.json. --check writes
// nothing: it lists every file whose entry is missing or no longer describes it (size, extents,
// sound header; the modification time is left out, a checkout changes it) and exits with 1
// when there is any. Run it after changing art or sounds, and commit what it writes.
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>
#include <vector>

#include "runtime/library.h"
#include "runtime/library_files.h"
#include "runtime/sound.h"

namespace fs = std::filesystem;

int main(int argc, char** argv) {
  std::string assets = ZORELLE_SOURCE_DIR "/assets";
  bool check = false;
  std::vector<std::string> modules;
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    if (a == "--assets" && i + 1 < argc) assets = argv[++i];
    else if (a == "--check") check = true;
    else if (a == "--help" || (!a.empty() && a[0] == '-')) {
      std::cerr << "usage: zorelle_record_files [--assets DIR] [--check] [MODULE ...]\n";
      return a == "--help" ? 0 : 2;
    } else modules.push_back(a);
  }
  if (modules.empty()) {
    std::error_code ec;
    for (auto& e : fs::directory_iterator(assets, ec))
      if (fs::is_regular_file(e.path() / "library.json")) modules.push_back(e.path().filename());
    std::sort(modules.begin(), modules.end());
  }
  rt::Library::setSoundDecoder(&rt::openSoundFile);
  int stale = 0;
  for (const auto& m : modules) {
    std::string err;
    rt::FileFactsMap used;
    if (!rt::Library::loadFresh(m, assets, &err, &used)) {
      std::cerr << m << ": " << err << "\n";
      return 2;
    }
    const std::string path = assets + "/" + m + "/" + rt::kLibraryFilesName;
    if (check) {
      rt::FileFactsMap recorded = rt::readFileFacts(path);
      for (const auto& [file, facts] : used) {
        auto it = recorded.find(file);
        if (it == recorded.end() || !it->second.sameContent(facts)) {
          std::cout << m << ": " << file << (it == recorded.end() ? ": no entry" : ": stale entry")
                    << "\n";
          ++stale;
        }
      }
      continue;
    }
    if (used.empty()) {
      std::error_code ec;
      fs::remove(path, ec);
      continue;
    }
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << rt::fileFactsText(used);
    if (!out) {
      std::cerr << "cannot write " << path << "\n";
      return 2;
    }
    std::cout << path << ": " << used.size() << " files\n";
  }
  return stale ? 1 : 0;
}
