// The hub's promotion overlay played by scripts (tests/shell/scripts/) against the local promotion
// server, a real HTTP server on 127.0.0.1 started here: whatever the machine and the build,
// the decision and the tick it comes at are the same on every run.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include "reusables/VarClass.h"
#include "runtime/harness.h"
#include "runtime/runtime.h"
#include "runtime/trace.h"
#include "shell/interstitialaAs.h"
#include "tests/support/promo_server.h"
#include "tests/toolkit/fresh_run.h"

using shell::interstitialaAs;
using toolkit::VarClass;

namespace {

const std::string kScripts = std::string(ZORELLE_TEST_DIR) + "/shell/scripts/";
const std::string kServed = std::string(ZORELLE_TEST_DIR) + "/fixtures/promo_server";

TEST(PromoScripts, TheOverlayDecidesAtTheSameTickOnEveryRun) {
  test_support::PromoServerProcess server(kServed);
  if (!server.running()) GTEST_SKIP() << server.why();
  setenv("no_proxy", "127.0.0.1", 1);  // a proxy of the machine must not see these
  struct Case {
    const char* what;
    const char* prefix;  // put before every server path: the server's slow and stalled forms
    const char* script;
    interstitialaAs::Decision decision;
    uint64_t tick;
  };
  // The hub arrives at tick 1 and asks for the list and the picture; a server that answers
  // within a second has both delivered at tick 2. A stalled one loses to the overlay's 5 s
  // timer, started at tick 1.
  const Case cases[] = {
      {"the served fixtures", "", "overlay_true.txt", interstitialaAs::Decision::True, 2},
      {"every file trickling in for 0.2 s", "_slow/", "overlay_true.txt",
       interstitialaAs::Decision::True, 2},
      {"a server that stalls", "_stall/", "overlay_stalled.txt", interstitialaAs::Decision::False,
       301},
  };
  rt::setTraceEcho(false);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string dir = test_support::makeTempDir("promo-script");
    {
      rt::RuntimeOptions o = test_support::optionsFor(dir);
      o.promoServer = server.base() + c.prefix;
      rt::Runtime R(o);
      VarClass::resetForNewRun();
      rt::Harness h;
      rt::Result r = h.runScriptFile(kScripts + c.script);
      ASSERT_TRUE(r) << r.error;
      auto overlay = std::dynamic_pointer_cast<interstitialaAs>(
          h.node("root.hub.main.mcInter.interstitiala"));
      ASSERT_TRUE(overlay);
      EXPECT_EQ(overlay->decision(), c.decision);
      EXPECT_EQ(R.tickCount(), c.tick);
      VarClass::resetForNewRun();
    }
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
  }
}

}  // namespace
