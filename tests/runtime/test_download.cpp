// Downloads (fake network, packaged files, a real local HTTP server), XML reading and picture
// decoding.
#include <gtest/gtest.h>

#include <cairo.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "tests/support/fake_network.h"
#include "tests/support/png_bytes.h"
#include "tests/support/promo_server.h"
#include "runtime/clip.h"
#include "runtime/download.h"
#include "runtime/picture.h"
#include "runtime/runtime.h"
#include "runtime/surface.h"
#include "runtime/timer.h"
#include "runtime/trace.h"
#include "runtime/xml.h"

extern char** environ;

using namespace rt;
using test_support::FakeNetwork;
using test_support::FakeOutcome;

namespace {

const std::string kFixtures = ZORELLE_TEST_DIR "/fixtures/promo_server";
constexpr uint64_t kDeadlineTicks = 1200;  // 20 s at 60 ticks per second

std::string fileBytes(const std::string& path) {
  std::ifstream f(path, std::ios::binary);
  std::ostringstream ss;
  ss << f.rdbuf();
  return ss.str();
}

RuntimeOptions options(std::string promoServer = "http://promo.test/base/") {
  RuntimeOptions o;
  o.assetsDir = kFixtures;
  o.promoServer = std::move(promoServer);
  return o;
}

// What one download (or picture loader) reported, with the tick it came in.
struct Notices {
  struct Notice {
    uint64_t tick;
    std::string type, text;
  };
  std::vector<Notice> got;
  void listen(EventSource& src) {
    for (const std::string& type : {ev::kComplete, ev::kIoError})
      src.addListener(type, this, [this, type](Event& e) {
        got.push_back({R().tickCount(), type, e.text});
      });
  }
};

using test_support::pngBytes;

struct DownloadTest : ::testing::Test {
  DownloadTest() {
    setTraceEcho(false);
    Network::setScripted(fake);
  }
  Runtime R{options()};
  std::shared_ptr<FakeNetwork> fake = std::make_shared<FakeNetwork>();
};

// ---- fake network ----

TEST_F(DownloadTest, EveryOutcomeEndsExactlyOnceOnItsTick) {
  struct Case {
    const char* what;
    FakeOutcome outcome;
    uint64_t ticks;  // after the starting tick
    bool ok;
    std::string text;
  };
  const std::vector<Case> cases = {
      {"body on the next tick", FakeOutcome::ok("<data/>"), 1, true, "<data/>"},
      {"body after 100 ms", FakeOutcome::ok("late", 100), 6, true, "late"},
      {"failure on the next tick", FakeOutcome::fail("no route"), 1, false, "no route"},
      {"failure after 1 s", FakeOutcome::fail("reset", 1000), 60, false, "reset"},
      {"never answered", FakeOutcome::never(), kDeadlineTicks, false, ""},
      {"answer after the deadline", FakeOutcome::ok("too late", 25000), kDeadlineTicks, false, ""},
      {"answer due with the deadline", FakeOutcome::ok("tie", 20000), kDeadlineTicks, false, ""},
      {"body above 4 MiB", FakeOutcome::ok(std::string(Download::kMaxBody + 1, 'x')), 1, false, ""},
  };
  int n = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string file = "zorelle/case" + std::to_string(n++) + ".xml";
    fake->set(file, c.outcome);
    auto d = Download::make();
    Notices seen;
    seen.listen(*d);
    R.run(3);  // start inside a tick, as game code does
    const uint64_t start = R.tickCount();
    d->load(file);
    EXPECT_TRUE(d->pending());
    EXPECT_TRUE(seen.got.empty()) << "nothing inside the call";
    EXPECT_EQ(d->address(), "http://promo.test/base/" + file);
    R.run(static_cast<int>(kDeadlineTicks + 400));
    ASSERT_EQ(seen.got.size(), 1u);
    EXPECT_EQ(seen.got[0].tick, start + c.ticks);
    EXPECT_EQ(seen.got[0].type, c.ok ? ev::kComplete : ev::kIoError);
    EXPECT_EQ(d->state(), c.ok ? Download::State::Complete : Download::State::Failed);
    if (c.ok) {
      EXPECT_EQ(d->data(), c.text);
    } else {
      EXPECT_FALSE(d->error().empty());
      EXPECT_TRUE(d->data().empty());
      if (!c.text.empty()) {
        EXPECT_EQ(d->error(), c.text);
      }
    }
  }
  EXPECT_EQ(fake->requestCount("zorelle/case0.xml"), 1u);
  EXPECT_EQ(fake->requests().front(), "http://promo.test/base/zorelle/case0.xml");
}

TEST_F(DownloadTest, DroppedDownloadsNeverReport) {
  fake->set("zorelle/a.xml", FakeOutcome::ok("A", 50));
  fake->set("zorelle/b.xml", FakeOutcome::ok("B", 50));

  // A reload drops the pending load: only the second one reports.
  auto d = Download::make();
  Notices seen;
  seen.listen(*d);
  d->load("zorelle/a.xml");
  R.run(1);
  d->load("zorelle/b.xml");
  R.run(kDeadlineTicks + 10);
  ASSERT_EQ(seen.got.size(), 1u);
  EXPECT_EQ(seen.got[0].text, "B");

  // cancel() drops it and goes back to idle; the deadline does not fire later either.
  seen.got.clear();
  d->load("zorelle/a.xml");
  d->cancel();
  EXPECT_EQ(d->state(), Download::State::Idle);
  R.run(kDeadlineTicks + 10);
  EXPECT_TRUE(seen.got.empty());

  // Cancelling the requesting scope (a module unloading) drops it, listeners elsewhere too.
  auto episode = Scope::make("episode");
  auto inEpisode = Download::make();
  Notices fromRoot;
  fromRoot.listen(*inEpisode);
  {
    ScopeGuard g(episode);
    inEpisode->load("zorelle/a.xml");
  }
  R.run(1);
  episode->cancel();
  EXPECT_FALSE(inEpisode->pending());
  R.run(kDeadlineTicks + 10);
  EXPECT_TRUE(fromRoot.got.empty());
  // ... and the download can still be used from a live scope afterwards.
  inEpisode->load("zorelle/b.xml");
  R.run(4);
  ASSERT_EQ(fromRoot.got.size(), 1u);
  EXPECT_EQ(inEpisode->data(), "B");
  // Code of the unloaded module that still runs somehow starts nothing.
  {
    ScopeGuard g(episode);
    inEpisode->load("zorelle/a.xml");
  }
  EXPECT_FALSE(inEpisode->pending());

  // Destroying a pending download is quiet.
  auto gone = Download::make();
  gone->load("zorelle/a.xml");
  gone.reset();
  R.run(kDeadlineTicks + 10);
}

TEST_F(DownloadTest, ListenersMayReloadOrDropTheDownloadAndStateStaysQueryable) {
  fake->set("zorelle/list.xml", FakeOutcome::fail("down"));
  fake->set("zorelle/other.xml", FakeOutcome::ok("other"));
  // The fallback pattern: on failure, start the next load from inside the notice.
  auto d = Download::make();
  std::vector<std::string> log;
  d->addListener(ev::kIoError, this, [&](Event& e) {
    log.push_back("fail " + e.text);
    d->removeListener(ev::kIoError, this);
    d->load("zorelle/other.xml");
  });
  d->addListener(ev::kComplete, this, [&](Event& e) { log.push_back("ok " + e.text); });
  d->load("zorelle/list.xml");
  R.run(5);
  EXPECT_EQ(log, (std::vector<std::string>{"fail down", "ok other"}));

  // The last handle dropped from inside the notice.
  auto solo = Download::make();
  solo->addListener(ev::kComplete, this, [&](Event&) { solo.reset(); });
  solo->load("zorelle/other.xml");
  R.run(2);
  EXPECT_EQ(solo, nullptr);

  // Nobody listens: the result is read later.
  auto quiet = Download::make();
  quiet->load("zorelle/other.xml");
  R.run(2);
  EXPECT_EQ(quiet->state(), Download::State::Complete);
  EXPECT_EQ(quiet->data(), "other");
}

TEST(DownloadAddresses, ServerAddresses) {
  setTraceEcho(false);
  for (auto [base, rel, want] : std::vector<std::array<const char*, 3>>{
           {"http://h/", "zorelle/a.xml", "http://h/zorelle/a.xml"},
           {"http://h", "zorelle/a.xml", "http://h/zorelle/a.xml"},
           {"http://h//", "/zorelle/a.xml", "http://h/zorelle/a.xml"},
           {"https://h/p", "x.png", "https://h/p/x.png"},
       }) {
    Runtime inner{options(base)};
    EXPECT_EQ(Network::serverAddress(rel), want);
  }
  EXPECT_TRUE(Network::isWebAddress("HTTPS://x/y"));
  EXPECT_FALSE(Network::isWebAddress("file:///etc/passwd"));
  EXPECT_FALSE(Network::isWebAddress("zorelle/http://x"));
}

// Without a promotion server a server path leads nowhere: it fails on the next tick as if
// offline, without asking the network, and the console is told so once per run.
TEST(DownloadAddresses, WithoutAServerServerPathsFailOfflineAndTheConsoleIsToldOnce) {
  setTraceEcho(false);
  for (int run = 0; run < 2; ++run) {
    SCOPED_TRACE("run " + std::to_string(run));
    clearTrace();
    Runtime plain{options("")};
    EXPECT_EQ(Network::serverBase(), "");
    auto network = std::make_shared<test_support::FakeNetwork>();
    network->setDefault(test_support::FakeOutcome::ok("<data/>"));
    Network::setScripted(network);
    std::vector<std::shared_ptr<Download>> downloads;
    for (const char* path : {"zorelle/a.xml", "zorelle/promo1.png", "zorelle/a.xml"}) {
      downloads.push_back(Download::make());
      downloads.back()->load(path);
      EXPECT_EQ(downloads.back()->state(), Download::State::Pending) << path;
    }
    plain.step();
    for (auto& d : downloads) {
      EXPECT_EQ(d->state(), Download::State::Failed);
      EXPECT_EQ(d->error(), "no promotion server");
    }
    EXPECT_TRUE(network->requests().empty());
    const auto& lines = traceLines();
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "[runtime] no promotion server: packaged promotions only"), 1);
    // A packaged file still arrives.
    auto packaged = Download::make();
    packaged->load(Download::packaged("zorelle/promoExit.xml"));
    plain.step();
    EXPECT_EQ(packaged->state(), Download::State::Complete);
  }
}

TEST(DownloadAddresses, OnlyWebTransfersLeaveTheMachine) {
  setTraceEcho(false);
  // A server setting that names a local file is refused by the transfer itself.
  Runtime r{options("file:///etc/")};
  auto d = Download::make();
  d->load("hostname");
  EXPECT_TRUE(Network::waitIdle(10000));
  r.step();
  EXPECT_EQ(d->state(), Download::State::Failed);
  EXPECT_TRUE(d->data().empty());
}

TEST(DownloadAddresses, AFakeDoesNotOutliveItsRuntime) {
  setTraceEcho(false);
  auto other = std::make_shared<FakeNetwork>();
  {
    Runtime inner{options()};
    Network::setScripted(other);
    EXPECT_EQ(Network::scripted(), other);
  }
  Runtime next{options()};
  EXPECT_EQ(Network::scripted(), nullptr);
}

// ---- packaged files ----

TEST_F(DownloadTest, PackagedFilesArriveOnTheNextTick) {
  auto d = Download::make();
  Notices seen;
  seen.listen(*d);
  const uint64_t start = R.tickCount();
  d->load(Download::packaged("zorelle/promoExit.xml"));
  EXPECT_TRUE(seen.got.empty());
  R.run(1);
  ASSERT_EQ(seen.got.size(), 1u);
  EXPECT_EQ(seen.got[0].tick, start + 1);
  EXPECT_EQ(d->data(), fileBytes(kFixtures + "/zorelle/promoExit.xml"));
  EXPECT_TRUE(fake->requests().empty()) << "packaged reads never touch the network";

  for (const char* bad : {"zorelle/missing.xml", "../promo_server/zorelle/promoExit.xml"}) {
    SCOPED_TRACE(bad);
    seen.got.clear();
    d->load(Download::packaged(bad));
    R.run(2);
    ASSERT_EQ(seen.got.size(), 1u);
    EXPECT_EQ(seen.got[0].type, ev::kIoError);
  }

  // The module unloads before its packaged read comes in.
  auto episode = Scope::make("episode");
  seen.got.clear();
  {
    ScopeGuard g(episode);
    d->load(Download::packaged("zorelle/promoExit.xml"));
  }
  episode->cancel();
  R.run(2);
  EXPECT_TRUE(seen.got.empty());
}

// ---- XML ----

TEST(Xml, ReadsAPromotionList) {
  auto doc = xml::Document::parse(fileBytes(kFixtures + "/zorelle/promoExit.xml"));
  ASSERT_TRUE(doc.ok()) << doc.error();
  auto game = doc.root().child("GAME");
  EXPECT_EQ(doc.root().name(), "data");
  EXPECT_EQ(game.path({"PROMO2", "link"}).text(), "market://details?id=com.example.server.two");
  EXPECT_EQ(game.path({"INTER", "app"}).number(), 1.0);
  EXPECT_EQ(game.path({"INTER", "appID"}).text(), "com.example.other");
  EXPECT_FALSE(game.child("PROMO4").valid());
  EXPECT_EQ(game.path({"PROMO4", "link"}).text(), "");
  EXPECT_EQ(game.children().size(), 4u);

  // Order, unknown elements, escapes, CDATA, surrounding white space, attributes.
  auto d2 = xml::Document::parse(
      "<data><junk/><GAME v=\"2\"><PROMO1><x/><link>\n  a&amp;b <![CDATA[<c>]]>  \n</link>"
      "</PROMO1></GAME></data>");
  ASSERT_TRUE(d2.ok());
  EXPECT_EQ(d2.root().path({"GAME", "PROMO1", "link"}).text(), "a&b <c>");
  EXPECT_EQ(d2.root().child("GAME").attribute("v"), "2");
  EXPECT_FALSE(d2.root().child("GAME").attribute("w").has_value());
}

TEST(Xml, NumbersAreWholeDecimalTexts) {
  for (auto [text, want] : std::vector<std::pair<const char*, std::optional<double>>>{
           {"1", 1}, {" 1.0 ", 1}, {"01", 1}, {"-2.5", -2.5}, {".5", 0.5}, {"0", 0},
           {"", std::nullopt}, {"1x", std::nullopt}, {"0x1", std::nullopt},
           {"1e0", std::nullopt}, {"one", std::nullopt}, {".", std::nullopt},
           {"1 1", std::nullopt}, {"nan", std::nullopt}, {"inf", std::nullopt}}) {
    EXPECT_EQ(xml::parseNumber(text), want) << "'" << text << "'";
  }
}

TEST(Xml, RefusesBrokenAndDtdDocuments) {
  for (const char* text : {
           "", "   ", "<data><GAME></data>", "not xml at all", "<data><a></b></data>",
           "\x89PNG\r\n\x1a\n",
           // Entity expansion bombs and external entities come with a DOCTYPE.
           "<?xml version=\"1.0\"?><!DOCTYPE data [<!ENTITY a \"aaaaaaaaaa\"><!ENTITY b "
           "\"&a;&a;&a;&a;&a;&a;\">]><data>&b;</data>",
           "<!DOCTYPE data SYSTEM \"file:///etc/passwd\"><data>x</data>",
       }) {
    SCOPED_TRACE(text);
    auto doc = xml::Document::parse(text);
    EXPECT_FALSE(doc.ok());
    EXPECT_FALSE(doc.error().empty());
    EXPECT_FALSE(doc.root().valid());
    EXPECT_EQ(doc.root().path({"GAME", "INTER", "app"}).number(), std::nullopt);
  }
  // An undeclared entity is not expanded into anything.
  auto doc = xml::Document::parse("<data><link>&xxe;</link></data>");
  ASSERT_TRUE(doc.ok()) << doc.error();
  EXPECT_EQ(doc.root().child("link").text(), "&xxe;");
}

// ---- pictures ----

TEST_F(DownloadTest, PictureDecodingHasLimits) {
  std::string err;
  auto tile = picture::decode(fileBytes(kFixtures + "/zorelle/promo1.png"), &err);
  ASSERT_TRUE(tile) << err;
  EXPECT_EQ(tile->width(), 96);
  EXPECT_EQ(tile->height(), 72);
  EXPECT_EQ(tile->getPixel(0, 0), 0xFFFFFAF0u);

  // Opaque pictures come back as straight ARGB too.
  auto opaque = picture::decode(pngBytes(4, 3, CAIRO_FORMAT_RGB24, 0xFF20A040), &err);
  ASSERT_TRUE(opaque) << err;
  EXPECT_EQ(opaque->getPixel(1, 1), 0xFF20A040u);

  const std::string good = pngBytes(8, 8);
  for (auto [what, bytes] : std::vector<std::pair<const char*, std::string>>{
           {"empty", ""},
           {"junk", "<html>captive portal</html>"},
           {"truncated", good.substr(0, good.size() / 2)},
           {"corrupt data", [&] {
              std::string b = good;
              for (size_t i = 41; i < b.size() - 12; ++i) b[i] = char(b[i] ^ 0x5A);
              return b;
            }()},
           {"too wide", pngBytes(picture::kMaxSide + 1, 1)},
           {"too tall", pngBytes(1, picture::kMaxSide + 1)},
           {"above 4 MiB", good + std::string(Download::kMaxBody, '\0')},
       }) {
    SCOPED_TRACE(what);
    err.clear();
    EXPECT_EQ(picture::decode(bytes, &err), nullptr);
    EXPECT_FALSE(err.empty());
  }
  EXPECT_TRUE(picture::decode(pngBytes(picture::kMaxSide, 2)));

  EXPECT_TRUE(picture::loadPackaged("zorelle/moreGames/game2.png"));
  EXPECT_FALSE(picture::loadPackaged("zorelle/moreGames/game9.png", &err));
  EXPECT_FALSE(picture::loadPackaged("zorelle/promoExit.xml", &err));
}

TEST_F(DownloadTest, PictureLoaderShowsArrivalsAndReportsFailures) {
  fake->set("zorelle/promo1.png", FakeOutcome::ok(fileBytes(kFixtures + "/zorelle/promo1.png"), 100));
  fake->set("zorelle/junk.png", FakeOutcome::ok("<html>oops</html>"));
  fake->set("zorelle/down.png", FakeOutcome::fail("unreachable"));

  auto holder = std::make_shared<Clip>();
  R.stage().addChild(holder);
  auto ldr = PictureLoader::make();
  holder->addChild(ldr);  // placed before the picture arrives
  Notices seen;
  seen.listen(*ldr);
  ldr->load("zorelle/promo1.png");
  R.run(5);
  EXPECT_TRUE(seen.got.empty());
  EXPECT_EQ(ldr->numChildren(), 0);
  R.run(1);
  ASSERT_EQ(seen.got.size(), 1u);
  EXPECT_EQ(seen.got[0].type, ev::kComplete);
  ASSERT_TRUE(ldr->content());
  EXPECT_EQ(ldr->numChildren(), 1);
  EXPECT_DOUBLE_EQ(ldr->width(), 96);
  EXPECT_DOUBLE_EQ(ldr->height(), 72);

  // Failures leave what the loader shows.
  for (const char* bad : {"zorelle/junk.png", "zorelle/down.png"}) {
    SCOPED_TRACE(bad);
    seen.got.clear();
    ldr->load(bad);
    R.run(3);
    ASSERT_EQ(seen.got.size(), 1u);
    EXPECT_EQ(seen.got[0].type, ev::kIoError);
    EXPECT_EQ(ldr->numChildren(), 1);
  }

  // A packaged picture replaces the shown one; a dropped load never reports.
  seen.got.clear();
  ldr->loadPackaged("zorelle/moreGames/game3.png");
  R.run(2);
  ASSERT_EQ(seen.got.size(), 1u);
  EXPECT_EQ(ldr->numChildren(), 1);
  EXPECT_EQ(ldr->content()->surface()->getPixel(5, 5), 0xFF3CB8B0u);
  seen.got.clear();
  ldr->load("zorelle/promo1.png");
  ldr->cancel();
  R.run(20);
  EXPECT_TRUE(seen.got.empty());

  // A loader dropped while its picture is on the way.
  auto gone = PictureLoader::make();
  gone->load("zorelle/promo1.png");
  gone.reset();
  R.run(20);
}

// ---- a real local HTTP server ----

// The test server (tests/promo_server.py), started once for the suite.
// One server for the whole suite, started on first use.
class PromoServer {
 public:
  static test_support::PromoServerProcess& get() {
    static test_support::PromoServerProcess s(kFixtures);
    if (!s.running()) s.start(kFixtures);
    return s;
  }
};

struct RealServerTest : ::testing::Test {
  static void TearDownTestSuite() { PromoServer::get().stop(); }
  void SetUp() override {
    setTraceEcho(false);
    auto& server = PromoServer::get();
    if (!server.running()) GTEST_SKIP() << server.why();
    setenv("no_proxy", "127.0.0.1", 1);  // a proxy of the machine must not see these
    R = std::make_unique<Runtime>(options(server.base()));
  }
  // Lets the worker finish what it can (real time, bounded), then delivers on the next tick.
  void settle() {
    EXPECT_TRUE(Network::waitIdle(10000));
    R->step();
  }
  std::unique_ptr<Runtime> R;
};

TEST_F(RealServerTest, OutcomesOfRealTransfers) {
  struct Case {
    std::string address;
    bool ok;
    std::string textHas;  // in the body, or in the reason
  };
  const std::vector<Case> cases = {
      {"zorelle/promoExit.xml", true, "com.example.server.inter"},
      {"zorelle/moreGames/moreGames.xml", true, "com.example.more.three"},
      {"zorelle/nothing.xml", false, "404"},
      {"_status/500", false, "500"},
      {"_status/204", true, ""},
      {"_junk", true, "not xml"},
      {"_huge", false, "body above"},
      {"_huge_stream", false, "body above"},
      {"_redirect/zorelle/promoExit.xml", true, "com.example.server.one"},
      {"_redirect_file", false, ""},
      {"http://127.0.0.1:1/zorelle/promoExit.xml", false, ""},
  };
  std::vector<DownloadRef> ds;
  std::vector<Notices> seen(cases.size());
  for (size_t i = 0; i < cases.size(); ++i) {
    ds.push_back(Download::make());
    seen[i].listen(*ds.back());
    ds.back()->load(cases[i].address);
  }
  EXPECT_EQ(Network::activeTransfers(), cases.size());
  for (auto& s : seen) EXPECT_TRUE(s.got.empty());
  settle();
  for (size_t i = 0; i < cases.size(); ++i) {
    SCOPED_TRACE(cases[i].address);
    ASSERT_EQ(seen[i].got.size(), 1u);
    EXPECT_EQ(seen[i].got[0].type, cases[i].ok ? ev::kComplete : ev::kIoError);
    EXPECT_NE(seen[i].got[0].text.find(cases[i].textHas), std::string::npos) << seen[i].got[0].text;
    EXPECT_EQ(ds[i]->error().empty(), cases[i].ok);
  }
  EXPECT_EQ(ds[0]->data(), fileBytes(kFixtures + "/zorelle/promoExit.xml"));
  // Junk arrives as a body; it is the reader that refuses it.
  EXPECT_FALSE(xml::Document::parse(ds[5]->data()).ok());
  R->run(kDeadlineTicks + 10);
  for (auto& s : seen) EXPECT_EQ(s.got.size(), 1u) << "no second notice";
}

TEST_F(RealServerTest, AServerThatNeverAnswersMeetsTheGameTimeDeadline) {
  auto d = Download::make();
  Notices seen;
  seen.listen(*d);
  const uint64_t start = R->tickCount();
  d->load("_never");
  R->run(kDeadlineTicks - 1);
  EXPECT_TRUE(seen.got.empty());
  EXPECT_TRUE(d->pending());
  R->run(1);
  ASSERT_EQ(seen.got.size(), 1u);
  EXPECT_EQ(seen.got[0].tick, start + kDeadlineTicks);
  EXPECT_EQ(seen.got[0].type, ev::kIoError);
  // The worker lets go of the abandoned transfer.
  EXPECT_TRUE(Network::waitIdle(10000));
  EXPECT_EQ(Network::activeTransfers(), 0u);

  // Dropped in every other way while the server holds them: no notices, no crash; the
  // runtime then goes away with one transfer still open.
  auto episode = Scope::make("episode");
  auto inEpisode = Download::make(), cancelled = Download::make(), destroyed = Download::make();
  Notices others;
  for (auto* x : {inEpisode.get(), cancelled.get(), destroyed.get()}) others.listen(*x);
  {
    ScopeGuard g(episode);
    inEpisode->load("_never");
  }
  cancelled->load("_never");
  destroyed->load("_never");
  episode->cancel();
  cancelled->cancel();
  destroyed.reset();
  EXPECT_TRUE(Network::waitIdle(10000));
  R->run(kDeadlineTicks + 10);
  EXPECT_TRUE(others.got.empty());
  auto open = Download::make();
  open->load("_never");
  R.reset();
}

TEST_F(RealServerTest, SlowAndStalledPictures) {
  auto slow = PictureLoader::make(), stalled = PictureLoader::make();
  Notices slowSeen, stalledSeen;
  slowSeen.listen(*slow);
  stalledSeen.listen(*stalled);
  const uint64_t start = R->tickCount();
  slow->load("_slow/zorelle/interstitiala.png");
  stalled->load("_stall/zorelle/promo2.png");
  // The slow one comes in whole, however long it trickles in real time; the stalled one
  // stays on the worker meanwhile.
  EXPECT_TRUE(Network::waitIdle(10000, 1));
  R->step();
  ASSERT_EQ(slowSeen.got.size(), 1u);
  EXPECT_EQ(slowSeen.got[0].type, ev::kComplete);
  EXPECT_DOUBLE_EQ(slow->width(), 200);
  EXPECT_EQ(Network::activeTransfers(), 1u);
  // The stalled one fails at the deadline.
  R->run(static_cast<int>(start + kDeadlineTicks - R->tickCount() - 1));
  EXPECT_TRUE(stalledSeen.got.empty());
  R->run(1);
  ASSERT_EQ(stalledSeen.got.size(), 1u);
  EXPECT_EQ(stalledSeen.got[0].type, ev::kIoError);
  EXPECT_EQ(stalled->numChildren(), 0);
}

// Headless runs keep real transfers in step with the ticks: what the server sends within a
// second comes at the tick after the request, in request order, whichever transfer ended first,
// between the packaged reads asked for among them.
TEST_F(RealServerTest, AnswersWithinASecondComeAtTheNextTickInRequestOrder) {
  const std::vector<std::string> addresses = {
      "_slow/zorelle/promoExit.xml",           // ends last
      Download::packaged("zorelle/nothing.xml"),  // a packaged read among them
      "zorelle/moreGames/moreGames.xml",
      "zorelle/nothing.xml",                   // a 404, at once
  };
  std::vector<std::string> order;
  std::vector<DownloadRef> ds;
  for (const std::string& a : addresses) {
    ds.push_back(Download::make());
    for (const std::string& type : {ev::kComplete, ev::kIoError})
      ds.back()->addListener(type, &order, [&order, a, this](Event&) {
        order.push_back(a + " at " + std::to_string(R->tickCount()));
      });
    ds.back()->load(a);
  }
  const uint64_t tick = R->tickCount() + 1;
  R->step();
  std::vector<std::string> want;
  for (const std::string& a : addresses) want.push_back(a + " at " + std::to_string(tick));
  EXPECT_EQ(order, want);
  EXPECT_EQ(ds[0]->state(), Download::State::Complete);
  EXPECT_EQ(ds[2]->state(), Download::State::Complete);
}

// A transfer still running after that second is slow: while it runs the clock keeps to real
// time, and its answer comes at the first tick after it has ended.
TEST_F(RealServerTest, ASlowAnswerComesOnceItHasEndedWithTheClockHeldToRealTime) {
  using Clock = std::chrono::steady_clock;
  auto late = Download::make();
  Notices seen;
  seen.listen(*late);
  const Clock::time_point asked = Clock::now();
  late->load("_late/zorelle/promoExit.xml");  // the server sends it after 1.5 s
  R->step();
  const Clock::time_point foundSlow = Clock::now();
  const uint64_t slowTick = R->tickCount();
  EXPECT_TRUE(seen.got.empty());
  EXPECT_TRUE(late->pending());
  for (int i = 0; i < 600 && seen.got.empty(); ++i) R->step();
  const double realMs = std::chrono::duration<double, std::milli>(Clock::now() - foundSlow).count();
  ASSERT_EQ(seen.got.size(), 1u);
  EXPECT_EQ(seen.got[0].type, ev::kComplete);
  EXPECT_GE(std::chrono::duration<double>(Clock::now() - asked).count(), 1.5);
  // No more game time has passed since it was found slow than real time (give or take the
  // tick in which it came).
  const double gameMs = (seen.got[0].tick - slowTick) * 1000.0 / 60.0;
  EXPECT_LE(gameMs, realMs + 1000.0 / 60.0);
  EXPECT_GT(seen.got[0].tick, slowTick);
}

}  // namespace
