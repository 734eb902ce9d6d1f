// zorelle: the game's executable. Opens the window by default; --headless runs the game on
// the virtual clock without one (a number of ticks, or a harness script), for tests, CI and
// screenshots.
//
// Exit codes: 0 the run ended normally (also when the game asked to exit), 1 a script step
// failed, a screenshot could not be written or no window could be opened, 2 bad command line
// (a number out of its range included), an unreadable script, the module could not be booted
// (not registered, library error), or a packaged module the game loads later is broken
// (headless: the run stops at the end of that tick).
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "reusables/GameSettings.h"
#include "runtime/harness.h"
#include "runtime/harness_script.h"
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
    "  --frames N            run N ticks, 0..100000000 (headless: after the script, if any;\n"
    "                        in the window 0, the default, runs until it is closed) and stop\n"
    "  --script FILE         run a harness script (docs/harness-script.md); in the window it\n"
    "                        plays in real time and the window closes at its end\n"
    "  --screenshot FILE     write the last frame as PNG (headless: at the end, after one tick\n"
    "                        at least; in the window: when it closes)\n"
    "  --seed N              seed of the random source, 0..4294967295 (default 1)\n"
    "  --data-dir DIR        folder of the saved game (default: the per-user data folder,\n"
    "                        $XDG_DATA_HOME/zorelle or ~/.local/share/zorelle)\n"
    "  --trace FILE          write the whole debug trace to FILE (the console shows only\n"
    "                        the runtime's own lines, each once)\n"
    "  --frame-times FILE    window: write what every frame cost and when it was shown to FILE\n"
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
  std::string frameTimes;
  std::string module = "root";
  rt::RuntimeOptions runtime = toolkit::gameOptions();
};

int usageError(const std::string& message) {
  std::cerr << "zorelle: " << message << "\n(see zorelle --help)\n";
  return kBadSetup;
}

// A whole number 0..max given to `flag` (`needs` says what it is) into *out; returns what
// is wrong with it, or "".
std::string parseCount(const std::string& flag, const std::string& needs, const std::string& s,
                       double max, int64_t* out) {
  int64_t v = 0;
  if (!rt::script::parseInt(s, &v)) return flag + " needs " + needs;
  if (v < 0 || static_cast<double>(v) > max) return rt::script::outOfRange(flag, s, 0, max);
  *out = v;
  return "";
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
      if (!take(&v)) v.clear();
      std::string wrong = parseCount(a, "a number of ticks", v, rt::script::kMaxTicks, &o.frames);
      if (!wrong.empty()) return wrong;
    } else if (a == "--seed") {
      int64_t s = 0;
      if (!take(&v)) v.clear();
      std::string wrong = parseCount(a, "a number", v, rt::script::kMaxSeed, &s);
      if (!wrong.empty()) return wrong;
      o.runtime.seed = static_cast<uint64_t>(s);
    } else if (a == "--script") {
      if (!take(&o.script)) return "--script needs a file";
    } else if (a == "--screenshot") {
      if (!take(&o.screenshot)) return "--screenshot needs a file";
    } else if (a == "--data-dir") {
      if (!take(&o.runtime.dataDir)) return "--data-dir needs a folder";
    } else if (a == "--frame-times") {
      if (!take(&o.frameTimes)) return "--frame-times needs a file";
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
  if (o.headless && !o.frameTimes.empty()) return "--frame-times needs the window (no --headless)";
  return "";
}

// The windowed driver ticks to keep up with real time, renders and feeds device input.
int runWindowed(rt::Runtime& runtime, const Options& o) {
  rt::WindowOptions w;
  w.maxFrames = static_cast<int>(o.frames);
  w.screenshotPath = o.screenshot;
  w.frameTimesPath = o.frameTimes;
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

// The script's text, or why it cannot be read.
bool readScript(const std::string& file, std::string* text, std::string* why) {
  std::error_code ec;
  if (std::filesystem::is_directory(file, ec)) {
    *why = "it is a folder";
    return false;
  }
  std::ifstream f(file, std::ios::binary);
  std::ostringstream ss;
  if (f) ss << f.rdbuf();
  if (!f || f.bad()) {
    *why = std::strerror(errno);
    return false;
  }
  *text = ss.str();
  return true;
}

// A broken packaged module stopped the run: say why (the screenshot asked for still shows
// what the game showed then) and end it as a bad set-up.
int brokenEnd(rt::Runtime& runtime, rt::Harness& h, const Options& o) {
  std::cerr << "zorelle: " << runtime.brokenReason() << "\n";
  if (!o.screenshot.empty()) h.screenshot(o.screenshot);
  runtime.stores().flushAll();
  return kBadSetup;
}

// Reads and parses the script named on the command line; kOk, or the exit code.
int loadScript(const Options& o, std::vector<rt::ScriptStep>* steps) {
  if (o.script.empty()) return kOk;
  std::string text, why;
  if (!readScript(o.script, &text, &why)) {
    std::cerr << "zorelle: cannot read the script " << o.script << ": " << why << "\n";
    return kBadSetup;
  }
  rt::Result parsed = rt::Harness::parseScript(text, steps);
  if (!parsed) {
    std::cerr << "zorelle: " << o.script << ": " << parsed.error << "\n";
    return kFailed;
  }
  return kOk;
}

// Boots (unless the script starts with its own `boot`) and runs the script's steps; -1 when
// the run goes on, else the exit code.
int runSteps(rt::Runtime& runtime, rt::Harness& h, const Options& o,
             const std::vector<rt::ScriptStep>& steps) {
  // Its relative includes are found beside it.
  if (!o.script.empty()) h.setScriptFolder(std::filesystem::path(o.script).parent_path().string());

  // A script that starts with its own `boot` picks the module itself.
  bool scriptBoots = !steps.empty() && steps.front().args.front() == "boot";
  if (!scriptBoots) {
    if (int code = bootModule(h, o)) return code;
  }
  for (const auto& step : steps) {
    rt::Result r = h.runStep(step);
    if (!runtime.brokenReason().empty()) return brokenEnd(runtime, h, o);
    if (!r) {
      std::cerr << "zorelle: " << o.script << ": line " << step.line << ": " << r.error << "\n";
      return step.args.front() == "boot" ? kBadSetup : kFailed;
    }
    if (runtime.exitRequested()) break;  // the game asked to leave: the run ends here
  }
  return -1;
}

int runHeadless(rt::Runtime& runtime, const Options& o) {
  rt::Harness h;
  std::vector<rt::ScriptStep> steps;
  if (int code = loadScript(o, &steps)) return code;
  if (int code = runSteps(runtime, h, o, steps); code >= 0) return code;
  h.ticks(o.frames);
  // A screenshot shows a drawn frame: without any tick so far, one runs first.
  if (!o.screenshot.empty() && runtime.tickCount() == 0 && !runtime.exitRequested()) h.ticks(1);
  if (!runtime.brokenReason().empty()) return brokenEnd(runtime, h, o);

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

// A harness script played in the window in real time: every tick it runs is shown as it
// comes due, so --frame-times covers a scripted play-through. The window closes at its end
// (after --frames further ticks, if given).
int runScriptedWindow(rt::Runtime& runtime, const Options& o) {
  std::vector<rt::ScriptStep> steps;
  if (int code = loadScript(o, &steps)) return code;
  int code = kOk;
  rt::WindowOptions w;
  w.screenshotPath = o.screenshot;
  w.frameTimesPath = o.frameTimes;
  w.script = [&](const std::function<void()>& tick) {
    rt::Harness h;
    h.setTicker(tick);
    int c = runSteps(runtime, h, o, steps);
    if (c < 0) {
      h.ticks(o.frames);
      c = runtime.brokenReason().empty() ? kOk : brokenEnd(runtime, h, o);
    }
    code = c;
  };
  if (rt::runWindow(runtime, w) != 0) return kFailed;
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
  o.runtime.stopWhenBroken = o.headless;
  if (!o.frameTimes.empty() && !std::ofstream(o.frameTimes)) {
    std::cerr << "zorelle: cannot write the frame times to " << o.frameTimes << "\n";
    return kBadSetup;
  }

  rt::Runtime runtime(o.runtime);
  int code = kOk;
  if (o.headless) {
    code = runHeadless(runtime, o);
  } else if (!o.script.empty()) {
    code = runScriptedWindow(runtime, o);
  } else {
    rt::Harness boot;
    code = bootModule(boot, o);
    if (code == kOk) code = runWindowed(runtime, o);
    // The window showed the game's own message; the launcher hears it too.
    if (code == kOk && !runtime.brokenReason().empty()) {
      std::cerr << "zorelle: " << runtime.brokenReason() << "\n";
      code = kBadSetup;
    }
  }
  return code;  // the runtime writes any unsaved store as it goes
}
