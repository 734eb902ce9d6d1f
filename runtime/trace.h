// The debug trace: lines for developers, never shown to the player.
#pragma once
#include <string>
#include <vector>

namespace rt {

void trace(const std::string& line);

// Where lines go besides the in-memory log: stderr (on by default) and an optional file.
void setTraceEcho(bool toStderr);
bool setTraceFile(const std::string& path);
// The in-memory log, for the harness and tests. Bounded: the oldest lines are dropped.
const std::vector<std::string>& traceLines();
void clearTrace();
bool traceContains(const std::string& fragment);

}  // namespace rt
