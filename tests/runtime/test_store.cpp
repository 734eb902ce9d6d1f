// The persisted store: round trips across runs, typed reads, corrupt files, atomic writes,
// write errors and when files are written.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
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

TEST_F(StoreTest, ACorruptFileIsKeptAsideAndReadsAsEmpty) {
  const std::string bad[] = {"{\"punctaj\": 12", "", "[1, 2, 3]", "\x89PNG garbage"};
  for (int n = 1; n <= 4; ++n) {
    const std::string& text = bad[n - 1];
    SCOPED_TRACE("bad file " + std::to_string(n));
    put("level.json", text);
    clearTrace();
    Runtime R(opts());
    Store& s = R.stores().open("level");
    EXPECT_FALSE(s.has("punctaj"));
    const std::string aside = "level.json.corrupt-" + std::to_string(n);
    EXPECT_TRUE(traceContains("[runtime] store level: corrupt file kept aside as " + aside));
    EXPECT_EQ(slurp(aside), text);  // earlier ones are never overwritten
    EXPECT_FALSE(fs::exists(file("level.json")));
    // The defaults written now are a good file again.
    s.set("punctaj", 0);
    R.step();
    fs::remove(file("level.json"));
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
  EXPECT_EQ(listing(), (std::set<std::string>{"level.json", "old-link"}));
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

  // A folder where the temp file cannot be made.
  fs::create_directory(file("ro"));
  fs::create_directory(file("ro/level.json.tmp"));  // the temp file's name is taken by a folder
  o.dataDir = file("ro");
  clearTrace();
  Runtime R(o);
  R.stores().open("level").set("punctaj", 5);
  R.step();
  EXPECT_TRUE(traceContains("[runtime] store level: write failed: "));
  EXPECT_FALSE(fs::exists(file("ro/level.json")));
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

}  // namespace
