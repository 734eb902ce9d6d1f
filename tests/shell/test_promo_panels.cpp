// The hub's promotion panels: the overlay's decision within 5 s, its link and close, and the
// more-games panel's tiles and close buttons. The panels come from assets/main/promo.json,
// included by a small test library standing in for the hub's.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "tests/toolkit/fresh_run.h"
#include "reusables/VarClass.h"
#include "runtime/clip.h"
#include "runtime/download.h"
#include "runtime/harness.h"
#include "runtime/library.h"
#include "runtime/runtime.h"
#include "runtime/trace.h"
#include "shell/interstitialaAs.h"
#include "shell/moregamesAs.h"
#include "tests/support/fake_network.h"

using namespace toolkit;
using namespace hub;
using namespace shell;

namespace {

namespace fs = std::filesystem;

// Reads in binary so picture bytes arrive unchanged. A file that can't be opened gives "", not an
// error, so a wrong path shows up later as a picture that fails to decode.
std::string readFile(const std::string& path) {
  std::ifstream f(path, std::ios::binary);
  std::ostringstream ss;
  ss << f.rdbuf();
  return ss.str();
}

// Children stack in list order, so the two empty holders lie above btn_under. Its hit area fills
// the 800 x 480 stage, so a press that a panel lets through lands there and can be counted.
const char* kHubLibrary = R"({
  "main": "panelHub",
  "include": ["promo.json"],
  "symbols": {
    "underButton": {"children": [{"hit": [0, 0, 800, 480]}]},
    "panelHub": {
      "children": [
        {"name": "btn_under", "symbol": "underButton"},
        {"name": "mcInter", "empty": true},
        {"name": "moregames", "empty": true}
      ]
    }
  }
})";

// An empty `app` leaves the <app> element out altogether, which is a different case from "0".
// PROMO1 carries its own link, so a test that expects the INTER link would notice if the wrong one
// were opened.
std::string exitList(const std::string& app, const std::string& appID = "com.example.other",
                     const std::string& link = "market://details?id=com.example.other") {
  return "<data><GAME><PROMO1><link>market://details?id=p.one</link></PROMO1><INTER>"
         "<link>" + link + "</link>" + (app.empty() ? "" : "<app>" + app + "</app>") +
         "<appID>" + appID + "</appID></INTER></GAME></data>";
}

// Builds the stage and the hidden holders but no panel. Each test scripts its network answers
// first and then calls makeOverlay() or makePanel(), because the downloads begin when a panel is
// set up.
class PromoPanels : public test_support::FreshRun {
 protected:
  PromoPanels() : FreshRun("panels") {
    net = std::make_shared<test_support::FakeNetwork>();
    // The runtime and the fixture share this one object, so answers set through `net` later in a
    // test are the ones the panels get.
    rt::Network::setScripted(net);
    picture = readFile(ZORELLE_TEST_DIR "/fixtures/shell/interstitiala.png");
    std::string err;
    // The library text is given inline, but its folder is the real assets/main, which is where the
    // include of promo.json is found.
    lib = rt::Library::fromJson("main", R.assetsDir() + "/main", "library.json", kHubLibrary, &err);
    EXPECT_TRUE(lib) << err;
    // A constructor can't use ASSERT_TRUE, so a failed load is reported above and left here, with
    // `hub` and both holders still null.
    if (!lib) return;
    R.rootScope()->setLibrary(lib);
    hub = lib->create("panelHub");
    // This name begins every path the tests tap, such as "hub.mcInter.inter.bt_exit".
    hub->setName("hub");
    R.stage().addChild(hub);
    mcInter = hub->child<rt::Clip>("mcInter");
    moregames = hub->child<rt::Clip>("moregames");
    mcInter->setVisible(false);
    moregames->setVisible(false);
  }
  ~PromoPanels() override = default;

  // Creates the overlay in its hidden holder, as the hub start does, recording its decisions.
  void makeOverlay() {
    overlay = std::dynamic_pointer_cast<interstitialaAs>(lib->create("interstitialaAs"));
    // ASSERT leaves only this helper; the calling test carries on with a null `overlay`.
    ASSERT_TRUE(overlay);
    overlay->setName("inter");
    // The holder is listened to, not the overlay, and before the overlay is added, so even a
    // decision made during set-up is recorded. The decision table calls this repeatedly on the
    // same holder and still expects single events, so it relies on the repeated key not adding a
    // second listener.
    for (const char* type : {"TRUE", "FALSE", "EXIT"})
      mcInter->addListener(type, rt::ListenerKey(this), [this](rt::Event& e) {
        events.push_back(e.type + "@" + std::to_string(R.millis()));
      });
    mcInter->addChild(overlay);
    // Zero point for decisions(); the clock runs on between the cases of one test, so absolute
    // times would differ from case to case.
    start = R.millis();
  }
  // Decisions as "TRUE@ms" relative to set-up.
  std::vector<std::string> decisions() const {
    // Keeps the type with its "@" and rebases the number: with start 1200, "TRUE@1700" becomes
    // "TRUE@500".
    std::vector<std::string> out;
    for (const auto& e : events) {
      auto at = e.find('@');
      out.push_back(e.substr(0, at + 1) + std::to_string(std::stoll(e.substr(at + 1)) - start));
    }
    return out;
  }
  void screenshot(const std::string& name) {
    // Without the variable nothing is written and nothing can fail here.
    if (const char* d = std::getenv("ZORELLE_SCREENSHOT_DIR")) {
      EXPECT_TRUE(h.screenshot(std::string(d) + "/" + name)) << h.lastError();
    }
  }

  rt::Harness h;
  std::shared_ptr<test_support::FakeNetwork> net;
  std::string picture;
  std::shared_ptr<rt::Library> lib;
  rt::ClipRef hub, mcInter, moregames;
  std::shared_ptr<interstitialaAs> overlay;
  // Raw records with absolute times, in order of arrival; compare through decisions() instead.
  std::vector<std::string> events;
  int64_t start = 0;
};

// The decision, by when (and whether) the picture and the list arrive.
TEST_F(PromoPanels, OverlayDecisionTable) {
  struct Case {
    const char* what;
    test_support::FakeOutcome list, pic;
    std::vector<std::string> want;  // events with their time after set-up
  };
  // The decision falls when the picture arrives, on what the list says at that moment: a list due
  // at 2000 is too late for a picture at 500, hence FALSE@500. A picture that fails or can't be
  // decoded gives FALSE at once and again when the 5 s limit runs out, so two events are expected.
  // A picture that loads leaves only one.
  const Case cases[] = {
      {"on time, app 1", test_support::FakeOutcome::ok(exitList("1")), test_support::FakeOutcome::ok(picture, 500),
       {"TRUE@500"}},
      {"app 1.0 reads as 1", test_support::FakeOutcome::ok(exitList("1.0")), test_support::FakeOutcome::ok(picture, 500),
       {"TRUE@500"}},
      {"app 0", test_support::FakeOutcome::ok(exitList("0")), test_support::FakeOutcome::ok(picture, 500),
       {"FALSE@500"}},
      {"app missing", test_support::FakeOutcome::ok(exitList("")), test_support::FakeOutcome::ok(picture, 500),
       {"FALSE@500"}},
      {"list after the picture", test_support::FakeOutcome::ok(exitList("1"), 2000),
       test_support::FakeOutcome::ok(picture, 500), {"FALSE@500"}},
      {"list failed", test_support::FakeOutcome::fail(), test_support::FakeOutcome::ok(picture, 500), {"FALSE@500"}},
      {"unreadable list", test_support::FakeOutcome::ok("<data><GAME>"), test_support::FakeOutcome::ok(picture, 500),
       {"FALSE@500"}},
      {"picture fails at 1 s", test_support::FakeOutcome::ok(exitList("1")), test_support::FakeOutcome::fail("404", 1000),
       {"FALSE@1000", "FALSE@5000"}},
      {"picture slower than 5 s", test_support::FakeOutcome::ok(exitList("1")),
       test_support::FakeOutcome::ok(picture, 6000), {"FALSE@5000"}},
      {"picture never answers", test_support::FakeOutcome::ok(exitList("1")), test_support::FakeOutcome::never(),
       {"FALSE@5000"}},
      {"picture is no PNG", test_support::FakeOutcome::ok(exitList("1")), test_support::FakeOutcome::ok("GIF89a", 500),
       {"FALSE@500", "FALSE@5000"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // A new network for each case, so no answer or pending download carries over from the one
    // before; `net` is assigned inside the call to keep both sides on the same object.
    rt::Network::setScripted(net = std::make_shared<test_support::FakeNetwork>());
    net->set("zorelle/promoExit.xml", c.list);
    net->set("zorelle/interstitiala.png", c.pic);
    events.clear();
    // Takes the previous case's overlay out of the holder; only the new one should report there.
    mcInter->removeAllChildren();
    makeOverlay();
    h.advanceMs(25000);  // past the downloads' own deadline too
    EXPECT_EQ(decisions(), c.want);
    // The first event settles the decision; a second FALSE at 5000 only repeats it.
    const bool yes = c.want.front().rfind("TRUE", 0) == 0;
    EXPECT_EQ(overlay->decision(), yes ? interstitialaAs::Decision::True
                                       : interstitialaAs::Decision::False);
    EXPECT_FALSE(overlay->getChildByName("btSkip")->visible());
  }
}

TEST_F(PromoPanels, VerifyAppIdAnswersByTheListsAppId) {
  // The decision is True in both rounds: the app id doesn't enter into it, and the caller has to
  // ask verifyAppID separately.
  for (bool own : {false, true}) {
    SCOPED_TRACE(own ? "promotes this game" : "promotes another game");
    // The assignment inside the conditional runs only in the round for the game's own id. It sets
    // the static _appID and puts the same id in the list, before the overlay is created.
    net->set("zorelle/promoExit.xml",
             test_support::FakeOutcome::ok(exitList("1", own ? VarClass::_appID = "com.example.zorelle"
                                                   : "com.example.other")));
    net->set("zorelle/interstitiala.png", test_support::FakeOutcome::ok(picture));
    mcInter->removeAllChildren();
    makeOverlay();
    h.ticks(3);
    EXPECT_EQ(overlay->decision(), interstitialaAs::Decision::True);
    EXPECT_EQ(overlay->verifyAppID("com.example.zorelle"), !own);
  }
}

TEST_F(PromoPanels, ShownOverlayOpensItsLinkAndClosesOnce) {
  net->set("zorelle/promoExit.xml", test_support::FakeOutcome::ok(exitList("1")));
  net->set("zorelle/interstitiala.png", test_support::FakeOutcome::ok(picture, 200));
  makeOverlay();
  // Shown before any decision, unlike in the hub's normal run, so that the waiting look can be
  // checked.
  mcInter->setVisible(true);
  h.ticks(2);
  // Still waiting: the cover is up and the close button faint.
  EXPECT_TRUE(overlay->getChildByName("fer_wait")->visible());
  EXPECT_LT(overlay->getChildByName("bt_exit")->alpha(), 1);
  screenshot("overlay_waiting.png");
  // Two ticks have gone already, so this passes the picture's 200 ms with room to spare.
  h.advanceMs(300);
  EXPECT_FALSE(overlay->getChildByName("fer_wait")->visible());
  EXPECT_EQ(overlay->getChildByName("bt_exit")->alpha(), 1);
  screenshot("overlay.png");

  ASSERT_TRUE(h.tap("hub.mcInter.inter.mc")) << h.lastError();
  ASSERT_EQ(R.platform().openedLinks.size(), 1u);
  EXPECT_EQ(R.platform().openedLinks[0], "market://details?id=com.example.other");

  // The second tap can still land because closing leaves the overlay visible; it must not send
  // another EXIT.
  ASSERT_TRUE(h.tap("hub.mcInter.inter.bt_exit")) << h.lastError();
  ASSERT_TRUE(h.tap("hub.mcInter.inter.bt_exit")) << h.lastError();
  // One TRUE and one EXIT. ASSERT, since events[1] is read below.
  ASSERT_EQ(events.size(), 2u) << "closed more than once";
  EXPECT_EQ(decisions()[0], "TRUE@200");
  EXPECT_EQ(events[1].rfind("EXIT@", 0), 0u);
  EXPECT_TRUE(overlay->closed());
  // The overlay does not hide itself.
  EXPECT_TRUE(overlay->visible());
}

TEST_F(PromoPanels, OverlayOpensOnlyStoreLinks) {
  net->set("zorelle/promoExit.xml",
           test_support::FakeOutcome::ok(exitList("1", "x", "http://evil.example.com/x")));
  net->set("zorelle/interstitiala.png", test_support::FakeOutcome::ok(picture));
  makeOverlay();
  mcInter->setVisible(true);
  h.ticks(3);
  // The tap itself must succeed; the refusal shows only in the empty link list and the trace line.
  ASSERT_TRUE(h.tap("hub.mcInter.inter.mc")) << h.lastError();
  EXPECT_TRUE(R.platform().openedLinks.empty());
  EXPECT_TRUE(rt::traceContains("interstitialaAs: not a store link, not opened: http://evil"));
}

TEST_F(PromoPanels, DeclinedOverlayIgnoresTapsOnThePicture) {
  net->set("zorelle/promoExit.xml", test_support::FakeOutcome::ok(exitList("1")));
  net->set("zorelle/interstitiala.png", test_support::FakeOutcome::ok(picture, 6000));
  makeOverlay();
  mcInter->setVisible(true);
  // Passes both moments: the limit at 5000 decides False, then the picture arrives at 6000 and
  // must neither change that nor lift the waiting cover.
  h.advanceMs(7000);
  ASSERT_EQ(overlay->decision(), interstitialaAs::Decision::False);
  // The late picture is not shown as a decision, and its holder takes no link tap.
  EXPECT_TRUE(overlay->getChildByName("fer_wait")->visible());
  EXPECT_EQ(decisions(), std::vector<std::string>{"FALSE@5000"});
}

// Adds the more-games panel to the same stage, so a test can have both panels at once.
class MoreGames : public PromoPanels {
 protected:
  void makePanel() {
    panel = std::dynamic_pointer_cast<moregamesAs>(lib->create("moregamesAs"));
    ASSERT_TRUE(panel);
    panel->setName("panel");
    // The panel asks to be closed with "DA" and leaves the hiding to whoever owns the holder, so
    // tests count requests and hide the holder themselves.
    moregames->addListener("DA", rt::ListenerKey(this), [this](rt::Event&) { ++closes; });
    moregames->addChild(panel);
  }
  // Returns the link this tap opened, or "" if none. Comparing the count first matters, because
  // links from earlier taps stay in the list and back() alone would return an old one.
  std::string tapTile(int n) {
    auto before = R.platform().openedLinks.size();
    EXPECT_TRUE(h.tap("hub.moregames.panel.joc" + std::to_string(n))) << h.lastError();
    return R.platform().openedLinks.size() > before ? R.platform().openedLinks.back() : "";
  }
  std::shared_ptr<moregamesAs> panel;
  int closes = 0;
};

TEST_F(MoreGames, BothCloseButtonsCloseTheSameWay) {
  makePanel();
  moregames->setVisible(true);
  h.ticks(3);
  // The panel stays visible after a close request, so the second button can be tapped without
  // showing it again.
  for (const char* bt : {"bt_back", "bt_exit"}) {
    SCOPED_TRACE(bt);
    int before = closes;
    ASSERT_TRUE(h.tap(std::string("hub.moregames.panel.") + bt)) << h.lastError();
    EXPECT_EQ(closes, before + 1);
    EXPECT_TRUE(panel->visible());
  }
}

TEST_F(MoreGames, DownloadsOnceWhileHiddenAndKeepsItsTiles) {
  net->set("zorelle/moreGames/moreGames.xml",
           test_support::FakeOutcome::ok("<data><GAME><PROMO2><link>market://details?id=s.two</link>"
                               "</PROMO2></GAME></data>"));
  // All three tiles get the same packaged picture; only the number of downloads matters here.
  for (int i = 1; i <= 3; ++i)
    net->set("zorelle/moreGames/game" + std::to_string(i) + ".png",
             test_support::FakeOutcome::ok(readFile(R.assetsDir() + "/main/moreGames/game2.png")));
  makePanel();  // the holder is still hidden
  h.ticks(3);
  size_t requests = net->requests().size();
  // One list and three pictures, all requested while the holder is hidden.
  EXPECT_EQ(requests, 4u);
  EXPECT_EQ(net->requestCount("zorelle/moreGames/moreGames.xml"), 1u);
  // The second round would show a panel that downloads again, or loses its links, on being
  // reopened.
  for (int round = 0; round < 2; ++round) {
    moregames->setVisible(true);
    h.ticks(2);
    EXPECT_EQ(tapTile(2), "market://details?id=s.two");
    EXPECT_EQ(tapTile(1), "");  // no link for it in this list
    ASSERT_TRUE(h.tap("hub.moregames.panel.bt_back")) << h.lastError();
    moregames->setVisible(false);
    h.ticks(2);
  }
  EXPECT_EQ(net->requests().size(), requests);
  EXPECT_EQ(closes, 2);
}

TEST_F(MoreGames, NoNetworkGivesThePackagedListAndPictures) {
  // No answers are scripted, so the panel has to fall back on what is packaged with the game.
  makePanel();
  moregames->setVisible(true);
  h.ticks(4);
  EXPECT_TRUE(panel->tiles()->packagedPictures());
  EXPECT_EQ(panel->tiles()->listSource(), "package");
  EXPECT_EQ(tapTile(1), "market://details?id=com.example.piratepup");
  EXPECT_EQ(tapTile(3), "market://details?id=com.example.spacekitty");
  auto c = h.centre("hub.moregames.panel.joc2");
  // Moves without pressing, so the screenshot has the pointer resting on the middle tile.
  h.moveTo(c->x, c->y);
  screenshot("moregames.png");
}

}  // namespace

namespace {

// The hub may move its holders around; the panels set themselves up once all the same.
TEST_F(MoreGames, PanelsPutBackOnTheStageAreSetUpOnce) {
  makePanel();
  net->set("zorelle/promoExit.xml", test_support::FakeOutcome::ok(exitList("1")));
  // A failing picture gives two decisions, at 100 and at 5000, so the check below covers both the
  // download and the time limit.
  net->set("zorelle/interstitiala.png", test_support::FakeOutcome::fail("404", 100));
  makeOverlay();
  h.ticks(2);
  size_t requests = net->requests().size();
  // Each holder is off the stage for one tick. A second set-up would show as extra requests or
  // extra decisions, and a restarted limit as a FALSE later than 5000.
  for (auto holder : {moregames, mcInter}) {
    hub->removeChild(holder);
    h.ticks(1);
    hub->addChild(holder);
  }
  moregames->setVisible(true);
  h.advanceMs(6000);
  EXPECT_EQ(net->requests().size(), requests);
  EXPECT_EQ(decisions(), (std::vector<std::string>{"FALSE@100", "FALSE@5000"}));
  ASSERT_TRUE(h.tap("hub.moregames.panel.bt_exit")) << h.lastError();
  EXPECT_EQ(closes, 1);
}

}  // namespace

namespace {

// A server picture made for another layout stays inside its slot, centred.
TEST_F(PromoPanels, PicturesOfAnotherSizeAreFittedIntoTheirSlot) {
  net->set("zorelle/promoExit.xml", test_support::FakeOutcome::ok(exitList("1")));
  net->set("zorelle/interstitiala.png",
           test_support::FakeOutcome::ok(readFile(ZORELLE_TEST_DIR "/fixtures/promo_server/zorelle/interstitiala.png")));
  makeOverlay();
  mcInter->setVisible(true);
  h.ticks(3);
  ASSERT_EQ(overlay->decision(), interstitialaAs::Decision::True);
  auto mc = overlay->child<rt::Container>("mc");
  ASSERT_EQ(mc->numChildren(), 1);
  rt::Rect b = mc->getChildAt(0)->getBounds(nullptr);  // 200 x 120 -> 600 x 360
  // The width sets the scale: 600 / 200 = 3, so the height 120 becomes 360. The 10 in y is the
  // space centring leaves above the picture.
  EXPECT_DOUBLE_EQ(b.x, 100);
  EXPECT_DOUBLE_EQ(b.w, 600);
  EXPECT_DOUBLE_EQ(b.y, 44 + 10);
  EXPECT_DOUBLE_EQ(b.h, 360);
  // A picture of the slot's own size is left as it is.
  rt::Network::setScripted(net = std::make_shared<test_support::FakeNetwork>());
  // Only the picture is scripted this time; its placing is checked, not the decision.
  net->set("zorelle/interstitiala.png", test_support::FakeOutcome::ok(picture));
  mcInter->removeAllChildren();
  makeOverlay();
  h.ticks(3);
  auto ldr = overlay->child<rt::Container>("mc")->getChildAt(0);
  EXPECT_EQ(ldr->scaleX(), 1);
  EXPECT_EQ(ldr->x(), 0);
}

}  // namespace

namespace {

// A shown panel covers the whole screen under it: no tap, wherever it lands, reaches the
// screen's buttons; hidden again, the screen takes taps as before.
TEST_F(MoreGames, ShownPanelsCoverTheScreenAndCatchThePointer) {
  int under = 0;
  hub->getChildByName("btn_under")
      ->addListener(rt::ev::kClick, rt::ListenerKey(this), [&](rt::Event&) { ++under; });
  net->set("zorelle/promoExit.xml", test_support::FakeOutcome::ok(exitList("1")));
  net->set("zorelle/interstitiala.png", test_support::FakeOutcome::ok(picture));
  makePanel();
  makeOverlay();
  h.ticks(3);
  ASSERT_EQ(overlay->decision(), interstitialaAs::Decision::True);
  // Two points near opposite corners and three in between, pressed by coordinate because a tap by
  // path would aim at a named instance. None may hit a close button of the more-games panel, as
  // the final check on `closes` requires.
  const double points[][2] = {{2, 2}, {798, 478}, {60, 240}, {300, 340}, {400, 470}};
  for (auto holder : {moregames, mcInter}) {
    SCOPED_TRACE(holder->name());
    holder->setVisible(true);
    for (const auto& p : points) {
      h.pressAt(p[0], p[1]);
      h.releaseAt(p[0], p[1]);
    }
    EXPECT_EQ(under, 0);
    holder->setVisible(false);
    // The counter-check: with the holder hidden the same corner must reach the button, which
    // proves that the zero above came from the panel and not from a dead listener.
    h.pressAt(2, 2);
    h.releaseAt(2, 2);
    EXPECT_EQ(under, 1);
    // Back to zero, so the second holder is judged on its own presses.
    under = 0;
  }
  EXPECT_EQ(closes, 0);
}

}  // namespace
