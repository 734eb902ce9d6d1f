// The persisted store: round trips across runs, typed reads, corrupt files, atomic writes,
// write errors and when files are written.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <set>
#include <sstream>

#include "runtime/runtime.h"
#include "runtime/store.h"
#include "runtime/trace.h"

namespace fs = std::filesystem;
using namespace rt;

namespace {

class StoreTest : public ::testing::Test {
 protected:
  StoreTest() {
    setTraceEcho(false);
    clearTrace();
    char tmpl[] = "/tmp/zorelle-store-XXXXXX";
    dir = mkdtemp(tmpl);
  }
  ~StoreTest() override { fs::remove_all(dir); }

  RuntimeOptions opts() const {
    RuntimeOptions o;
    o.dataDir = dir;
    return o;
  }
  std::string file(const std::string& name) const { return dir + "/" + name; }
  std::string slurp(const std::string& name) const {
    std::ifstream in(file(name), std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
  }
  void put(const std::string& name, const std::string& text) const {
    std::ofstream(file(name), std::ios::binary) << text;
  }
  std::set<std::string> listing() const {
    std::set<std::string> names;
    for (auto& e : fs::directory_iterator(dir)) names.insert(e.path().filename().string());
    return names;
  }

  std::string dir;
};

TEST_F(StoreTest, ValuesSurviveIntoTheNextRun) {
  {
    Runtime R(opts());
    Store& s = R.stores().open("level");
    s.set("punctaj", 690);
    s.set("ratio", 0.25);
    s.set("f1", false);
    s.set("name", "Zorelle \xC8\x99i prietenii");  // UTF-8 text
    s.set("arrPunctaj", std::vector<double>{380, 160, 150, 0, 0, 0, 0, 0, 0, 1.5});
    s.setListEntry("arrPunctaj", 3, 42);
    R.step();
    EXPECT_TRUE(fs::exists(file("level.json")));
    // Written at exit even without a tick after the change.
    s.set("l2", 1);
  }
  Runtime R(opts());
  Store& s = Store::open("level");
  EXPECT_EQ(s.getInt("punctaj"), 690);
  EXPECT_EQ(s.getNumber("ratio"), 0.25);
  EXPECT_EQ(s.getBool("f1"), false);
  EXPECT_EQ(s.getString("name"), "Zorelle \xC8\x99i prietenii");
  EXPECT_EQ(s.getNumberList("arrPunctaj"),
            (std::vector<double>{380, 160, 150, 42, 0, 0, 0, 0, 0, 1.5}));
  EXPECT_EQ(s.getInt("l2"), 1);
  EXPECT_FALSE(s.has("l3"));
  EXPECT_EQ(s.getInt("l3"), std::nullopt);
  // Another name is another record.
  EXPECT_FALSE(R.stores().open("other").has("punctaj"));
}

TEST_F(StoreTest, AValueOfAnotherTypeReadsAsMissing) {
  put("level.json", R"({"i": 3, "neg": -7, "f": 3.5, "f0": 3.0, "huge": 10000000000,
    "b": true, "s": "3", "l": [1, 2.5], "mixed": [1, "x"], "o": {"a": 1}, "n": null,
    "empty": []})");
  Runtime R(opts());
  Store& s = R.stores().open("level");
  enum Kind { Int, Number, Bool, String, List };
  struct Case {
    const char* key;
    Kind kind;
    bool present;
  };
  const Case cases[] = {
      {"i", Int, true},         {"neg", Int, true},     {"i", Number, true},
      {"f", Int, false},        {"f0", Int, false},     {"f", Number, true},
      {"huge", Int, false},     {"huge", Number, true}, {"b", Bool, true},
      {"b", Int, false},        {"i", Bool, false},     {"s", String, true},
      {"s", Int, false},        {"i", String, false},   {"l", List, true},
      {"mixed", List, false},   {"o", List, false},     {"l", Number, false},
      {"n", Int, false},        {"n", String, false},   {"empty", List, true},
      {"missing", Number, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.key) + " as kind " + std::to_string(c.kind));
    bool got = false;
    switch (c.kind) {
      case Int: got = s.getInt(c.key).has_value(); break;
      case Number: got = s.getNumber(c.key).has_value(); break;
      case Bool: got = s.getBool(c.key).has_value(); break;
      case String: got = s.getString(c.key).has_value(); break;
      case List: got = s.getNumberList(c.key).has_value(); break;
    }
    EXPECT_EQ(got, c.present);
  }
  EXPECT_EQ(s.getInt("neg"), -7);
  EXPECT_EQ(s.getNumberList("l"), (std::vector<double>{1, 2.5}));
  // Writing a value of the asked type repairs the key.
  s.set("f", 4);
  EXPECT_EQ(s.getInt("f"), 4);
}

TEST_F(StoreTest, ACorruptFileIsKeptAsideAndTheBackupIsRead) {
  const std::string bad[] = {"{\"punctaj\": 12", "", "[1, 2, 3]", "\x89PNG garbage"};
  for (int n = 1; n <= 4; ++n) {
    const std::string& text = bad[n - 1];
    SCOPED_TRACE("bad file " + std::to_string(n));
    put("level.json", text);
    clearTrace();
    Runtime R(opts());
    Store& s = R.stores().open("level");
    const std::string aside = "level.json.corrupt-" + std::to_string(n);
    EXPECT_TRUE(traceContains(": kept aside as " + aside));
    EXPECT_EQ(slurp(aside), text);  // earlier ones are never overwritten
    if (n == 1) {
      // Nothing was ever written well: no backup, the store starts empty.
      EXPECT_TRUE(traceContains("[runtime] store level: no backup level.json.bak: starting empty"));
      EXPECT_FALSE(s.has("punctaj"));
    } else {
      // The backup holds the record of the run before.
      EXPECT_TRUE(traceContains("[runtime] store level: read the backup level.json.bak"));
      EXPECT_EQ(s.getInt("punctaj"), n - 1);
    }
    EXPECT_FALSE(fs::exists(file("level.json")));
    s.set("punctaj", n);
    R.step();
    EXPECT_EQ(slurp("level.json"), slurp("level.json.bak"));
  }
}

TEST_F(StoreTest, TheFileIsReplacedWholeAndNoTempFileStays) {
  Runtime R(opts());
  Store& s = R.stores().open("level");
  s.set("punctaj", 1);
  R.step();
  // A second name for the old file: an in-place rewrite would change what it shows.
  fs::create_hard_link(file("level.json"), file("old-link"));
  const std::string before = slurp("old-link");
  s.set("punctaj", 2);
  R.step();
  EXPECT_EQ(slurp("old-link"), before);
  EXPECT_NE(slurp("level.json"), before);
  // The backup beside it is the same record, written the same way.
  EXPECT_EQ(slurp("level.json.bak"), slurp("level.json"));
  EXPECT_EQ(listing(), (std::set<std::string>{"level.json", "level.json.bak", "old-link"}));
}

TEST_F(StoreTest, WriteErrorsAreTracedNeverThrown) {
  // A data folder that cannot exist: its parent is a plain file (fails for root too).
  put("plain", "x");
  RuntimeOptions o;
  o.dataDir = file("plain") + "/data";
  {
    Runtime R(o);
    Store& s = R.stores().open("level");
    s.set("punctaj", 5);
    EXPECT_NO_THROW(R.step());
    EXPECT_TRUE(traceContains("[runtime] store level: write failed: "));
    EXPECT_EQ(s.getInt("punctaj"), 5);  // the game goes on with its values
    // The failed write is tried again at deactivation and exit.
    clearTrace();
    R.setActive(false);
    EXPECT_TRUE(traceContains("[runtime] store level: write failed: "));
    clearTrace();
  }
  EXPECT_TRUE(traceContains("[runtime] store level: write failed: "));

  // A folder put where the file goes while the game runs: the rename fails, the old record
  // stays whole and no temporary file is left behind.
  fs::create_directory(file("busy"));
  o.dataDir = file("busy");
  clearTrace();
  Runtime R(o);
  Store& s = R.stores().open("level");
  fs::create_directories(file("busy/level.json/inside"));
  s.set("punctaj", 5);
  R.step();
  EXPECT_TRUE(traceContains("[runtime] store level: write failed: "));
  EXPECT_TRUE(fs::is_directory(file("busy/level.json/inside")));
  for (auto& e : fs::directory_iterator(file("busy")))
    EXPECT_EQ(e.path().filename().string().find(".tmp"), std::string::npos) << e.path();
}

TEST_F(StoreTest, WrittenOnlyAtTheEndOfTicksThatChangedIt) {
  Runtime R(opts());
  Store& s = R.stores().open("level");
  EXPECT_FALSE(fs::exists(file("level.json")));  // opening writes nothing
  R.run(3);
  EXPECT_EQ(s.writeCount(), 0);

  // Changed between ticks (as by code of the tick just run): written at the next tick's end.
  s.set("punctaj", 10);
  s.set("punctaj", 20);
  s.set("f1", true);
  EXPECT_EQ(s.writeCount(), 0);
  R.step();
  EXPECT_EQ(s.writeCount(), 1);

  // Changed inside a tick: written at the end of that same tick.
  R.post([&] { s.set("punctaj", 30); });
  R.step();
  EXPECT_EQ(s.writeCount(), 2);

  // Idle ticks and writes of the value already there change nothing on disk.
  R.run(5);
  s.set("punctaj", 30);
  s.set("f1", true);
  R.step();
  EXPECT_EQ(s.writeCount(), 2);
  // An int and a number of the same value are different values.
  s.set("punctaj", 30.0);
  R.step();
  EXPECT_EQ(s.writeCount(), 3);
  EXPECT_EQ(s.getInt("punctaj"), std::nullopt);

  // Deactivation writes only what waits to be written.
  R.setActive(false);
  EXPECT_EQ(s.writeCount(), 3);
  s.set("f1", false);
  R.setActive(true);
  R.setActive(false);
  EXPECT_EQ(s.writeCount(), 4);
}

TEST_F(StoreTest, TheDataFolderIsMadeWhenMissing) {
  RuntimeOptions o;
  o.dataDir = dir + "/deep/er";
  Runtime R(o);
  R.stores().open("level").set("l1", 1);
  R.step();
  EXPECT_TRUE(fs::exists(dir + "/deep/er/level.json"));
}

// What the next start makes of a damaged or odd store folder, once without a backup and once
// with the backup the last good write left beside the file.
TEST_F(StoreTest, DamagedFilesTable) {
  using json = nlohmann::json;
  const json previous = {{"level1", 7}, {"l1", 2}};  // the record of the last good write
  const std::string kMiB4(4u << 20, ' ');
  auto nested = [](int arrays) {  // the record itself is one level, each array one more
    return "{\"level1\": 3, \"x\": " + std::string(arrays, '[') + std::string(arrays, ']') + "}";
  };
  auto padded = [](std::string text, size_t size) { return text + std::string(size - text.size(), ' '); };
  const std::set<std::string> written = {"level.json", "level.json.bak"};
  const std::set<std::string> keptAside = {"level.json", "level.json.bak", "level.json.corrupt-1"};
  struct Case {
    const char* what;
    std::function<void()> make;  // damages the folder
    json reads;                  // the record the store reads when there is no backup
    bool aside;                  // level.json is kept aside (then the backup is read)
    std::set<std::string> after;  // the folder after the next write
  };
  const Case cases[] = {
      {"nested 100,000 deep", [&] { put("level.json", nested(100000)); }, json::object(), true, keptAside},
      {"nested 17 deep", [&] { put("level.json", nested(16)); }, json::object(), true, keptAside},
      {"nested 16 deep", [&] { put("level.json", nested(15)); },
       {{"level1", 3}, {"x", json::parse(std::string(15, '[') + std::string(15, ']'))}}, false, written},
      {"one byte above 4 MiB", [&] { put("level.json", padded("{\"level1\": 3}", kMiB4.size() + 1)); },
       json::object(), true, keptAside},
      {"exactly 4 MiB", [&] { put("level.json", padded("{\"level1\": 3}", kMiB4.size())); },
       {{"level1", 3}}, false, written},
      {"a FIFO", [&] { ASSERT_EQ(mkfifo(file("level.json").c_str(), 0600), 0); }, json::object(), true, keptAside},
      {"a link to a device", [&] { fs::create_symlink("/dev/zero", file("level.json")); }, json::object(), true,
       keptAside},
      {"a folder", [&] { fs::create_directories(file("level.json/x")); }, json::object(), true, keptAside},
      {"out-of-range numbers",
       [&] { put("level.json", R"({"level1": 3, "l1": 1e400, "l2": -2E+999, "l3": 1e-400, "arr": [1, 1e999]})"); },
       {{"level1", 3}, {"l3", 0.0}, {"arr", {1, nullptr}}}, false, written},
      {"wrong types", [&] { put("level.json", R"({"level1": "3", "l1": [true], "f1": 1})"); },
       {{"level1", "3"}, {"l1", {true}}, {"f1", 1}}, false, written},
      {"truncated", [&] { put("level.json", "{\"level1\": 3, \"arrPun"); }, json::object(), true, keptAside},
      {"junk", [&] { put("level.json", std::string("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16)); }, json::object(), true,
       keptAside},
      {"a link at the old temporary name",
       [&] {
         put("level.json", R"({"level1": 3})");
         put("victim", "precious");
         fs::create_symlink("victim", file("level.json.tmp"));
       },
       {{"level1", 3}}, false, {"level.json", "level.json.bak", "victim"}},
      {"a folder at the old temporary name",
       [&] {
         put("level.json", R"({"level1": 3})");
         fs::create_directory(file("level.json.tmp"));
       },
       {{"level1", 3}}, false, {"level.json", "level.json.bak", "level.json.tmp"}},
      {"temporaries of a killed run",
       [&] {
         put("level.json", R"({"level1": 3})");
         put("level.json.tmp-a1B2c3", "{\"level1\": 4");
         put("victim", "precious");
         fs::create_symlink("victim", file("level.json.tmp-XyZ789"));
         put("level.json.tmp-notours", "x");  // not a name this store makes
         put("other.json.tmp-a1B2c3", "x");  // another store's
         put("level.json.bak.tmp-d4E5f6", "{\"level1\": 4");  // the backup's own temporary
         put("level.json.bak.tmp-notours", "x");
         put("other.json.bak.tmp-d4E5f6", "x");
       },
       {{"level1", 3}}, false,
       {"level.json", "level.json.bak", "victim", "level.json.tmp-notours", "other.json.tmp-a1B2c3",
        "level.json.bak.tmp-notours", "other.json.bak.tmp-d4E5f6"}},
  };
  for (const Case& c : cases) {
    for (bool withBackup : {false, true}) {
      SCOPED_TRACE(std::string(c.what) + (withBackup ? ", with a backup" : ", no backup"));
      for (auto& e : fs::directory_iterator(dir)) fs::remove_all(e.path());
      if (withBackup) {
        Runtime R(opts());
        for (auto& [k, v] : previous.items()) R.stores().open("level").set(k, v.get<int>());
      }
      fs::remove(file("level.json"));  // the backup stays
      c.make();
      clearTrace();
      const json expected = c.aside && withBackup ? previous : c.reads;
      {
        Runtime R(opts());
        Store& s = R.stores().open("level");
        EXPECT_EQ(s.data(), expected);
        EXPECT_EQ(traceContains(": kept aside as level.json.corrupt-1"), c.aside);
        if (c.aside) {
          EXPECT_TRUE(traceContains(withBackup ? "read the backup level.json.bak" : "no backup level.json.bak"));
        }
        s.set("punctaj", 1);
        R.step();
        EXPECT_EQ(listing(), c.after);
        if (fs::exists(file("victim"))) {
          EXPECT_EQ(slurp("victim"), "precious");
        }
      }
      // What was written is what the next start reads, from the file itself.
      clearTrace();
      Runtime R(opts());
      json again = expected;
      again["punctaj"] = 1;
      EXPECT_EQ(R.stores().open("level").data(), again);
      EXPECT_FALSE(traceContains("kept aside"));
    }
  }
}

// A number too large for a double loses only its own key (or the list it is in).
TEST_F(StoreTest, AnOutOfRangeNumberReadsAsMissingAndKeepsTheOtherKeys) {
  put("level.json", R"({"level1": 2147483647, "l1": 1e400, "arrPunctaj": [0, 0, 1e400], "punctaj": 90})");
  Runtime R(opts());
  Store& s = R.stores().open("level");
  EXPECT_TRUE(traceContains("[runtime] store level: 2 out-of-range numbers in level.json read as missing"));
  EXPECT_EQ(s.getInt("level1"), 2147483647);
  EXPECT_EQ(s.getInt("punctaj"), 90);
  EXPECT_FALSE(s.has("l1"));
  EXPECT_EQ(s.getNumber("l1"), std::nullopt);
  EXPECT_EQ(s.getNumberList("arrPunctaj"), std::nullopt);
}

}  // namespace
