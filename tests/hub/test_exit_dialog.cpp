// The exit dialog: its answers, and its tiles fed by the exit list and the tile pictures with
// their packaged fallbacks.
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>

#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/promo_server.h"
#include "tests/toolkit/fresh_run.h"
#include "reusables/VarClass.h"
#include "runtime/clip.h"
#include "runtime/download.h"
#include "runtime/harness.h"
#include "runtime/module.h"
#include "runtime/runtime.h"
#include "runtime/surface.h"
#include "runtime/trace.h"
#include "specialized/PromoList.h"
#include "specialized/exitAs.h"
#include "tests/support/fake_network.h"

using namespace toolkit;
using namespace hub;

namespace {

namespace fs = std::filesystem;

// The test-support helper is shared between suites, so the "exit" passed here tells this suite's
// folders apart.
std::string makeTempDir() { return test_support::makeTempDir("exit"); }
using test_support::optionsFor;

// A server-side list with three links of its own.
std::string serverList(const std::string& link3 = "market://details?id=com.server.three") {
  return "<?xml version=\"1.0\"?><data><GAME>"
         "<PROMO3><link>" + link3 + "</link></PROMO3>"
         "<PROMO1><link>market://details?id=com.server.one</link></PROMO1>"
         "<other>ignored</other>"
         "<PROMO2><link> market://details?id=com.server.two\n</link></PROMO2>"
         "</GAME></data>";
}

// Fixture for the tests on the scripted network. The constructor installs a FakeNetwork before any
// module loads, a test then sets the outcome for each path, and load() brings up the dialog that
// asks for them. After that the tests read the tiles through topPictureWidth() and
// openedAfterTap(). The outcomes have to be set before load(), because the downloads begin while
// it ticks.
class ExitDialog : public test_support::FreshRun {
 protected:
  ExitDialog() : FreshRun("exit") {
    net = std::make_shared<test_support::FakeNetwork>();
    // The fixture keeps its own pointer to the network, so a test can go on setting outcomes on
    // the object the runtime is asking.
    rt::Network::setScripted(net);
    // Server pictures are small and red, so they can be told from the packaged ones.
    auto s = std::make_shared<rt::Surface>(20, 20, false, 0xFFFF0000);
    // The surface goes through a file in the run's folder because the fake network needs the
    // encoded PNG bytes. Reading them back in binary mode keeps them unchanged, and serverPng then
    // serves as the body for each picture.
    std::string file = dir + "/server.png";
    s->writePng(file);
    std::ifstream f(file, std::ios::binary);
    std::ostringstream ss;
    ss << f.rdbuf();
    serverPng = ss.str();
  }
  ~ExitDialog() override = default;

  void serverUp() {
    // Sets a baseline in which everything answers. Tests call this first and then set a path again
    // to make that one download differ, so the order matters: calling it last would put the good
    // answers back.
    net->set("zorelle/promoExit.xml", test_support::FakeOutcome::ok(serverList()));
    for (int i = 1; i <= 3; ++i)
      net->set("zorelle/promo" + std::to_string(i) + ".png", test_support::FakeOutcome::ok(serverPng));
  }
  // Loads the dialog module into a holder on the stage and lets its downloads settle.
  void load(int settleTicks = 5) {
    // The content exists only after the first tick, so its name can be set only then. That name
    // matters: the taps address buttons and tiles by paths such as "holder.dialog.bt_nu", which
    // join the two names set here. A lower settleTicks lets a test act before the downloads are
    // in.
    holder = std::make_shared<rt::ModuleLoader>();
    holder->setName("holder");
    R.stage().addChild(holder);
    holder->load("fer_iesire");
    h.ticks(1);
    // ASSERT_TRUE needs a function that returns void. On failure it leaves load() before the null
    // content is used.
    ASSERT_TRUE(holder->content());
    holder->content()->setName("dialog");
    h.ticks(settleTicks);
  }
  // The cast is unchecked, so call this only after load() has put the dialog module into the
  // holder.
  exitAs& dialog() { return *std::static_pointer_cast<exitAs>(holder->mainObject()); }
  // Width of the picture on top of tile n's holder (0: no picture shown).
  int topPictureWidth(int n) {
    // Tells the picture's origin by its width: 20 for a server picture, 140 for a packaged one.
    // The last child is the one drawn on top, and it is a loader whose first child is the bitmap.
    // A missing tile, an empty tile, a loader without content and a child of another type all give
    // 0, so callers need no null checks.
    auto mc = holder->content()->findAs<rt::Container>("joc" + std::to_string(n) + ".mc");
    if (!mc || mc->numChildren() == 0) return 0;
    auto ldr = std::dynamic_pointer_cast<rt::Container>(mc->getChildAt(mc->numChildren() - 1));
    if (!ldr || ldr->numChildren() == 0) return 0;
    auto bmp = std::dynamic_pointer_cast<rt::Bitmap>(ldr->getChildAt(0));
    return bmp ? bmp->surface()->width() : 0;
  }
  std::string openedAfterTap(int n) {
    // Compares the number of opened links before and after the tap, so links from earlier taps
    // don't count. The result is "" when the tap opened nothing, and the newest link otherwise.
    auto before = R.platform().openedLinks.size();
    auto r = h.tap("holder.dialog.joc" + std::to_string(n));
    // EXPECT rather than ASSERT, because a function that returns a string can't use the ASSERT
    // macros.
    EXPECT_TRUE(r) << h.lastError();
    const auto& links = R.platform().openedLinks;
    if (links.size() == before) return "";
    EXPECT_EQ(links.size(), before + 1) << "one tap opened several links";
    return links.back();
  }

  rt::Harness h;
  std::shared_ptr<test_support::FakeNetwork> net;
  std::string serverPng;
  rt::ModuleLoaderRef holder;
};

// Both counters are checked after each tap, so a button that raised the other's event, or its own
// twice, would be noticed.
TEST_F(ExitDialog, AnswersRaiseDaAndNuOncePerClick) {
  load();
  int da = 0, nu = 0;
  holder->addListener("DA", rt::ListenerKey(this), [&](rt::Event&) { ++da; });
  holder->addListener("NU", rt::ListenerKey(this), [&](rt::Event&) { ++nu; });
  ASSERT_TRUE(h.tap("holder.dialog.bt_nu")) << h.lastError();
  EXPECT_EQ(nu, 1);
  EXPECT_EQ(da, 0);
  ASSERT_TRUE(h.tap("holder.dialog.bt_da")) << h.lastError();
  EXPECT_EQ(da, 1);
  EXPECT_EQ(nu, 1);
  // A press that slides off the button before its release is no answer.
  ASSERT_TRUE(h.press("holder.dialog.bt_da"));
  // The point (400, 20) lies off the button, so the count of DA must stay at 1 from the earlier
  // full click.
  h.releaseAt(400, 20);
  EXPECT_EQ(da, 1);
}

// Frame 2 is the look under the pointer and frame 1 the resting look. The pointer is moved away
// again to show that the button returns to rest and does not stay lit.
TEST_F(ExitDialog, ButtonsShowTheirOverFrame) {
  load();
  auto c = h.centre("holder.dialog.bt_nu");
  ASSERT_TRUE(c);
  h.moveTo(c->x, c->y);
  EXPECT_EQ(h.frame("holder.dialog.bt_nu"), 2);
  h.moveTo(400, 20);
  EXPECT_EQ(h.frame("holder.dialog.bt_nu"), 1);
}

// Which pictures and which links the tiles end up with, by what the server answers.
TEST_F(ExitDialog, TileFallbacksTable) {
  // One row gives the server's answers and what the tiles must show for them. The list and the
  // pictures are independent: serverLinks follows the list alone, while the string in pictures has
  // one letter for each tile, from 1 to 3.
  struct Case {
    const char* what;
    bool list, pic1, pic2, pic3;
    bool serverLinks;        // else the packaged list's
    const char* pictures;    // per tile: s server, p packaged, - none
  };
  // The third picture decides for all three tiles. When it fails, the packaged pictures cover even
  // tiles 1 and 2, whose downloads succeeded, hence "ppp". When only the first fails, nothing
  // replaces it, so tile 1 stays empty and the row reads "-ss".
  const Case cases[] = {
      {"server reachable", true, true, true, true, true, "sss"},
      {"list down, pictures up", false, true, true, true, false, "sss"},
      {"third picture down", true, true, true, false, true, "ppp"},
      {"first picture down", true, false, true, true, true, "-ss"},
      {"no network", false, false, false, false, false, "ppp"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Each row gets a fresh network, so no outcome is left over from the row before. The
    // assignment inside the call keeps net and the installed network the same object.
    rt::Network::setScripted(net = std::make_shared<test_support::FakeNetwork>());
    net->set("zorelle/promoExit.xml",
             c.list ? test_support::FakeOutcome::ok(serverList()) : test_support::FakeOutcome::fail());
    const bool pics[] = {c.pic1, c.pic2, c.pic3};
    for (int i = 0; i < 3; ++i)
      net->set("zorelle/promo" + std::to_string(i + 1) + ".png",
               pics[i] ? test_support::FakeOutcome::ok(serverPng) : test_support::FakeOutcome::fail("404"));
    // The platform's record of links outlasts the dialog, so it is emptied for each row.
    R.platform().openedLinks.clear();
    // The comma puts both calls under the one if. On the first row there is no holder yet; later
    // rows must take the old one off the stage, or two objects named "holder" would be there when
    // a tap looks up its path.
    if (holder) holder->unload(), R.stage().removeChild(holder);
    load();
    for (int i = 0; i < 3; ++i) {
      char want = c.pictures[i];
      int width = topPictureWidth(i + 1);
      // Example for the row "first picture down": tile 1 wants '-', so the width must be 0, and
      // tiles 2 and 3 want 's', so theirs must be 20.
      EXPECT_EQ(width, want == 's' ? 20 : want == 'p' ? 140 : 0) << "tile " << i + 1;
    }
    const std::string one = c.serverLinks ? "market://details?id=com.server.one"
                                          : "market://details?id=com.example.piratepup";
    const std::string two = c.serverLinks ? "market://details?id=com.server.two"
                                          : "market://details?id=com.example.dinobakery";
    EXPECT_EQ(openedAfterTap(1), one);
    EXPECT_EQ(openedAfterTap(2), two);
    // Checks the source directly too, so the links and the dialog's own account of them must
    // agree.
    EXPECT_EQ(dialog().tiles().listSource(), c.serverLinks ? "server" : "package");
  }
}

// Every way a server download can go wrong ends it, and the packaged copies take over: the
// list from the package, and after the third picture all three packaged pictures.
TEST_F(ExitDialog, EveryKindOfFailedDownloadEndsInThePackagedCopies) {
  // One byte above the limit, the smallest body that must be refused. The round brackets matter,
  // since they choose the constructor that repeats a character.
  const std::string huge(rt::Download::kMaxBody + 1, '<');
  struct Case {
    const char* what;
    test_support::FakeOutcome list, pic3;
    bool serverLinks, packagedPictures;
  };
  // The first four rows break only the list, each in another way, and expect packaged links under
  // server pictures. The last three break only the third picture and expect the reverse: server
  // links under packaged pictures.
  const Case cases[] = {
      {"list answers 500", test_support::FakeOutcome::fail("HTTP 500"), test_support::FakeOutcome::ok(serverPng), false,
       false},
      {"list never answers", test_support::FakeOutcome::never(), test_support::FakeOutcome::ok(serverPng), false, false},
      {"list above 4 MiB", test_support::FakeOutcome::ok(huge), test_support::FakeOutcome::ok(serverPng), false, false},
      {"list without GAME", test_support::FakeOutcome::ok("<data><PROMO1/></data>"),
       test_support::FakeOutcome::ok(serverPng), false, false},
      {"third picture never answers", test_support::FakeOutcome::ok(serverList()), test_support::FakeOutcome::never(),
       true, true},
      {"third picture above 4 MiB", test_support::FakeOutcome::ok(serverList()), test_support::FakeOutcome::ok(huge),
       true, true},
      {"third picture is no PNG", test_support::FakeOutcome::ok(serverList()),
       test_support::FakeOutcome::ok("<html>gateway timeout</html>"), true, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    rt::Network::setScripted(net = std::make_shared<test_support::FakeNetwork>());
    // All paths answer well at first, then the row's two outcomes replace the list and the third
    // picture, so a failure can come only from those two.
    serverUp();
    net->set("zorelle/promoExit.xml", c.list);
    net->set("zorelle/promo3.png", c.pic3);
    R.platform().openedLinks.clear();
    if (holder) holder->unload(), R.stage().removeChild(holder);
    load();
    // A download that never answers ends only at its deadline. Going 500 ms past it leaves time
    // for the packaged copies to load before the checks.
    h.advanceMs(rt::Download::kDeadlineMs + 500);
    EXPECT_EQ(dialog().tiles().listSource(), c.serverLinks ? "server" : "package");
    EXPECT_EQ(dialog().tiles().packagedPictures(), c.packagedPictures);
    // The same width is expected on all three tiles, because a failed third picture switches them
    // together.
    for (int n = 1; n <= 3; ++n) EXPECT_EQ(topPictureWidth(n), c.packagedPictures ? 140 : 20) << n;
    EXPECT_EQ(openedAfterTap(2), c.serverLinks ? "market://details?id=com.server.two"
                                               : "market://details?id=com.example.dinobakery");
  }
}

TEST_F(ExitDialog, PackagedPicturesGoOnTopOfWhatTheTilesShow) {
  net->set("zorelle/promoExit.xml", test_support::FakeOutcome::ok(serverList()));
  net->set("zorelle/promo1.png", test_support::FakeOutcome::ok(serverPng));
  net->set("zorelle/promo2.png", test_support::FakeOutcome::ok(serverPng));
  // This failure arrives 500 ms late, which leaves a moment when the server pictures are already
  // showing.
  net->set("zorelle/promo3.png", test_support::FakeOutcome::fail("404", 500));
  load();
  EXPECT_EQ(topPictureWidth(1), 20);
  // Moves past the 500 ms at which the third picture fails, so tile 1 must change from 20 to 140
  // although its own download went well.
  h.advanceMs(600);
  EXPECT_EQ(topPictureWidth(1), 140);
  // Two children show that the packaged picture was added above the server's and did not replace
  // it.
  EXPECT_EQ(holder->content()->findAs<rt::Container>("joc1.mc")->numChildren(), 2);
}

// The download itself succeeds here and only the parsing fails, as with a network that answers
// each request with its login page. A successful transfer alone must not count as having a list.
TEST_F(ExitDialog, AnUnreadableServerListFallsBackToThePackagedOne) {
  serverUp();
  net->set("zorelle/promoExit.xml",
           test_support::FakeOutcome::ok("<html><body>Please log in to the hotel wifi</body></html>"));
  load();
  EXPECT_EQ(dialog().tiles().listSource(), "package");
  EXPECT_EQ(openedAfterTap(3), "market://details?id=com.example.spacekitty");
}

TEST_F(ExitDialog, ATapBeforeAnyListDoesNothingAndDoesNotDisturbALaterOne) {
  serverUp();
  // The list arrives after 1000 ms, and load(2) runs too few ticks to reach it, so the first tap
  // finds no links at all.
  net->set("zorelle/promoExit.xml", test_support::FakeOutcome::ok(serverList(), 1000));
  load(2);
  EXPECT_EQ(openedAfterTap(1), "");
  h.advanceMs(1000);
  EXPECT_EQ(openedAfterTap(1), "market://details?id=com.server.one");
  // The total is counted over the whole test. It would be 2 if the early tap had been remembered
  // and carried out when the list came in.
  EXPECT_EQ(R.platform().openedLinks.size(), 1u);
}

TEST_F(ExitDialog, OnlyStoreLinksFromTheListAreOpened) {
  // The rows differ from a store link in scheme, in an empty id, in characters such as '&' and '/'
  // after the id, in the kind of store page, in letter case and in a trailing newline. The last
  // one shows that isStoreLink() does no trimming of its own.
  const char* bad[] = {
      "javascript:alert(1)",
      "https://evil.example.com/",
      "market://details?id=",
      "market://details?id=com.x&url=http://evil",
      "market://details?id=com.x/../y",
      "market://search?q=pub:x",
      "MARKET://details?id=com.x",
      "market://details?id=com.x\n",
  };
  for (const char* link : bad) {
    SCOPED_TRACE(link);
    EXPECT_FALSE(PromoList::isStoreLink(link));
  }
  // Dots, an underscore and a digit belong to a package name and must be accepted.
  EXPECT_TRUE(PromoList::isStoreLink("market://details?id=com.example_game.v2"));

  serverUp();
  net->set("zorelle/promoExit.xml", test_support::FakeOutcome::ok(serverList("intent://evil#Intent;end")));
  load();
  // The refused link leaves tile 3 without any action, the trace records why, and tile 1 from the
  // same list still works.
  EXPECT_EQ(openedAfterTap(3), "");
  EXPECT_TRUE(rt::traceContains("exitAs: not a store link, not opened: intent://evil"));
  EXPECT_EQ(openedAfterTap(1), "market://details?id=com.server.one");
}

TEST(PromoListFormat, ReadsEntriesInAnyOrderAndRefusesDoctypes) {
  // INTER stands before PROMO2 and there is no PROMO1, so entries have to be found by name. The
  // spaces around "x.y" must be gone from the value.
  auto l = PromoList::parse(
      "<data><GAME><INTER><appID> x.y </appID><app>01</app><link>L</link></INTER>"
      "<PROMO2><link>two</link></PROMO2></GAME></data>");
  ASSERT_TRUE(l);
  EXPECT_EQ(l->promoLink(2), "two");
  // A missing entry gives nullopt, which differs from an entry with empty text.
  EXPECT_EQ(l->promoLink(1), std::nullopt);
  EXPECT_EQ(l->value("INTER", "appID"), "x.y");
  EXPECT_TRUE(l->interAsksForOverlay());

  // The value counts as a number with optional spaces around it: "01" and "1.0" both equal 1. In
  // the next list "1x" fails because of what follows the digit, and "2" because only 1 asks for
  // the overlay.
  for (const char* app : {"1", " 1 ", "1.0", "01"})
    EXPECT_TRUE(PromoList::parse(std::string("<data><GAME><INTER><app>") + app +
                                 "</app></INTER></GAME></data>")->interAsksForOverlay())
        << app;
  for (const char* app : {"0", "", "yes", "1x", "2", "-1"})
    EXPECT_FALSE(PromoList::parse(std::string("<data><GAME><INTER><app>") + app +
                                  "</app></INTER></GAME></data>")->interAsksForOverlay())
        << app;

  // Only child elements of those exact names carry values: no attributes, no other case, no
  // text of nested elements; the first of two same-named entries counts.
  auto odd = PromoList::parse(
      "<data><GAME><PROMO1 link=\"market://details?id=attr\"/>"
      "<promo2><link>market://details?id=lower</link></promo2>"
      "<PROMO3><link>market://<b>details?id=nested</b></link></PROMO3>"
      "<INTER app=\"1\"><LINK>x</LINK></INTER>"
      "<PROMO3><link>market://details?id=second</link></PROMO3></GAME></data>");
  ASSERT_TRUE(odd);
  EXPECT_EQ(odd->promoLink(1), std::nullopt);
  EXPECT_EQ(odd->promoLink(2), std::nullopt);
  EXPECT_EQ(odd->promoLink(3), "market://");
  EXPECT_FALSE(odd->interAsksForOverlay());
  EXPECT_EQ(odd->value("INTER", "link"), std::nullopt);

  // A document type is refused even though the data after it is well formed.
  EXPECT_FALSE(PromoList::parse("<?xml version=\"1.0\"?><!DOCTYPE data [<!ENTITY e \"x\">]>"
                                "<data><GAME></GAME></data>"));
  // Refused in turn: no GAME element, a root other than data, elements left open, and empty text.
  EXPECT_FALSE(PromoList::parse("<data><PROMO1/></data>"));
  EXPECT_FALSE(PromoList::parse("<other><GAME/></other>"));
  EXPECT_FALSE(PromoList::parse("<data><GAME>"));
  EXPECT_FALSE(PromoList::parse(""));
}

}  // namespace

// ---- against a real HTTP server (tests/promo_server.py) ----

extern "C" char** environ;

namespace {

using LocalPromoServer = test_support::PromoServerProcess;

// The same fallbacks as above, over real HTTP: missing files answer 404, and without a server
// nothing connects.
TEST(ExitDialogRealServer, TileFallbacksTable) {
  // A row names the files to remove or to overwrite in its own copy of the server's folder. The
  // default for junk lets the rows that need none leave it out.
  struct Case {
    const char* what;
    std::vector<std::string> missing;  // files taken off the server
    bool server;
    bool serverLinks;
    bool packagedPictures;
    std::vector<std::string> junk = {};  // files served as a login page instead
  };
  const Case cases[] = {
      {"server reachable", {}, true, true, false},
      {"list missing", {"zorelle/promoExit.xml"}, true, false, false},
      {"third picture missing", {"zorelle/promo3.png"}, true, true, true},
      {"no server", {}, false, false, true},
      {"list and third picture are a web page", {}, true, false, true,
       {"zorelle/promoExit.xml", "zorelle/promo3.png"}},
  };
  rt::setTraceEcho(false);
  // Keeps a proxy set in the environment from taking the requests meant for 127.0.0.1.
  setenv("no_proxy", "127.0.0.1", 1);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    std::string dir = makeTempDir();
    // Works on a copy, since the row removes and overwrites files and the fixtures must stay whole
    // for the next row.
    fs::copy(ZORELLE_TEST_DIR "/fixtures/promo_server", dir + "/www", fs::copy_options::recursive);
    for (const auto& m : c.missing) fs::remove(dir + "/www/" + m);
    for (const auto& j : c.junk)
      std::ofstream(dir + "/www/" + j, std::ios::trunc) << "<html><body>Sign in first</body></html>";
    // Declared outside the inner block, so the server outlives the runtime that downloads from it.
    std::unique_ptr<LocalPromoServer> server;
    rt::RuntimeOptions o = optionsFor(dir);
    if (c.server) {
      server = std::make_unique<LocalPromoServer>(dir + "/www");
      // GTEST_SKIP returns from the test, so without a server process the remaining rows do not
      // run either.
      if (!server->running()) GTEST_SKIP() << "no python3 to run the promotion server";
      o.promoServer = server->base();
    } else {
      o.promoServer = "http://127.0.0.1:9/";  // the discard port: nothing listens there
    }
    {
      rt::Runtime R(o);
      rt::Harness h;
      // VarClass is reset before the module loads and again at the end of the row, so no row
      // starts with values from another.
      VarClass::resetForNewRun();
      auto holder = std::make_shared<rt::ModuleLoader>();
      holder->setName("holder");
      R.stage().addChild(holder);
      holder->load("fer_iesire");
      R.step();
      ASSERT_TRUE(holder->content());
      holder->content()->setName("dialog");
      // Real transfers, then their packaged follow-ups, until nothing is left to fetch.
      for (int round = 0; round < 6; ++round) {
        EXPECT_TRUE(rt::Network::waitIdle(10000));
        R.step();
        R.step();
      }
      auto& d = *std::static_pointer_cast<exitAs>(holder->mainObject());
      EXPECT_EQ(d.tiles().listSource(), c.serverLinks ? "server" : "package");
      EXPECT_EQ(d.tiles().packagedPictures(), c.packagedPictures);
      for (int n = 1; n <= 3; ++n) {
        auto mc = holder->content()->findAs<rt::Container>("joc" + std::to_string(n) + ".mc");
        ASSERT_TRUE(mc && mc->numChildren() > 0);
        auto top = std::dynamic_pointer_cast<rt::PictureLoader>(mc->getChildAt(mc->numChildren() - 1));
        ASSERT_TRUE(top && top->content()) << "tile " << n << " shows no picture";
        // The pictures in the server fixtures are 96 wide, not 20 as in the scripted tests, so the
        // width again tells the two origins apart.
        EXPECT_EQ(top->content()->surface()->width(), c.packagedPictures ? 140 : 96);
      }
      ASSERT_TRUE(h.tap("holder.dialog.joc2")) << h.lastError();
      // Each row has a runtime of its own, so exactly one link may be recorded. ASSERT also guards
      // the index 0 used next.
      ASSERT_EQ(R.platform().openedLinks.size(), 1u);
      EXPECT_EQ(R.platform().openedLinks[0], c.serverLinks
                                                 ? "market://details?id=com.example.server.two"
                                                 : "market://details?id=com.example.dinobakery");
      VarClass::resetForNewRun();
    }
    std::error_code ec;
    // The error_code form doesn't throw, so a folder that can't be removed doesn't fail the test.
    fs::remove_all(dir, ec);
  }
}

}  // namespace
