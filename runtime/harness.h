// The headless harness: boots a module on the virtual clock and drives it as a player would.
//
// It owns nothing global and works on the current Runtime (rt::R()). Input goes through the
// same queue and the same hit test as a device: every input verb queues its input and runs
// one tick, so the input has been delivered (phase 1) and the clips have advanced once when
// the verb returns. Taps and presses on a node first check that the node really is what lies
// under its stage box centre, and fail naming what lies there instead.
//
// Paths are dotted instance names from the stage ("root.mcLoad.btn_back"); a leading
// "stage." is accepted, "stage" alone is the stage, and a first step "root" stands for the
// root module's main clip whatever its instance name.
//
// Every verb that can fail returns a Result and keeps its message in lastError().
// The script language (docs/harness-script.md) runs one verb per line.
#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "runtime/display.h"
#include "runtime/scope.h"

namespace rt {

class Clip;
class Store;

struct Result {
  bool ok = true;
  std::string error;
  int line = 0;  // the failing script line (1-based), 0 outside scripts

  static Result success() { return {}; }
  static Result failure(std::string message, int atLine = 0) {
    return Result{false, std::move(message), atLine};
  }
  explicit operator bool() const { return ok; }
};

// One parsed script line: the verb, its arguments, and which arguments were quoted.
struct ScriptStep {
  int line = 0;
  std::string text;  // the line as written, for messages
  std::vector<std::string> args;  // args[0] is the verb
  std::vector<bool> quoted;
};

class Harness {
 public:
  Harness();
  ~Harness();
  Harness(const Harness&) = delete;
  Harness& operator=(const Harness&) = delete;

  // ---- running
  // Boots the root module (its main clip on the stage, its main class built). Once a run.
  Result boot(const std::string& rootModule);
  // Every tick the harness runs goes through `ticker` when one is set (the window runs a tick
  // and shows it in real time), else straight to the runtime.
  void setTicker(std::function<void()> ticker) { ticker_ = std::move(ticker); }
  // Runs n ticks (fewer if the application asks to exit, or a broken module stops the run).
  void ticks(int64_t n);
  // Runs ceil(ms * 60 / 1000) ticks.
  void advanceMs(double ms);
  // Ticks until `pred` holds, at most ceil(timeoutMs * 60 / 1000) ticks. A predicate that
  // already holds returns at once. False on timeout or when the application exits.
  bool runUntil(const std::function<bool()>& pred, double timeoutMs);
  // Ticks until an event of `type` reaches the node (dispatched on it or bubbled up from a
  // descendant), at most timeoutMs.
  Result waitEvent(const std::string& path, const std::string& type, double timeoutMs);
  Result waitEvent(const NodeRef& node, const std::string& type, double timeoutMs);

  // ---- pointer input (each runs the ticks that deliver it)
  // A press, then on the next tick a release, at the centre of the node's stage box.
  Result tap(const std::string& path);
  Result press(const std::string& path);
  Result release(const std::string& path);
  void pressAt(double x, double y);
  void releaseAt(double x, double y);
  void moveTo(double x, double y);
  // Press on the node, `steps` moves (one a tick) in a straight line to (toX, toY), release
  // there.
  Result drag(const std::string& path, double toX, double toY, int steps = 10);

  // ---- other input
  // A steady sideways reading from now on (as a device sensor would send); tiltOff() stops it.
  void tilt(double a);
  void tiltOff();
  // Holds (or lets go of) the arrow keys that drive the emulated tilt source.
  void arrowKeys(bool left, bool right);
  void backKey();
  void key(int code);
  // The application loses / regains the foreground (delivered in phase 1 like a device's).
  void deactivate();
  void activate();
  void seed(uint64_t s);

  // ---- reading
  NodeRef node(const std::string& path) const;
  std::shared_ptr<Clip> clip(const std::string& path) const;
  std::optional<int> frame(const std::string& path) const;
  // The label of the nearest labelled frame at or before the current one ("" if none).
  std::optional<std::string> label(const std::string& path) const;
  // The node's own visible flag.
  std::optional<bool> visible(const std::string& path) const;
  // On the stage, and the node and all its ancestors visible.
  std::optional<bool> shown(const std::string& path) const;
  std::optional<double> x(const std::string& path) const;
  std::optional<double> y(const std::string& path) const;
  std::optional<double> alpha(const std::string& path) const;
  std::optional<std::string> text(const std::string& path) const;
  // The centre of the node's box on the stage (where tap aims).
  std::optional<Point> centre(const std::string& path) const;

  // A store by name; without one, the run's own store (RuntimeOptions::storeName).
  Store& store(const std::string& name = "");
  std::optional<int> storeInt(const std::string& key, const std::string& name = "");
  std::optional<double> storeNumber(const std::string& key, const std::string& name = "");
  std::optional<bool> storeBool(const std::string& key, const std::string& name = "");
  std::optional<std::string> storeString(const std::string& key,
                                         const std::string& name = "");
  std::optional<std::vector<double>> storeNumberList(const std::string& key,
                                                     const std::string& name = "");

  const std::vector<std::string>& traceLines() const;
  bool traceContains(const std::string& fragment) const;

  // Writes the current frame as PNG (creating its folder).
  Result screenshot(const std::string& path);
  // Writes the subtree at `path` as JSON (creating its folder): per node its instance name,
  // class, frame and label (clips), visible, alpha, x, y, scaleX, scaleY, rotation, text (text
  // fields), box on the stage (x, y, w, h; null when it has no area), handCursor,
  // pointerEnabled and mask, and its children bottom to top.
  Result dump(const std::string& path, const std::string& file);

  // ---- scripts
  // Runs a script; stops at the first failing line ("line 7: tap btn_play: node not found").
  Result runScript(const std::string& text);
  // A file's relative includes are found beside it.
  Result runScriptFile(const std::string& file);
  // Where the relative includes of the steps run by runStep are found (the folder of the
  // script they come from).
  void setScriptFolder(const std::string& folder) { scriptDir_ = folder; }
  // Runs the lines of another script file in place (the `include` verb). A relative `file` is
  // found beside the script that includes it (beside the working folder for a script given as
  // text). With `at`, a path's first step `root` in those lines means the node at `at`, so a
  // script written on an episode's own root runs on the episode inside the hub. With `after`,
  // only the lines after the first one that reads `after` run (a script's own start, which the
  // including script has already played, is left out). Lines that begin with one of `skip` do
  // not run (checks that hold for the script alone, such as a score counted from 0).
  Result include(const std::string& file, const std::string& at, const std::string& after,
                 const std::vector<std::string>& skip = {});
  // Splits a script into steps (comments and blank lines dropped); a quoting error fails.
  static Result parseScript(const std::string& text, std::vector<ScriptStep>* steps);
  Result runStep(const ScriptStep& step);

  const std::string& lastError() const { return lastError_; }
  bool exited() const;
  // Why no tick runs any more when a broken module stopped the run ("the game is broken:
  // ..."), else "".
  std::string brokenStop() const;

 private:
  Result fail(std::string message);
  Result ok();
  // The node at `path` and the stage point tap aims at, checked through the hit test.
  Result aim(const std::string& verb, const std::string& path, NodeRef* node, Point* at);
  void deliver();  // one tick, so queued input arrives
  void tick();     // one tick, through the ticker if there is one

  ScopeRef scope_;  // the harness's own listeners live here, apart from every module
  std::string rootAt_;     // what `root` means while an included script runs ("" the root)
  std::string scriptDir_;  // where the running script's relative includes are
  int includeDepth_ = 0;
  std::string lastError_;
  bool booted_ = false;
  std::function<void()> ticker_;
};

namespace script {
// A number as the harness's and the scripts' messages show it.
std::string num(double v);
}  // namespace script

}  // namespace rt
