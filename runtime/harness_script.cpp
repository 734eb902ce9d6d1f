// The script language: lines split into steps, each step checked against its verb's row of
// the table (harness_verbs.cpp) and handed to the row's handler.
#include "runtime/harness_script.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "runtime/runtime.h"

namespace rt {

namespace script {

// strtod must use up the whole text: "12px" stops at the p and is refused, and so is a word, where
// nothing is read at all. out is written only on success, so a caller's default survives a bad
// text.
bool parseNumber(const std::string& s, double* out) {
  if (s.empty()) return false;
  char* end = nullptr;
  double v = std::strtod(s.c_str(), &end);
  // strtod also reads "inf" and "nan" and turns 1e400 into infinity; the finite check refuses all
  // three.
  if (*end != '\0' || !std::isfinite(v)) return false;
  *out = v;
  return true;
}

// The base is chosen here and not left to strtoll, whose automatic mode would take "010" for octal
// 8; here it is 10. Hexadecimal needs its prefix: "-0x10" gives -16.
bool parseInt(const std::string& s, int64_t* out) {
  if (s.empty()) return false;
  // The 0x prefix is looked for after a sign. For a lone "-" this is the end of the text, which
  // compare accepts as a position; strtoll then reads nothing and the sign itself is left over, so
  // the text is refused.
  const size_t digits = s[0] == '-' || s[0] == '+' ? 1 : 0;
  const bool hex = s.compare(digits, 2, "0x") == 0 || s.compare(digits, 2, "0X") == 0;
  char* end = nullptr;
  long long v = std::strtoll(s.c_str(), &end, hex ? 16 : 10);  // beyond 64 bits: the nearest
  if (*end != '\0') return false;
  *out = v;
  return true;
}

// strtod gives infinity both for 1e400 and for the word "inf". The search for an i tells them
// apart, so that checkArgs can call the first out of range and the second a wrong argument.
bool tooLargeNumber(const std::string& s) {
  if (s.empty()) return false;
  char* end = nullptr;
  double v = std::strtod(s.c_str(), &end);
  return *end == '\0' && std::isinf(v) && s.find_first_of("iI") == std::string::npos;
}

// The number is shown as the script wrote it, since its parsed value may already have been cut to
// the nearest 64-bit integer or have become infinity.
std::string outOfRange(const std::string& name, const std::string& given, double min, double max) {
  return name + " is " + given + ", out of range " + num(min) + ".." + num(max);
}

bool parseBool(const std::string& s, bool* out) {
  // The assignment comes first and the value after the comma is returned: the result says that the
  // word was recognised, and *out says which one it was. "false" therefore also returns true.
  if (s == "true") return *out = true, true;
  if (s == "false") return *out = false, true;
  return false;
}

// Commas become blanks, so "[1,2]" and "[1, 2]" both give two numbers, and "[]" gives an empty
// list and succeeds. After a bad item out holds the items before it, so it means something only
// when the result is true.
bool parseNumberList(const std::string& s, std::vector<double>* out) {
  if (s.size() < 2 || s.front() != '[' || s.back() != ']') return false;
  std::string body = s.substr(1, s.size() - 2);
  for (char& c : body)
    if (c == ',') c = ' ';
  std::istringstream in(body);
  std::string item;
  out->clear();
  while (in >> item) {
    double v;
    if (!parseNumber(item, &v)) return false;
    out->push_back(v);
  }
  return true;
}

// These are the escapes that parseScript undoes, so a text shown in a message can be copied into a
// script as one argument.
std::string inQuotes(const std::string& s) {
  std::string out = "\"";
  for (char c : s) {
    if (c == '"' || c == '\\') out += '\\';
    out += c;
  }
  return out + "\"";
}

}  // namespace script

namespace {

// The name the row's usage gives its argument i ("drag PATH X Y [STEPS]": 3 is STEPS).
std::string argName(const ScriptVerb& row, size_t i) {
  std::istringstream in(row.usage);
  std::vector<std::string> words;
  // Only a | standing alone ends the first form of the usage; one inside a word, as in
  // "left|right|both|none", stays part of that word.
  for (std::string w; in >> w && w != "|";) words.push_back(w);
  // The verb's own words are stepped over: "expect sound" has one space, so skip is 2. In "expect
  // sound NAME playing|stopped [volume V]" argument 3 is then word 5, "V]", which becomes V once
  // its bracket is gone.
  const size_t skip = static_cast<size_t>(std::count(row.name.begin(), row.name.end(), ' ')) + 1;
  if (skip + i >= words.size()) return "the number";
  std::string w = words[skip + i];
  // An optional part may hold several words ("[volume V]").
  if (w.size() > 1 && w.front() == '[') w.erase(0, 1);
  if (w.size() > 1 && w.back() == ']') w.pop_back();
  return w;
}

// Names must match exactly. Null is a normal answer: runStep asks for the two-word name first and
// falls back to the one-word name.
const ScriptVerb* findVerb(const std::string& name) {
  for (const ScriptVerb& v : scriptVerbs())
    if (v.name == name) return &v;
  return nullptr;
}

// Checks the arguments after the verb's name against the row; their values go to `values`.
// Returns what is wrong, or "".
std::string checkArgs(const ScriptVerb& row, const ScriptStep& step, size_t first, std::vector<double>* values) {
  // first counts the words of the verb's name, which runStep has already found in the line, so the
  // subtraction cannot wrap below zero.
  const size_t n = step.args.size() - first;
  size_t required = 0, most = 0;
  const ScriptArg* rest = nullptr;
  for (const ScriptArg& a : row.args) {
    if (a.kind == ScriptArg::Kind::Rest) {
      rest = &a;
      continue;
    }
    // A Rest argument returns to the loop before this point, so most counts the fixed arguments
    // alone. For drag, with its optional STEPS, required is 3 and most is 4.
    ++most;
    if (!a.optional) ++required;
  }
  const std::string usage = "usage: " + row.usage;
  if (n < required || (!rest && n > most)) return usage;
  values->assign(n, 0);
  for (size_t i = 0; i < n; ++i) {
    // Arguments past the fixed ones belong to the Rest entry, which must therefore stand last in
    // its row. rest cannot be null here: a longer line without one was refused above.
    const ScriptArg& spec = i < most ? row.args[i] : *rest;
    const std::string& s = step.args[first + i];
    const std::string wrong = spec.problem.empty() ? usage : spec.problem;
    // values keeps one slot per argument, so an index means the same in the texts and in the
    // numbers. Slots of arguments that are not numbers stay 0.
    double& v = (*values)[i];
    switch (spec.kind) {
      case ScriptArg::Kind::Text:
      case ScriptArg::Kind::Rest:
        break;
      case ScriptArg::Kind::Number:
        if (!script::parseNumber(s, &v)) {
          // A number too large for a double goes on to the range message below, like one that was
          // read but lies outside the range; other unreadable text gets the argument's own
          // message.
          if (!script::tooLargeNumber(s)) return wrong;
        } else if (v >= spec.min && v <= spec.max) {
          break;
        }
        return script::outOfRange(argName(row, i), s, spec.min, spec.max);
      case ScriptArg::Kind::Integer: {
        bool named = false;
        // A word such as "back" for a key takes its value straight from the row and skips the
        // range check.
        for (size_t w = 0; w < spec.words.size() && w < spec.values.size(); ++w)
          if (s == spec.words[w]) v = static_cast<double>(spec.values[w]), named = true;
        if (named) break;
        int64_t k = 0;
        if (!script::parseInt(s, &k)) return wrong;
        // parseInt turns 99999999999999999999 into the largest 64-bit value, which this comparison
        // then refuses; the message still shows the twenty digits.
        if (static_cast<double>(k) < spec.min || static_cast<double>(k) > spec.max)
          return script::outOfRange(argName(row, i), s, spec.min, spec.max);
        v = static_cast<double>(k);
        break;
      }
      case ScriptArg::Kind::Flag: {
        bool b;
        // The flag is checked here but not stored: ScriptLine::flag reads the text again.
        if (!script::parseBool(s, &b)) return wrong;
        break;
      }
      case ScriptArg::Kind::Word: {
        bool known = false;
        for (auto& w : spec.words) known |= s == w;
        if (!known) return wrong;
        break;
      }
    }
  }
  return "";
}

}  // namespace

// The step is held by reference, so a ScriptLine must not outlive it. runStep builds one just for
// the call of the handler.
ScriptLine::ScriptLine(const ScriptStep& step, size_t first, std::vector<double> values)
    : step_(step), first_(first), values_(std::move(values)) {}

Result Harness::parseScript(const std::string& text, std::vector<ScriptStep>* steps) {
  steps->clear();
  std::istringstream in(text);
  std::string raw;
  int lineNo = 0;
  while (std::getline(in, raw)) {
    // Blank lines and comments are counted too, so the number matches the file as an editor shows
    // it.
    ++lineNo;
    if (!raw.empty() && raw.back() == '\r') raw.pop_back();
    ScriptStep step;
    step.line = lineNo;
    size_t i = 0, n = raw.size();
    size_t end = n;  // where the comment starts
    while (i < n) {
      while (i < n && (raw[i] == ' ' || raw[i] == '\t')) ++i;
      if (i >= n) break;
      // A # starts a comment only where a new word could begin; in a#b it is part of the word.
      if (raw[i] == '#') {
        end = i;
        break;
      }
      std::string tok;
      bool quoted = false;
      if (raw[i] == '"') {
        quoted = true;
        ++i;
        bool closed = false;
        while (i < n) {
          char c = raw[i++];
          // A backslash inside quotes takes the next character as it is, so an escaped quote does
          // not end the text.
          if (c == '\\' && i < n) {
            tok += raw[i++];
          } else if (c == '"') {
            closed = true;
            break;
          } else {
            tok += c;
          }
        }
        if (!closed) return Result::failure("line " + std::to_string(lineNo) + ": unclosed quote", lineNo);
        if (i < n && raw[i] != ' ' && raw[i] != '\t' && raw[i] != '#')
          return Result::failure("line " + std::to_string(lineNo) + ": text right after a closing quote",
                                 lineNo);
      } else {
        while (i < n && raw[i] != ' ' && raw[i] != '\t') tok += raw[i++];
      }
      // An empty pair of quotes still counts as an argument, with empty text.
      step.args.push_back(tok);
      step.quoted.push_back(quoted);
    }
    if (step.args.empty()) continue;
    // The stored line loses its comment, indentation and trailing blanks, so include can compare
    // it with `after` and `skip` whatever the layout.
    step.text = raw.substr(0, end);
    while (!step.text.empty() && (step.text.back() == ' ' || step.text.back() == '\t')) step.text.pop_back();
    size_t lead = step.text.find_first_not_of(" \t");
    step.text = lead == std::string::npos ? "" : step.text.substr(lead);
    steps->push_back(std::move(step));
  }
  return Result::success();
}

Result Harness::runScript(const std::string& text) {
  std::vector<ScriptStep> steps;
  // The whole script is parsed before its first step runs, so an unclosed quote on the last line
  // stops it with nothing played.
  Result parsed = parseScript(text, &steps);
  if (!parsed) {
    lastError_ = parsed.error;
    return parsed;
  }
  for (const auto& s : steps) {
    Result r = runStep(s);
    if (!r) {
      std::string msg = "line " + std::to_string(s.line) + ": " + r.error;
      lastError_ = msg;
      return Result::failure(msg, s.line);
    }
  }
  return Result::success();
}

namespace {

bool readScript(const std::string& file, std::string* text) {
  std::error_code ec;
  // On some systems a directory opens like a file and reads as empty, which would pass for a
  // script without steps.
  if (std::filesystem::is_directory(file, ec)) return false;
  std::ifstream f(file, std::ios::binary);
  if (!f) return false;
  std::ostringstream ss;
  ss << f.rdbuf();
  *text = ss.str();
  return true;
}

// Puts a member back when the scope ends, however it ends.
template <typename T>
struct Restore {
  T& member;
  T saved;
  explicit Restore(T& m) : member(m), saved(m) {}
  ~Restore() { member = saved; }
};

}  // namespace

Result Harness::runScriptFile(const std::string& file) {
  std::string text;
  if (!readScript(file, &text)) return fail("cannot read the script " + file);
  // The old folder is saved before it is replaced and comes back on every way out, so a later
  // include is not resolved beside this file.
  Restore<std::string> dir(scriptDir_);
  scriptDir_ = std::filesystem::path(file).parent_path().string();
  return runScript(text);
}

Result Harness::include(const std::string& file, const std::string& at, const std::string& after,
                        const std::vector<std::string>& skip) {
  // A script that includes itself, directly or round a circle, would never end.
  constexpr int kMaxDepth = 16;
  if (includeDepth_ >= kMaxDepth) return fail("includes nest more than " + std::to_string(kMaxDepth) + " deep");
  std::filesystem::path where(file);
  if (where.is_relative() && !scriptDir_.empty()) where = std::filesystem::path(scriptDir_) / where;
  std::string text;
  if (!readScript(where.string(), &text)) return fail("cannot read the script " + where.string());
  std::vector<ScriptStep> steps;
  Result parsed = parseScript(text, &steps);
  // parsed.error already begins with "line N:", so the message reads "file line N: ...", the same
  // form as a step that fails below.
  if (!parsed) return fail(file + " " + parsed.error);
  size_t from = 0;
  if (!after.empty()) {
    auto it = std::find_if(steps.begin(), steps.end(), [&](const ScriptStep& s) { return s.text == after; });
    if (it == steps.end()) return fail(file + " has no line " + script::inQuotes(after));
    // The matching line is left out too. If it is the last one, nothing runs and the include
    // succeeds.
    from = static_cast<size_t>(it - steps.begin()) + 1;
  }
  Restore<std::string> root(rootAt_), dir(scriptDir_);
  Restore<int> depth(includeDepth_);
  // With `root` meaning root.hub, an `at` of "root.game" keeps its ".game" and becomes
  // root.hub.game. Any other `at` is taken as it stands.
  if (!at.empty()) {
    // `at` itself may start from what `root` means here.
    rootAt_ = (!rootAt_.empty() && (at == "root" || at.rfind("root.", 0) == 0)) ? rootAt_ + at.substr(4) : at;
  }
  // This must follow the building of `where`, which needs the folder of the including script.
  scriptDir_ = where.parent_path().string();
  ++includeDepth_;
  for (size_t i = from; i < steps.size(); ++i) {
    const std::string& line = steps[i].text;
    if (std::any_of(skip.begin(), skip.end(), [&](const std::string& p) { return line.rfind(p, 0) == 0; }))
      continue;
    Result r = runStep(steps[i]);
    if (!r) return fail(file + " line " + std::to_string(steps[i].line) + ": " + r.error);
  }
  return ok();
}

Result Harness::runStep(const ScriptStep& step) {
  if (step.args.empty()) return ok();
  const auto& a = step.args;
  size_t first = 2;
  // The longer name wins: "tilt off" has its own row, while "tilt 3" finds none and falls back to
  // "tilt", with 3 as its first argument.
  const ScriptVerb* row = a.size() >= 2 ? findVerb(a[0] + " " + a[1]) : nullptr;
  if (!row) {
    row = findVerb(a[0]);
    first = 1;
  }
  if (!row) return fail(step.text + ": unknown verb \"" + a[0] + "\"");
  // Once the game has asked to leave no tick runs any more, so input and time do nothing.
  if (row->takesTime && R().exitRequested()) return fail(step.text + ": the application has exited");
  if (row->takesTime && R().stopped()) return fail(step.text + ": " + brokenStop());
  std::vector<double> values;
  std::string wrong = checkArgs(*row, step, first, &values);
  if (!wrong.empty()) return fail(step.text + ": " + wrong);
  Result r = row->run(*this, ScriptLine(step, first, std::move(values)));
  // Handlers often build their failure from the line alone, without the harness, so the message is
  // stored here for lastError().
  if (!r) lastError_ = r.error;
  return r;
}

}  // namespace rt
