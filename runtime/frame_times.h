// A per-frame trace of the window's frame loop (the `--frame-times FILE` option): one line per
// frame with what the frame cost and when it reached the screen, so start-up and stutter can
// be read from a real run.
//
// The file is comma-separated text with one header line:
//   frame,ticks,tick_ms,render_ms,upload_ms,present_ms,since_start_ms,presented,content,
//   picture_mb,sound_mb,waited
// frame           0-based frame number
// ticks           game ticks run in this frame
// tick_ms         real time those ticks took
// render_ms       drawing the tree into the 800 x 480 frame
// upload_ms       copying the changed area into the window's texture
// present_ms      clearing, stretching and presenting (0 when nothing was presented)
// since_start_ms  real time from the start of the process to the end of this frame's work
// presented       1 when the window showed a new picture in this frame
// content         1 when the frame holds anything but the white background
// picture_mb      the picture cache's rasters after the frame (MB)
// sound_mb        the sounds the audio output holds converted (MB)
// waited          1 when new art was not drawn in time: the window kept its last complete frame
#pragma once
#include <cstdint>
#include <cstdio>
#include <string>

namespace rt {

class Surface;

struct FrameRecord {
  uint64_t frame = 0;
  int ticks = 0;
  double tickMs = 0, renderMs = 0, uploadMs = 0, presentMs = 0;
  double sinceStartMs = 0;
  bool presented = false;
  bool content = false;
  double pictureMb = 0, soundMb = 0;
  bool waited = false;
};

class FrameTimes {
 public:
  FrameTimes() = default;
  ~FrameTimes();
  FrameTimes(const FrameTimes&) = delete;
  FrameTimes& operator=(const FrameTimes&) = delete;

  // Creates (truncates) the file and writes the header; false when it cannot be written.
  bool open(const std::string& path);
  bool isOpen() const { return file_ != nullptr; }
  void write(const FrameRecord& r);
  void close();

 private:
  std::FILE* file_ = nullptr;
};

// Milliseconds of real time since this process started (from the system's record of the
// start, which counts in steps of 10 ms, so the figure may be up to 10 ms high).
double msSinceProcessStart();

// A monotonic real-time clock in milliseconds, for measuring spans.
double realMs();

// True when some pixel of the frame differs from opaque white.
bool hasContent(const Surface& frame);

}  // namespace rt
