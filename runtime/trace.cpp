#include "runtime/trace.h"

#include <fstream>
#include <iostream>
#include <memory>

namespace rt {
namespace {
struct TraceState {
  bool echo = true;
  std::unique_ptr<std::ofstream> file;
  std::vector<std::string> lines;
};
TraceState& state() {
  static TraceState s;
  return s;
}
constexpr size_t kMaxLines = 20000;
}  // namespace

void trace(const std::string& line) {
  auto& s = state();
  if (s.lines.size() >= kMaxLines) s.lines.erase(s.lines.begin(), s.lines.begin() + kMaxLines / 2);
  s.lines.push_back(line);
  if (s.echo) std::cerr << line << '\n';
  if (s.file) *s.file << line << '\n' << std::flush;
}

void setTraceEcho(bool toStderr) { state().echo = toStderr; }

bool setTraceFile(const std::string& path) {
  auto f = std::make_unique<std::ofstream>(path, std::ios::out | std::ios::trunc);
  if (!*f) return false;
  state().file = std::move(f);
  return true;
}

const std::vector<std::string>& traceLines() { return state().lines; }
void clearTrace() { state().lines.clear(); }
bool traceContains(const std::string& fragment) {
  for (const auto& l : state().lines)
    if (l.find(fragment) != std::string::npos) return true;
  return false;
}

}  // namespace rt
