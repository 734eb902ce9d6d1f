// zorelle: the game's executable. Opens the window by default; --headless runs the game on
// the virtual clock without one (a number of ticks, or a harness script), for tests, CI and
// screenshots.
//
// Exit codes: 0 the run ended normally (also when the game asked to exit), 1 a script step
// failed, a screenshot could not be written or no window could be opened, 2 bad command line
// or the module could not be booted (not registered, library error).
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "reusables/GameSettings.h"
#include "runtime/harness.h"
#include "runtime/module.h"
#include "runtime/runtime.h"
#include "runtime/store.h"
#include "runtime/trace.h"
#include "runtime/window.h"

namespace {

constexpr int kOk = 0;
constexpr int kFailed = 1;
constexpr int kBadSetup = 2;

const char* kUsage =
    "usage: zorelle [options]\n"
    "\n"
    "  --headless            run without a window, on the virtual clock\n"
    "  --frames N            run N ticks (headless: after the script, if any) and stop\n"
    "  --script FILE         headless: run a harness script (docs/harness-script.md)\n"
    "  --screenshot FILE     write the last frame as PNG (headless: at the end, after one tick\n"
    "                        at least; in the window: when it closes)\n"
    "  --seed N              seed of the random source (default 1)\n"
    "  --data-dir DIR        folder of the saved game (default: the per-user data folder,\n"
    "                        $XDG_DATA_HOME/zorelle or ~/.local/share/zorelle)\n"
    "  --trace FILE          write the whole debug trace to FILE (the console shows only\n"
    "                        the runtime's own lines, each once)\n"
    "  --services KIND       unsupported | simulated | default\n"
    "  --promo-server URL    promotion server base address (default: none, packaged\n"
    "                        promotions only; python3 tests/promo_server.py serves one)\n"
    "  --assets DIR          assets folder (default: the source tree's assets/)\n"
    "  --module NAME         boot another registered root module (default: root)\n"
    "  --help                this text\n";

struct Options {
  bool headless = false;
  bool help = false;
  int64_t frames = 0;
  std::string script;
  std::string screenshot;
  std::string traceFile;
  std::string module = "root";
  rt::RuntimeOptions runtime = toolkit::gameOptions();
};

int usageError(const std::string& message) {
  std::cerr << "zorelle: " << message << "\n(see zorelle --help)\n";
  return kBadSetup;
}

bool parseCount(const std::string& s, int64_t* out) {
  if (s.empty()) return false;
  char* end = nullptr;
  long long v = std::strtoll(s.c_str(), &end, 10);
  if (*end != '\0' || v < 0) return false;
  *out = v;
  return true;
}

// Fills `o` from the command line; returns an error text, or "" when it is fine.
std::string parseArgs(int argc, char** argv, Options& o) {
  std::vector<std::string> args(argv + 1, argv + argc);
  for (size_t i = 0; i < args.size(); ++i) {
    std::string a = args[i], value;
    bool hasValue = false;
    if (size_t eq = a.find('='); a.rfind("--", 0) == 0 && eq != std::string::npos) {
      value = a.substr(eq + 1);
      a = a.substr(0, eq);
      hasValue = true;
    }
    auto take = [&](std::string* out) -> bool {
      if (hasValue) {
        *out = value;
        return true;
      }
      if (i + 1 >= args.size()) return false;
      *out = args[++i];
      return true;
    };
    std::string v;
    if (a == "--headless" && !hasValue) {
      o.headless = true;
    } else if (a == "--help" || a == "-h") {
      o.help = true;
    } else if (a == "--frames") {
      if (!take(&v) || !parseCount(v, &o.frames)) return "--frames needs a number of ticks";
    } else if (a == "--seed") {
      int64_t s = 0;
      if (!take(&v) || !parseCount(v, &s)) return "--seed needs a number";
      o.runtime.seed = static_cast<uint64_t>(s);
    } else if (a == "--script") {
      if (!take(&o.script)) return "--script needs a file";
    } else if (a == "--screenshot") {
      if (!take(&o.screenshot)) return "--screenshot needs a file";
    } else if (a == "--data-dir") {
      if (!take(&o.runtime.dataDir)) return "--data-dir needs a folder";
    } else if (a == "--trace") {
      if (!take(&o.traceFile)) return "--trace needs a file";
    } else if (a == "--services") {
      if (!take(&v) || (v != "unsupported" && v != "simulated" && v != "default"))
        return "--services takes unsupported, simulated or default";
      o.runtime.services = v;
    } else if (a == "--promo-server") {
      if (!take(&o.runtime.promoServer)) return "--promo-server needs an address";
    } else if (a == "--assets") {
      if (!take(&o.runtime.assetsDir)) return "--assets needs a folder";
    } else if (a == "--module") {
      if (!take(&o.module) || o.module.empty()) return "--module needs a module name";
    } else {
      return "unknown option " + args[i];
    }
  }
  if (!o.headless && !o.script.empty()) return "--script needs --headless";
  return "";
}

// The windowed driver ticks to keep up with real time, renders and feeds device input.
int runWindowed(rt::Runtime& runtime, const Options& o) {
  rt::WindowOptions w;
  w.maxFrames = static_cast<int>(o.frames);
  w.screenshotPath = o.screenshot;
  return rt::runWindow(runtime, w);
}

// Boots the module named on the command line.
int bootModule(rt::Harness& h, const Options& o) {
  if (!rt::moduleRegistered(o.module)) {
    std::cerr << "zorelle: module \"" << rt::Modules::normalise(o.module) << "\" is not registered\n";
    return kBadSetup;
  }
  rt::Result booted = h.boot(o.module);
  if (!booted) {
    std::cerr << "zorelle: " << booted.error << "\n";
    return kBadSetup;
  }
  return kOk;
}

int runHeadless(rt::Runtime& runtime, const Options& o) {
  rt::Harness h;

  std::vector<rt::ScriptStep> steps;
  if (!o.script.empty()) {
    std::ifstream f(o.script, std::ios::binary);
    if (!f) {
      std::cerr << "zorelle: cannot read the script " << o.script << "\n";
      return kBadSetup;
    }
    std::ostringstream text;
    text << f.rdbuf();
    rt::Result parsed = rt::Harness::parseScript(text.str(), &steps);
    if (!parsed) {
      std::cerr << "zorelle: " << o.script << ": " << parsed.error << "\n";
      return kFailed;
    }
  }

  // A script that starts with its own `boot` picks the module itself.
  bool scriptBoots = !steps.empty() && steps.front().args.front() == "boot";
  if (!scriptBoots) {
    if (int code = bootModule(h, o)) return code;
  }

  for (const auto& step : steps) {
    rt::Result r = h.runStep(step);
    if (!r) {
      std::cerr << "zorelle: " << o.script << ": line " << step.line << ": " << r.error << "\n";
      return step.args.front() == "boot" ? kBadSetup : kFailed;
    }
    if (runtime.exitRequested()) break;  // the game asked to leave: the run ends here
  }
  h.ticks(o.frames);
  // A screenshot shows a drawn frame: without any tick so far, one runs first.
  if (!o.screenshot.empty() && runtime.tickCount() == 0 && !runtime.exitRequested()) h.ticks(1);

  int code = kOk;
  if (!o.screenshot.empty()) {
    rt::Result shot = h.screenshot(o.screenshot);
    if (!shot) {
      std::cerr << "zorelle: " << shot.error << "\n";
      code = kFailed;
    }
  }
  runtime.stores().flushAll();
  std::cout << "zorelle: ran " << runtime.tickCount() << " ticks (" << runtime.millis()
            << " ms of game time)" << (runtime.exitRequested() ? ", the game exited" : "") << "\n";
  return code;
}

}  // namespace

int main(int argc, char** argv) {
  Options o;
  std::string err = parseArgs(argc, argv, o);
  if (!err.empty()) return usageError(err);
  if (o.help) {
    std::cout << kUsage;
    return kOk;
  }
  if (!o.traceFile.empty() && !rt::setTraceFile(o.traceFile)) {
    std::cerr << "zorelle: cannot write the trace file " << o.traceFile << "\n";
    return kBadSetup;
  }
  o.runtime.headless = o.headless;

  rt::Runtime runtime(o.runtime);
  int code = kOk;
  if (o.headless) {
    code = runHeadless(runtime, o);
  } else {
    rt::Harness boot;
    code = bootModule(boot, o);
    if (code == kOk) code = runWindowed(runtime, o);
  }
  return code;  // the runtime writes any unsaved store as it goes
}
