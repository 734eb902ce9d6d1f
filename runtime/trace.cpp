/*
 * Keeps debug lines in one process-wide state, passing them on to a filtered console and an
 * optional file that is flushed after each line.
 */
#include "runtime/trace.h"

#include <fstream>
#include <iostream>
#include <memory>
#include <unordered_set>

namespace rt {
namespace {
struct TraceState {
  bool echo = true;
  std::unique_ptr<std::ofstream> file;
  std::vector<std::string> lines;
  std::unordered_set<std::string> shown;  // what the console has shown
};
TraceState& state() {
  static TraceState s;
  return s;
}
constexpr size_t kMaxLines = 20000;
constexpr size_t kMaxShown = 500;
const std::string kConsolePrefix = "[runtime] ";

// The console shows the runtime's own lines (module load failures among them), each text once.
void toConsole(TraceState& s, const std::string& line) {
  if (line.compare(0, kConsolePrefix.size(), kConsolePrefix) != 0) return;
  // The size test comes first, so the set stops growing at kMaxShown and the closing notice below
  // prints once.
  if (s.shown.size() >= kMaxShown || !s.shown.insert(line).second) return;
  std::cerr << line << '\n';
  if (s.shown.size() == kMaxShown) std::cerr << kConsolePrefix << "more in the trace (--trace FILE)\n";
}
}  // namespace

void trace(const std::string& line) {
  auto& s = state();
  // Dropping the older half at once, 10000 of 20000 lines, spares shifting the whole vector on
  // every call once the log is full.
  if (s.lines.size() >= kMaxLines) s.lines.erase(s.lines.begin(), s.lines.begin() + kMaxLines / 2);
  s.lines.push_back(line);
  if (s.echo) toConsole(s, line);
  if (s.file) *s.file << line << '\n' << std::flush;
}

void setTraceEcho(bool toStderr) { state().echo = toStderr; }

bool setTraceFile(const std::string& path) {
  if (path.empty()) {
    state().file.reset();
    return true;
  }
  auto f = std::make_unique<std::ofstream>(path, std::ios::out | std::ios::trunc);
  // The new file replaces the old one only after it has opened, so on failure lines keep going to
  // the previous file.
  if (!*f) return false;
  state().file = std::move(f);
  return true;
}

const std::vector<std::string>& traceLines() { return state().lines; }
// The set of shown texts is kept, so the console does not repeat a line after a clear.
void clearTrace() { state().lines.clear(); }
bool traceContains(const std::string& fragment) {
  for (const auto& l : state().lines)
    if (l.find(fragment) != std::string::npos) return true;
  return false;
}

}  // namespace rt
