// The real game from its root module on a fresh store, with the simulated services, as the
// app's tests play it through harness scripts: a renderer kept alive (so art is hit where it is
// drawn, as in the window; `zorelle --headless` keeps none and hits art on its box), the store
// a script starts from, the episodes' script files and the screen views sent on the way.
#pragma once
#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "runtime/harness.h"
#include "runtime/render.h"
#include "runtime/runtime.h"
#include "runtime/store.h"
#include "tests/support/fake_network.h"
#include "tests/toolkit/fresh_run.h"

namespace test_support {

// One key of the store a script starts from: keys starting with 'f' are flags, the rest whole
// numbers.
struct Preset {
  std::string key;
  double value;
};

inline void writePresets(rt::Store& store, const std::vector<Preset>& preset) {
  for (auto& p : preset) {
    if (p.key[0] == 'f') store.set(p.key, p.value != 0);
    else store.set(p.key, static_cast<int>(p.value));
  }
}

// The screen views named in `lines`, in order.
inline std::vector<std::string> screenViews(const std::vector<std::string>& lines) {
  std::vector<std::string> v;
  const std::string mark = "screen view '";
  for (auto& line : lines) {
    auto at = line.find(mark);
    if (at == std::string::npos) continue;
    auto from = at + mark.size();
    v.push_back(line.substr(from, line.find('\'', from) - from));
  }
  return v;
}

class GameRun : public FreshRun {
 protected:
  // Promo::Down: the promotion server's files come from the fake network, down, so no script
  // looks a name up or waits on a real connection.
  enum class Promo { Unset, Down };

  explicit GameRun(const std::string& tag, Promo promo = Promo::Unset) : FreshRun(tag, "simulated") {
    if (promo == Promo::Down) rt::Network::setScripted(net);
  }

  // Writes the store the scene starts from, then runs tests/<folder>/<script>.
  void runFrom(const std::string& folder, const std::string& script, const std::vector<Preset>& preset) {
    writePresets(R.stores().open("level"), preset);
    std::ifstream f(std::string(ZORELLE_TEST_DIR) + "/" + folder + "/" + script);
    ASSERT_TRUE(f) << script;
    std::stringstream text;
    text << f.rdbuf();
    rt::Result r = h.runScript(text.str());
    EXPECT_TRUE(r.ok) << script << ": " << r.error;
  }

  rt::Store& store() { return R.stores().open("level"); }

  // The screen views sent so far, in order.
  std::vector<std::string> views() const { return screenViews(h.traceLines()); }

  std::shared_ptr<FakeNetwork> net = std::make_shared<FakeNetwork>();
  rt::Renderer ren;
  rt::Harness h;
};

}  // namespace test_support
