// The debug trace: lines for developers, never shown to the player.
#pragma once
#include <string>
#include <vector>

namespace rt {

void trace(const std::string& line);

// Where lines go besides the in-memory log: the console (stderr, on by default), which shows
// only the lines that start with "[runtime] " and each text once; and an optional file, which
// gets every line ("" closes it).
void setTraceEcho(bool toStderr);
bool setTraceFile(const std::string& path);
// The in-memory log, for the harness and tests. Bounded: the oldest lines are dropped.
const std::vector<std::string>& traceLines();
void clearTrace();
bool traceContains(const std::string& fragment);

}  // namespace rt
