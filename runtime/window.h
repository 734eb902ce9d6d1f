// The desktop and device window: SDL2 window, pointer and touch, keys, application
// lifecycle, the accelerometer and the frame loop that keeps game time up with real time.
//
// The frame is always rendered at 800 x 480 and stretched over the whole window (the aspect
// is not kept), so window point (wx, wy) is stage point (wx * 800 / windowWidth,
// wy * 480 / windowHeight). Mouse and touch drive the one pointer; the first finger down is
// the pointer until it lifts and other fingers are ignored.
#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "runtime/geom.h"
#include "runtime/runtime.h"

typedef struct SDL_Window SDL_Window;
typedef struct SDL_Cursor SDL_Cursor;

namespace rt {

struct WindowOptions {
  // Stop after this many presented frames (0 = run until the game exits or the window closes).
  int maxFrames = 0;
  // Called at the start of every frame (0-based), before that frame's events are read; tests
  // push SDL events from here.
  std::function<void(int frame)> onFrame;
  // On leaving, write the last rendered 800 x 480 frame here as PNG.
  std::string screenshotPath;
  // On leaving, write what the window last showed (read back at window size) here as PNG.
  std::string windowShotPath;
  // One tick per frame and no catching up with real time: deterministic smoke runs.
  bool virtualTime = false;
  // Open the audio device (when the silent backend is in place).
  bool audio = true;
  bool fullscreen = false;
  int width = 800, height = 480;
  // Write one line per frame here (see runtime/frame_times.h); empty = none.
  std::string frameTimesPath;
  // A scripted run: called once the window is open, in place of the frame loop, with a
  // function that runs one tick in real time (the window's events read, the tick run, and the
  // frame drawn and shown when it is due; a tick behind real time skips its picture, at most 3
  // in a row). The window closes when it returns. Closing the window meanwhile makes the
  // remaining ticks run without a window.
  std::function<void(const std::function<void()>& tick)> script;
};

// Opens the window, runs the game until it asks to exit, the window is closed or maxFrames
// is reached, writes every store and closes the window. The runtime stays usable afterwards
// (its platform is set back to the recording one). Returns 0, or 1 when no window can be made.
int runWindow(Runtime& R, const WindowOptions& options = {});

// The per-user data folder for stores (created if missing); empty if the system has none.
std::string prefDataDir();

// ---- pure pieces of the mapping, usable without a window

// Window point to stage point for a window of ww x wh (the frame fills it exactly).
Point windowToStage(double wx, double wy, int ww, int wh);
// Touch points come normalised to the window (0..1).
Point touchToStage(double nx, double ny);
// Accelerometer reading along the device's x axis (m/s^2, gravity included, as SDL reports
// it) to the sideways tilt the game reads: g, positive when the stage's right edge is raised.
double tiltFromAccel(double xMs2);

// How many ticks each presented frame runs so game time keeps up with real time. Real time
// is counted in the system's counter units and never rounded, so over any stretch exactly
// (elapsed seconds x 60) ticks are due. A frame runs at most 4 of them; any further backlog is
// dropped, so a process resumed after minutes does not replay them in one burst (game time
// then simply slips behind wall time).
class TickPacer {
 public:
  static constexpr int kMaxTicksPerFrame = 4;
  explicit TickPacer(uint64_t countsPerSecond) : freq_(countsPerSecond ? countsPerSecond : 1) {}
  // `elapsed` counter units since the previous frame; returns the ticks to run now.
  int ticksFor(uint64_t elapsed);

 private:
  uint64_t freq_;
  uint64_t acc_ = 0;  // counter units x 60: one tick is due per freq_ of it
};

// How many tick periods the window waits before its next frame. While the picture has stayed
// the same for kStillFrames frames in a row (nothing shown anew, no art being drawn) it wakes
// every second period and runs both ticks then: game time keeps pace, and a screen where
// nothing moves costs half the wake-ups. A frame that shows something, or any input, brings
// it back to every period.
class StillRest {
 public:
  static constexpr int kStillFrames = 30;
  // After a frame: whether it showed something new (or waited for art).
  void frame(bool changed) { still_ = changed ? 0 : still_ + 1; }
  void input() { still_ = 0; }
  int periods() const { return still_ >= kStillFrames ? 2 : 1; }

 private:
  int still_ = 0;
};

// The services of a real window. Everything is also recorded in the base class fields, so the
// harness reads the same state as headless.
class SdlPlatform : public Platform {
 public:
  // Takes over the recorded state of `previous` (if any).
  SdlPlatform(SDL_Window* window, const Platform* previous);
  ~SdlPlatform() override;

  void setKeepAwake(bool on) override;
  void setQuality(const std::string& q) override;
  bool openLink(const std::string& url) override;
  void setCursorHand(bool hand) override;
  void setPointerHidden(bool hidden) override;
  bool realTime() const override { return true; }

  // Called with the new quality whenever it changes (the frame loop hands it to the renderer).
  std::function<void(const std::string&)> onQuality;

 private:
  SDL_Window* window_;
  SDL_Cursor* arrow_ = nullptr;
  SDL_Cursor* hand_ = nullptr;
  std::optional<bool> shownHand_;
};

}  // namespace rt
