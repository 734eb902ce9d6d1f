// The playground entered from the school's map: it starts at once in its middle view with the
// gate open and no line; the target without the three items and the door without the key only
// remark, every time, and change nothing.
#include "specialized/Niv3/BabyZorelle_sc3.h"
#include "tests/school/school_fixture.h"

namespace school_test {
namespace {

using toolkit::VarClass;

class SchoolPlayground : public SchoolRun {
 protected:
  void SetUp() override {
    auto& s = store();
    for (const char* f : {"f1_2", "f2_2", "f3_2", "f4_2"}) s.set(f, false);
    s.set("l1_2", 2);
    s.set("l2_2", 2);
    s.set("l3_2", 1);
    ASSERT_TRUE(boot());
    ASSERT_TRUE(run("until visible root.cursor 5000\ntap root.scena_3\nticks 2"));
    for (auto& c : h->clip("root")->children())
      if (auto s3 = std::dynamic_pointer_cast<school::BabyZorelle_sc3>(c)) scene3 = s3;
    ASSERT_TRUE(scene3);
    rec = &test_support::recorder(R.sound());
  }
  size_t plays(const std::string& cls) const { return rec->playsOf(cls).size(); }
  std::shared_ptr<school::BabyZorelle_sc3> scene3;
  test_support::RecordingAudioBackend* rec = nullptr;
};

TEST_F(SchoolPlayground, AFirstEntryStartsAtOnceInTheMiddleView) {
  EXPECT_EQ(h->clip("root")->currentFrame(), 11);
  EXPECT_EQ(clip("sc_3")->x(), 400);
  EXPECT_TRUE(scene3->gateOpen());
  EXPECT_TRUE(h->visible("root.st").value_or(false));
  EXPECT_TRUE(h->visible("root.dr").value_or(false));
  EXPECT_FALSE(VarClass::_firstBolS3);
  for (int k = 0; k < 4; ++k) EXPECT_EQ(clip("sc_3.el_" + std::to_string(k))->alpha(), 0) << k;
}

struct Remark {
  const char* what;
  const char* view;  // the arrow that leads to it from the middle view, or ""
  const char* object;
  const char* line;
};

TEST_F(SchoolPlayground, TheTargetAndTheDoorOnlyRemarkUntilTheyCanBeUsed) {
  const Remark remarks[] = {
      {"the target with fewer than three items", "", "tinta", "k4_2"},
      {"the door without the key", "dr", "usa", "j2_2"},
  };
  for (const auto& k : remarks) {
    SCOPED_TRACE(k.what);
    if (*k.view) {
      ASSERT_TRUE(run(std::string("press root.") + k.view + "\nwait 100"));
    }
    const std::string path = std::string("sc_3.") + k.object;
    for (int time = 1; time <= 2; ++time) {
      ASSERT_TRUE(run("tap root." + path + "\nticks 1"));
      EXPECT_EQ(clip(path)->currentFrame(), 2);
      EXPECT_FALSE(scene3->gateOpen());
      EXPECT_EQ(plays(k.line), static_cast<size_t>(time));
      ASSERT_TRUE(run("wait 3000"));
      EXPECT_EQ(clip(path)->currentFrame(), 1);
      EXPECT_TRUE(scene3->gateOpen());
    }
    EXPECT_EQ(h->clip("root")->currentFrame(), 11);
    EXPECT_EQ(scene3->itemsForTheTarget(), 0);
    EXPECT_FALSE(scene3->keyTaken());
  }
}

}  // namespace
}  // namespace school_test
