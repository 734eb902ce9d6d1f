#include "runtime/frame_times.h"

#include <cairo.h>
#include <time.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <fstream>
#include <sstream>

#include "runtime/surface.h"

namespace rt {

namespace {

// Boot-clock seconds at which the process started, or a negative value when unknown.
double processStartSeconds() {
  std::ifstream f("/proc/self/stat");
  std::string text((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
  // The command name is in parentheses and may hold spaces: count fields after the last ')'.
  const size_t close = text.rfind(')');
  if (close == std::string::npos) return -1;
  std::istringstream rest(text.substr(close + 1));
  std::string field;
  // Field 3 (state) is the first after the name; the start time is field 22.
  for (int i = 3; i < 22 && rest >> field; ++i) {
  }
  unsigned long long start = 0;
  if (!(rest >> start)) return -1;
  const long hz = sysconf(_SC_CLK_TCK);
  return hz > 0 ? static_cast<double>(start) / static_cast<double>(hz) : -1;
}

// Fallback origin: the moment this file's statics were set up, early in the process.
const auto kLoaded = std::chrono::steady_clock::now();

}  // namespace

double realMs() {
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

double msSinceProcessStart() {
  static const double start = processStartSeconds();
  timespec now{};
  if (start >= 0 && clock_gettime(CLOCK_BOOTTIME, &now) == 0)
    return (static_cast<double>(now.tv_sec) + now.tv_nsec / 1e9 - start) * 1000.0;
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - kLoaded).count();
}

bool hasContent(const Surface& frame) {
  cairo_surface_t* s = frame.cairo();
  cairo_surface_flush(s);
  const unsigned char* d = cairo_image_surface_get_data(s);
  const int stride = cairo_image_surface_get_stride(s);
  const int w = frame.width(), h = frame.height();
  if (!d) return false;
  for (int y = 0; y < h; ++y) {
    const uint32_t* row = reinterpret_cast<const uint32_t*>(d + static_cast<size_t>(y) * stride);
    for (int x = 0; x < w; ++x)
      if (row[x] != 0xFFFFFFFFu) return true;
  }
  return false;
}

FrameTimes::~FrameTimes() { close(); }

bool FrameTimes::open(const std::string& path) {
  close();
  file_ = std::fopen(path.c_str(), "w");
  if (!file_) return false;
  std::fputs(
      "frame,ticks,tick_ms,render_ms,upload_ms,present_ms,since_start_ms,presented,content,"
      "picture_mb,sound_mb,waited\n",
      file_);
  return true;
}

void FrameTimes::write(const FrameRecord& r) {
  if (!file_) return;
  std::fprintf(file_, "%llu,%d,%.3f,%.3f,%.3f,%.3f,%.3f,%d,%d,%.2f,%.2f,%d\n",
               static_cast<unsigned long long>(r.frame), r.ticks, r.tickMs, r.renderMs, r.uploadMs,
               r.presentMs, r.sinceStartMs, r.presented ? 1 : 0, r.content ? 1 : 0, r.pictureMb,
               r.soundMb, r.waited ? 1 : 0);
}

void FrameTimes::close() {
  if (!file_) return;
  std::fclose(file_);
  file_ = nullptr;
}

}  // namespace rt
