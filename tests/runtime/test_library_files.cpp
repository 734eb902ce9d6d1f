// The file facts recorded beside a library: a load takes what it needs of a file from its
// entry while the file keeps the recorded size and time, reads the file otherwise, and still
// fails on a missing file; and the records committed with the game describe their files.
#include <gtest/gtest.h>

#include <array>
#include <chrono>
#include <filesystem>
#include <functional>
#include <fstream>

#include "runtime/library.h"
#include "runtime/library_files.h"
#include "runtime/sound.h"
#include "runtime/symbol.h"

using namespace rt;
namespace fs = std::filesystem;

namespace {

const std::string kGood = std::string(ZORELLE_TEST_DIR) + "/fixtures/lib/good";

struct DecoderGuard {
  explicit DecoderGuard(Library::SoundDecoder d) : prev(Library::soundDecoder()) {
    Library::setSoundDecoder(std::move(d));
  }
  ~DecoderGuard() { Library::setSoundDecoder(prev); }
  Library::SoundDecoder prev;
};

void write(const fs::path& p, const std::string& text) {
  std::ofstream(p, std::ios::binary | std::ios::trunc) << text;
}

// A module with one piece of art placed without a box (30 x 10 at 0,0) and one sound, and a
// record of both whose facts are made up: a load that uses the record shows them.
class LibraryFilesTest : public ::testing::Test {
 protected:
  LibraryFilesTest() : decoder(&openSoundFile) {
    root = fs::temp_directory_path() /
           ("zorelle-libfiles-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) +
            "-" + ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(root);
    fs::create_directories(dir() / "art");
    fs::create_directories(dir() / "sounds");
    fs::copy_file(kGood + "/art/sized.svg", dir() / "art/a.svg");
    fs::copy_file(kGood + "/sounds/beep.wav", dir() / "sounds/s.wav");
    write(dir() / "library.json", R"({"main": "M", "sounds": {"s": "sounds/s.wav"},
      "symbols": {"M": {"children": [{"name": "pic", "art": "art/a.svg"}]}}})");
    std::string err;
    FileFactsMap used;
    EXPECT_TRUE(Library::loadFresh("m", root.string(), &err, &used)) << err;
    EXPECT_EQ(used.size(), 2u);
    used["art/a.svg"].extents = Rect::of(1, 2, 3, 4);
    used["sounds/s.wav"].frames = 22050;
    used["sounds/s.wav"].rate = 11025;
    used["sounds/s.wav"].channels = 1;
    write(dir() / kLibraryFilesName, fileFactsText(used));
  }
  ~LibraryFilesTest() override { fs::remove_all(root); }

  fs::path dir() const { return root / "m"; }
  std::shared_ptr<Library> load(std::string* err) { return Library::load("m", root.string(), err); }
  using Box = std::array<double, 4>;
  static Box extents(const Library& lib) {
    const Rect r = lib.symbol("M")->layers[0].spans[0].content.box;
    return {r.x, r.y, r.w, r.h};
  }

  DecoderGuard decoder;
  fs::path root;
};

TEST_F(LibraryFilesTest, FreshEntriesStandInForTheFilesStaleOrMissingOnesDoNot) {
  std::string err;
  auto real = Library::loadFresh("m", root.string(), &err, nullptr);
  ASSERT_TRUE(real) << err;
  const double realMs = real->sound("s")->lengthMs;
  EXPECT_EQ(extents(*real), (Box{0, 0, 30, 10}));

  auto lib = load(&err);
  ASSERT_TRUE(lib) << err;
  EXPECT_EQ(extents(*lib), (Box{1, 2, 3, 4}));
  EXPECT_EQ(lib->sound("s")->lengthMs, 2000);
  EXPECT_EQ(lib->sound("s")->rate, 11025);
  EXPECT_TRUE(lib->sound("s")->fromHeader);

  struct Case {
    const char* what;
    std::function<void(const fs::path&)> change;
    bool artFresh, soundFresh;
  };
  const Case cases[] = {
      {"the art file's time changed",
       [](const fs::path& d) {
         fs::last_write_time(d / "art/a.svg", fs::last_write_time(d / "art/a.svg") + std::chrono::seconds(1));
       },
       false, true},
      {"the sound's size changed (appended to)",
       [](const fs::path& d) { std::ofstream(d / "sounds/s.wav", std::ios::app | std::ios::binary) << '\0'; },
       true, false},
      {"the record is not JSON", [](const fs::path& d) { write(d / kLibraryFilesName, "{not json"); }, false, false},
      {"the record is gone", [](const fs::path& d) { fs::remove(d / kLibraryFilesName); }, false, false},
  };
  const std::string record = [&] {
    std::ifstream f(dir() / kLibraryFilesName);
    return std::string(std::istreambuf_iterator<char>(f), {});
  }();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    fs::copy_file(kGood + "/art/sized.svg", dir() / "art/a.svg", fs::copy_options::overwrite_existing);
    fs::copy_file(kGood + "/sounds/beep.wav", dir() / "sounds/s.wav", fs::copy_options::overwrite_existing);
    // The copies have new times: record them as they are now, then make the change.
    FileFactsMap now;
    ASSERT_TRUE(Library::loadFresh("m", root.string(), &err, &now)) << err;
    FileFactsMap faked = readFileFacts((dir() / kLibraryFilesName).string());
    if (faked.empty()) {
      write(dir() / kLibraryFilesName, record);
      faked = readFileFacts((dir() / kLibraryFilesName).string());
    }
    for (auto& [file, f] : faked) f.size = now[file].size, f.mtimeNs = now[file].mtimeNs;
    write(dir() / kLibraryFilesName, fileFactsText(faked));
    c.change(dir());
    auto l = load(&err);
    ASSERT_TRUE(l) << err;
    EXPECT_EQ(extents(*l), c.artFresh ? (Box{1, 2, 3, 4}) : (Box{0, 0, 30, 10}));
    EXPECT_DOUBLE_EQ(l->sound("s")->lengthMs, c.soundFresh ? 2000 : realMs);
  }
}

TEST_F(LibraryFilesTest, AMissingFileStillFailsTheLoadNamingIt) {
  std::string err;
  fs::remove(dir() / "art/a.svg");
  EXPECT_FALSE(load(&err));
  EXPECT_EQ(err, "library.json: symbol \"M\", frame 1: span \"pic\": art file \"art/a.svg\" not found");
  fs::copy_file(kGood + "/art/sized.svg", dir() / "art/a.svg");
  fs::remove(dir() / "sounds/s.wav");
  EXPECT_FALSE(load(&err));
  EXPECT_EQ(err, "library.json: sound \"s\": file \"sounds/s.wav\" not found");
}

// Every library of the game has its record, and each entry still describes its file (the
// size, the extents, the sound header: a checkout gives files new times, so those are not
// compared). After changing art or sounds, run build/zorelle_record_files and commit.
TEST(CommittedLibraryFiles, DescribeTheirFiles) {
  DecoderGuard decoder(&openSoundFile);
  const std::string assets = ZORELLE_SOURCE_DIR "/assets";
  int libraries = 0;
  for (auto& e : fs::directory_iterator(assets)) {
    if (!fs::is_regular_file(e.path() / "library.json")) continue;
    const std::string module = e.path().filename().string();
    SCOPED_TRACE(module);
    std::string err;
    FileFactsMap used;
    ASSERT_TRUE(Library::loadFresh(module, assets, &err, &used)) << err;
    FileFactsMap recorded = readFileFacts((e.path() / kLibraryFilesName).string());
    for (const auto& [file, facts] : used) {
      auto it = recorded.find(file);
      if (it == recorded.end()) ADD_FAILURE() << file << ": no entry (run build/zorelle_record_files)";
      else EXPECT_TRUE(it->second.sameContent(facts)) << file << ": stale entry (run build/zorelle_record_files)";
    }
    ++libraries;
  }
  EXPECT_GT(libraries, 3);
}

}  // namespace
