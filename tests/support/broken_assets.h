// The game's packaged modules with one file damaged, as a broken build or a careless copy
// would leave them: a table of damages, and a copy of the assets folder with one applied.
#pragma once
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

namespace test_support {

struct ModuleDamage {
  const char* module;  // "main" or "fer_iesire"
  const char* what;
  std::function<void(const std::filesystem::path& folder)> apply;  // on the module's folder
  const char* reason;  // what the load failure says
};

inline void writeFile(const std::filesystem::path& p, const std::string& text) {
  std::ofstream(p, std::ios::binary | std::ios::trunc) << text;
}

// Keeps only the first `bytes` bytes of a file.
inline void truncateFile(const std::filesystem::path& p, std::uintmax_t bytes) {
  std::filesystem::resize_file(p, bytes);
}

// One damage per kind of packaged file of the hub and of the exit dialog.
inline const std::vector<ModuleDamage>& moduleDamages() {
  namespace fs = std::filesystem;
  static const std::vector<ModuleDamage> table = {
      {"main", "a truncated library", [](const fs::path& m) { truncateFile(m / "library.json", 3000); },
       "library.json: JSON syntax error"},
      {"main", "a mistyped library key",
       [](const fs::path& m) {
         std::ifstream in(m / "library.json");
         std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
         text.replace(text.find("\"frames\""), 8, "\"frmaes\"");
         writeFile(m / "library.json", text);
       },
       "unknown key \"frmaes\""},
      {"main", "a missing sound", [](const fs::path& m) { fs::remove(m / "sounds" / "magic.ogg"); },
       "sound \"magic\": file \"sounds/magic.ogg\" not found"},
      {"main", "a corrupt sound", [](const fs::path& m) { writeFile(m / "sounds" / "soundB.ogg", "OggS junk"); },
       "sound \"soundB\": cannot decode \"sounds/soundB.ogg\""},
      {"main", "a missing picture", [](const fs::path& m) { fs::remove(m / "art" / "zorelle.svg"); },
       "art file \"art/zorelle.svg\" not found"},
      {"main", "a broken picture", [](const fs::path& m) { writeFile(m / "art" / "zorelle.svg", "<svg"); },
       "art file \"art/zorelle.svg\" is not readable SVG"},
      {"fer_iesire", "a truncated library", [](const fs::path& m) { truncateFile(m / "library.json", 200); },
       "library.json: JSON syntax error"},
      {"fer_iesire", "a missing picture", [](const fs::path& m) { fs::remove(m / "art" / "panel.svg"); },
       "art file \"art/panel.svg\" not found"},
      {"fer_iesire", "a broken picture", [](const fs::path& m) { writeFile(m / "art" / "btn_yes.svg", "<svg><g>"); },
       "art file \"art/btn_yes.svg\" is not readable SVG"},
  };
  return table;
}

// `dir`/assets: the other modules and the fonts as links to the real folders in `real`, the
// damaged module a copy with the damage applied. Returns the new assets folder.
inline std::string brokenAssets(const std::string& real, const std::string& dir, const ModuleDamage& d) {
  namespace fs = std::filesystem;
  fs::path out = fs::path(dir) / "assets";
  fs::remove_all(out);
  fs::create_directories(out);
  for (const auto& e : fs::directory_iterator(real)) {
    const fs::path to = out / e.path().filename();
    if (e.path().filename() == d.module)
      fs::copy(e.path(), to, fs::copy_options::recursive);
    else
      fs::create_directory_symlink(fs::absolute(e.path()), to);
  }
  d.apply(out / d.module);
  return out.string();
}

}  // namespace test_support
