// A fresh folder for one test's saved game, runtime options that put the store there, and a
// test fixture that starts each test on a fresh runtime with the game state at its start.
#pragma once
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <string>

#include "reusables/GameSettings.h"
#include "reusables/VarClass.h"
#include "runtime/download.h"
#include "runtime/runtime.h"
#include "runtime/trace.h"

namespace test_support {

// Makes /tmp/zorelle-<tag>-XXXXXX (falls back to /tmp when that fails).
inline std::string makeTempDir(const std::string& tag) {
  std::string tmpl = "/tmp/zorelle-" + tag + "-XXXXXX";
  const char* d = mkdtemp(tmpl.data());
  return d ? std::string(d) : std::string("/tmp");
}

// A promotion server address for the game's tests: the default build has none, and the tests
// answer its files on the fake network (down unless a test says otherwise).
inline constexpr const char* kTestPromoServer = "http://promo.test/";

// The game's runtime options with the store in `dir` (and the services named, if any).
inline rt::RuntimeOptions optionsFor(const std::string& dir, const std::string& services = "") {
  rt::RuntimeOptions o = toolkit::gameOptions();
  o.dataDir = dir;
  o.promoServer = kTestPromoServer;
  if (!services.empty()) o.services = services;
  return o;
}

// A fresh runtime whose store lives in its own temporary folder, the trace quiet and empty,
// the game state at its start values; afterwards no fake network is left behind and the
// folder is gone.
class FreshRun : public ::testing::Test {
 protected:
  explicit FreshRun(const std::string& tag, const std::string& services = "")
      : dir(makeTempDir(tag)), R(optionsFor(dir, services)) {
    rt::setTraceEcho(false);
    rt::clearTrace();
    toolkit::VarClass::resetForNewRun();
  }
  ~FreshRun() override {
    rt::Network::setScripted(nullptr);
    toolkit::VarClass::resetForNewRun();
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
  }

  std::string dir;
  rt::Runtime R;
};

}  // namespace test_support
