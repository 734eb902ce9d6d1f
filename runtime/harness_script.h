// The harness's script language (docs/harness-script.md): one verb per line, each verb one row
// of the table in harness_verbs.cpp: its name, its usage, the kinds and ranges of its
// arguments, and the handler that runs it. The language checks a line against its row (the
// number of arguments, each argument's kind and range) before the handler sees it, so a
// handler only reads values. A new verb is one new row.
#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "runtime/harness.h"

namespace rt {

// What an argument must be.
struct ScriptArg {
  enum class Kind {
    Text,     // anything (a path, a module name, a quoted text)
    Number,   // a finite decimal number within [min, max]
    Integer,  // a whole number within [min, max], or one of `words` standing for `values`
    Flag,     // true or false
    Word,     // one of `words`
    Rest,     // any further arguments, none at all included
  };
  Kind kind = Kind::Text;
  bool optional = false;  // may be left out (only at the end)
  double min = 0;  // Number and Integer: the range, both ends included
  double max = 0;
  std::vector<std::string> words;
  std::vector<int64_t> values;
  // The message when this argument is wrong (default: the row's usage).
  std::string problem;
};

namespace script {
// The ranges of the numbers that scripts and the command line take (docs/harness-script.md
// and the command line's --help). Every number argument of the table states its range.
inline constexpr double kMaxTicks = 100'000'000;   // ticks N, --frames N
inline constexpr double kMaxMs = 1e9;              // wait MS, every TIMEOUT
inline constexpr double kMaxSeed = 4'294'967'295;  // seed N, --seed N
inline constexpr double kMaxInt = 2'147'483'647;   // key CODE, frame numbers
inline constexpr double kMaxPoint = 1e6;           // stage points X, Y: -kMaxPoint..kMaxPoint
inline constexpr double kMaxSteps = 10'000;        // drag STEPS
inline constexpr double kMaxTilt = 16;             // tilt A, in g: -kMaxTilt..kMaxTilt
inline constexpr double kMaxValue = 1e9;           // expect x|y|alpha VALUE: -kMaxValue..kMaxValue

inline ScriptArg text() { return {}; }
inline ScriptArg number(double min, double max) { return {ScriptArg::Kind::Number, false, min, max}; }
inline ScriptArg integer(double min, double max) { return {ScriptArg::Kind::Integer, false, min, max}; }
inline ScriptArg flag() { return {ScriptArg::Kind::Flag}; }
inline ScriptArg word(std::vector<std::string> words) {
  ScriptArg a{ScriptArg::Kind::Word};
  a.words = std::move(words);
  return a;
}
inline ScriptArg rest() { return {ScriptArg::Kind::Rest}; }
inline ScriptArg optional(ScriptArg a) {
  a.optional = true;
  return a;
}
// An integer that may also be written as one of `words`, meaning the matching `values`.
inline ScriptArg named(ScriptArg a, std::vector<std::string> words, std::vector<int64_t> values) {
  a.words = std::move(words);
  a.values = std::move(values);
  return a;
}
inline ScriptArg withProblem(ScriptArg a, std::string problem) {
  a.problem = std::move(problem);
  return a;
}

// Value readers shared by the language, the verbs and the command line. parseNumber takes a
// finite decimal number; parseInt a whole number (decimal, or hexadecimal after 0x), one
// beyond 64 bits read as the nearest 64-bit value, so that a range check refuses it.
bool parseNumber(const std::string& s, double* out);
bool parseInt(const std::string& s, int64_t* out);
// Written as a number, but too large for one (1e400).
bool tooLargeNumber(const std::string& s);
// What is said of a number outside its range: "N is 99999999999999999999, out of range
// 0..100000000".
std::string outOfRange(const std::string& name, const std::string& given, double min, double max);
bool parseBool(const std::string& s, bool* out);
bool parseNumberList(const std::string& s, std::vector<double>* out);
// A text in double quotes, quotes and backslashes escaped.
std::string inQuotes(const std::string& s);
}  // namespace script

// One line as its handler sees it: the arguments after the verb's name, checked.
class ScriptLine {
 public:
  ScriptLine(const ScriptStep& step, size_t first, std::vector<double> values);

  const ScriptStep& step() const { return step_; }
  size_t count() const { return step_.args.size() - first_; }
  bool given(size_t i) const { return i < count(); }
  const std::string& text(size_t i) const { return step_.args[first_ + i]; }
  bool quoted(size_t i) const { return step_.quoted[first_ + i]; }
  // Number and Integer arguments (and Integer words) by value; `otherwise` when left out.
  double number(size_t i, double otherwise = 0) const { return given(i) ? values_[i] : otherwise; }
  int64_t integer(size_t i, int64_t otherwise = 0) const {
    return given(i) ? static_cast<int64_t>(values_[i]) : otherwise;
  }
  bool flag(size_t i, bool otherwise) const { return given(i) ? text(i) == "true" : otherwise; }

  // A failure of this line: "<the line as written>: why".
  Result fail(const std::string& why) const { return Result::failure(step_.text + ": " + why); }

 private:
  const ScriptStep& step_;
  size_t first_;
  std::vector<double> values_;
};

using ScriptHandler = std::function<Result(Harness&, const ScriptLine&)>;

struct ScriptVerb {
  // The verb ("tap"), or a verb and its first argument ("until frame", "tilt off"): a line
  // goes to the row of its first two words if there is one, else to the row of its first.
  std::string name;
  std::string usage;  // "tap PATH"
  std::vector<ScriptArg> args;
  ScriptHandler run;
  // Runs game time or input: refused once the application has exited.
  bool takesTime = false;
};

// Every verb of the language (harness_verbs.cpp).
const std::vector<ScriptVerb>& scriptVerbs();

}  // namespace rt
