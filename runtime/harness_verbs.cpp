// The verbs of the script language, one row each: name, usage, arguments, handler (see
// harness_script.h). Arguments are checked against the row before the handler runs.
#include <cfloat>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "runtime/download.h"
#include "runtime/harness_script.h"
#include "runtime/input.h"
#include "runtime/runtime.h"
#include "runtime/sound.h"
#include "runtime/store.h"

namespace rt {

namespace {

using namespace script;
using Line = ScriptLine;

Result done() { return Result::success(); }

// ---- the store

// What a store key holds, for messages.
std::string storedText(const Store& s, const std::string& key) {
  // at() is asked only for a key that is there; a missing one gets the same word that scripts use
  // to check for it.
  if (!s.has(key)) return "missing";
  return s.data().at(key).dump();
}

// Does the store key hold the scripted value? A quoted value is text; "missing" means never
// written; true/false a flag; [a,b,...] a number list; anything else a number.
bool storeMatches(const Store& s, const std::string& key, const std::string& value, bool quotedValue,
                  std::string* problem) {
  // The order of these tests decides the type. Quotes come first, so "true" or "missing" in quotes
  // is compared as text, while the bare words are a flag and a check for absence. problem is set
  // only when the value itself cannot be read; a plain false means that the store holds something
  // else.
  if (quotedValue) return s.getString(key) == value;
  if (value == "missing") return !s.has(key);
  bool b;
  if (parseBool(value, &b)) return s.getBool(key) == b;
  std::vector<double> list;
  if (!value.empty() && value.front() == '[') {
    if (!parseNumberList(value, &list)) {
      *problem = "bad number list " + value;
      return false;
    }
    // Lists match only at equal length and in the same order, each pair of numbers within 1e-9. A
    // key without a number list does not match, not even "[]".
    auto got = s.getNumberList(key);
    if (!got || got->size() != list.size()) return false;
    for (size_t i = 0; i < list.size(); ++i)
      if (std::abs((*got)[i] - list[i]) > 1e-9) return false;
    return true;
  }
  double v;
  // An unquoted word that is no flag, list or number ends here, and the message hints at the
  // missing quotes. 1e400 is reported as out of range instead, since it is written as a number.
  if (!parseNumber(value, &v)) {
    *problem = tooLargeNumber(value) ? outOfRange("VALUE", value, -DBL_MAX, DBL_MAX)
                                     : "bad value " + value + " (quote text)";
    return false;
  }
  auto got = s.getNumber(key);
  // The small tolerance absorbs rounding between the decimal text in the script and the stored
  // double. A key that yields no number does not match.
  return got && std::abs(*got - v) <= 1e-9;
}

// The run's own store, or why a line cannot check it.
Store* runStore(Harness& h, std::string* problem) {
  // This is asked before h.store(), whose empty default name stands for the run's own store and
  // has nothing to stand for when the run was set up without one.
  if (R().options().storeName.empty()) {
    *problem = "the run has no store of its own";
    return nullptr;
  }
  return &h.store();
}

// ---- waiting

// What `until` waits for: a condition, and what was seen instead (for the timeout message).
struct Condition {
  // holds may be called many times during one wait, so it should only look and change nothing.
  // seen is called once the wait has failed and describes the state at that moment.
  std::function<bool()> holds;
  std::function<std::string()> seen;
};

// A point on (or off) the stage, and a frame number.
ScriptArg point() { return number(-kMaxPoint, kMaxPoint); }
// Frames count from 1, so a 0 in a script is refused as out of range and not waited for in vain.
ScriptArg frameNumber() { return integer(1, kMaxInt); }

// The timeout is the last argument of every `until` line.
ScriptArg timeout() { return withProblem(number(0, kMaxMs), "the last argument must be a timeout in ms"); }

Result waitFor(Harness& h, const Line& l, const Condition& c) {
  // Reading the timeout from the end lets one function serve conditions with different numbers of
  // arguments. In "until frame PATH N TIMEOUT" it is argument 2, in "until downloads-idle TIMEOUT"
  // argument 0.
  const double ms = l.number(l.count() - 1);
  if (h.runUntil(c.holds, ms)) return done();
  // runUntil gives the same false for a timeout and for a run that ended early, so the cause is
  // asked for here. The exit and the broken module come before the timeout, which would otherwise
  // be blamed for a wait that was cut short.
  if (R().exitRequested()) return l.fail("the application exited (" + c.seen() + ")");
  if (R().stopped()) return l.fail(h.brokenStop() + " (" + c.seen() + ")");
  return l.fail("timed out after " + num(ms) + " ms (" + c.seen() + ")");
}

// An `until` row: `make` turns the line into its condition.
ScriptVerb until(const std::string& what, const std::string& usage, std::vector<ScriptArg> args,
                 std::function<Condition(Harness&, const Line&)> make) {
  // The timeout is added here, so a row made by this function lists only its own arguments, though
  // its usage text must name TIMEOUT itself. These rows leave takesTime false: after an exit, a
  // condition that already holds still passes, and another fails in waitFor with what was seen.
  args.push_back(timeout());
  // make runs anew for each script line and gets the checked arguments; the row itself keeps no
  // state between lines.
  return {"until " + what, usage, std::move(args),
          [make](Harness& h, const Line& l) { return waitFor(h, l, make(h, l)); }};
}

std::string clipState(Harness& h, const std::string& path, const std::string& found) {
  // An empty found means that the reader gave no value, which has two causes: the node is there
  // but is no clip, or nothing lies at the path.
  return !found.empty() ? found : h.node(path) ? "not a clip" : "node not found";
}

// ---- checks

// `expect x|y|alpha PATH VALUE [TOLERANCE]`.
ScriptVerb expectNumber(const std::string& what, std::function<std::optional<double>(Harness&, const std::string&)> read) {
  return {"expect " + what, "expect " + what + " PATH VALUE [TOLERANCE]", {text(), number(-kMaxValue, kMaxValue), optional(number(0, kMaxValue))},
          [what, read](Harness& h, const Line& l) {
            auto v = read(h, l.text(0));
            if (!v) return l.fail("node not found");
            // The tolerance includes its ends: "expect x PATH 100 0.5" accepts 99.5 to 100.5. Left
            // out, it is 1e-6, enough for rounding but not for a visible shift.
            if (std::abs(*v - l.number(1)) > l.number(2, 1e-6)) return l.fail(what + " is " + num(*v));
            return done();
          }};
}

// `expect label|text PATH TEXT`: `notOne` is what a node of another kind is called.
ScriptVerb expectText(const std::string& what, const std::string& usage, const std::string& notOne,
                      std::function<std::optional<std::string>(Harness&, const std::string&)> read) {
  return {"expect " + what, usage, {text(), text()}, [what, notOne, read](Harness& h, const Line& l) {
            auto got = read(h, l.text(0));
            // The reader gives nothing both for a missing node and for a node of the wrong kind; a
            // second lookup chooses the message.
            if (!got) return l.fail(h.node(l.text(0)) ? notOne : "node not found");
            if (*got != l.text(1)) return l.fail(what + " is " + inQuotes(*got));
            return done();
          }};
}

// `expect visible|shown PATH [true|false]`.
ScriptVerb expectFlag(const std::string& what, std::function<std::optional<bool>(Harness&, const std::string&)> read) {
  return {"expect " + what, "expect " + what + " PATH [true|false]", {text(), optional(flag())},
          [what, read](Harness& h, const Line& l) {
            auto v = read(h, l.text(0));
            if (!v) return l.fail("node not found");
            // Without the last argument the line expects true, so "expect visible PATH" is the
            // short form. The message states what was found: "it is not visible", or "it is
            // visible" when false was expected.
            if (*v != l.flag(1, true)) return l.fail(std::string("it is ") + (*v ? what : "not " + what));
            return done();
          }};
}

// ---- sounds and links

// The channel of a sound class that started last among those playing now, or null.
ChannelRef latestPlaying(const std::string& soundClass) {
  // Each match replaces the one before, so the last match in the order of playingChannels() is
  // returned. The result stays null when no playing channel has this class.
  ChannelRef found;
  for (auto& c : R().sound().playingChannels())
    if (c->soundClass() == soundClass) found = c;
  return found;
}

std::string soundState(const std::string& soundClass) {
  ChannelRef c = latestPlaying(soundClass);
  return c ? "playing at volume " + num(c->volume()) : std::string("not playing");
}

constexpr const char* kIncludeUsage = "include FILE [at PATH] [after \"LINE\"] [skip \"START\"]...";

// The table is built on the first call and never changed afterwards, so the row pointers that
// findVerb returns stay valid. The plain "until" and "expect" rows catch lines whose second word
// has no row of its own: runStep tries the two-word names first, and their Rest argument lets such
// a line through to the "unknown" message.
const std::vector<ScriptVerb>& table() {
  static const std::vector<ScriptVerb> verbs = {
      // ---- running
      {"boot", "boot MODULE", {text()}, [](Harness& h, const Line& l) { return h.boot(l.text(0)); }},
      {"ticks", "ticks N", {integer(0, kMaxTicks)},
       [](Harness& h, const Line& l) { h.ticks(l.integer(0)); return done(); }, true},
      {"wait", "wait MS", {number(0, kMaxMs)}, [](Harness& h, const Line& l) { h.advanceMs(l.number(0)); return done(); },
       true},
      {"seed", "seed N", {integer(0, kMaxSeed)},
       [](Harness& h, const Line& l) { h.seed(static_cast<uint64_t>(l.integer(0))); return done(); }},
      {"include", kIncludeUsage, {text(), rest()},
       [](Harness& h, const Line& l) {
         std::string at, after;
         std::vector<std::string> skip;
         // Options come in pairs after the file name, hence the step of two. They may stand in any
         // order; a repeated skip adds to the list, while a repeated at or after replaces the
         // earlier value.
         for (size_t i = 1; i < l.count(); i += 2) {
           const std::string& option = l.text(i);
           // An option name must be bare, and its value must be present and not empty. An empty
           // skip in particular would be the beginning of every line and leave nothing to run.
           if ((option != "at" && option != "after" && option != "skip") || l.quoted(i) || !l.given(i + 1) ||
               l.text(i + 1).empty())
             return l.fail(std::string("usage: ") + kIncludeUsage);
           if (option == "skip") skip.push_back(l.text(i + 1));
           else (option == "at" ? at : after) = l.text(i + 1);
         }
         Result r = h.include(l.text(0), at, after, skip);
         return r ? r : l.fail(r.error);
       }},
      {"screenshot", "screenshot FILE", {text()}, [](Harness& h, const Line& l) { return h.screenshot(l.text(0)); }},
      {"dump", "dump PATH FILE", {text(), text()},
       [](Harness& h, const Line& l) { return h.dump(l.text(0), l.text(1)); }},

      // ---- pointer input
      {"tap", "tap PATH", {text()}, [](Harness& h, const Line& l) { return h.tap(l.text(0)); }, true},
      {"press", "press PATH", {text()}, [](Harness& h, const Line& l) { return h.press(l.text(0)); }, true},
      {"release", "release PATH", {text()}, [](Harness& h, const Line& l) { return h.release(l.text(0)); }, true},
      {"pressAt", "pressAt X Y", {point(), point()},
       [](Harness& h, const Line& l) { h.pressAt(l.number(0), l.number(1)); return done(); }, true},
      {"releaseAt", "releaseAt X Y", {point(), point()},
       [](Harness& h, const Line& l) { h.releaseAt(l.number(0), l.number(1)); return done(); }, true},
      {"move", "move X Y", {point(), point()},
       [](Harness& h, const Line& l) { h.moveTo(l.number(0), l.number(1)); return done(); }, true},
      {"drag", "drag PATH X Y [STEPS]", {text(), point(), point(), optional(integer(1, kMaxSteps))},
       [](Harness& h, const Line& l) {
         // The default of 10 repeats the one in Harness::drag, since an argument is always passed
         // here. The range of the row ends at 10000, so the cast to int loses nothing.
         return h.drag(l.text(0), l.number(1), l.number(2), static_cast<int>(l.integer(3, 10)));
       },
       true},

      // ---- other input
      {"tilt off", "tilt A | tilt off", {}, [](Harness& h, const Line&) { h.tiltOff(); return done(); }},
      {"tilt", "tilt A | tilt off", {number(-kMaxTilt, kMaxTilt)}, [](Harness& h, const Line& l) { h.tilt(l.number(0)); return done(); }},
      {"arrows", "arrows left|right|both|none", {word({"left", "right", "both", "none"})},
       [](Harness& h, const Line& l) {
         const std::string& w = l.text(0);
         // Both keys are set by each line: "left" after "right" also lets go of the right key, and
         // "none" lets go of both.
         h.arrowKeys(w == "left" || w == "both", w == "right" || w == "both");
         return done();
       }},
      {"back", "back", {}, [](Harness& h, const Line&) { h.backKey(); return done(); }, true},
      {"key", "key CODE", {named(integer(0, kMaxInt), {"back", "escape"}, {KEY_BACK, KEY_ESCAPE})},
       [](Harness& h, const Line& l) { h.key(static_cast<int>(l.integer(0))); return done(); }, true},
      {"deactivate", "deactivate", {}, [](Harness& h, const Line&) { h.deactivate(); return done(); }, true},
      {"activate", "activate", {}, [](Harness& h, const Line&) { h.activate(); return done(); }, true},

      // ---- waiting
      until("frame", "until frame PATH N TIMEOUT", {text(), frameNumber()},
            [](Harness& h, const Line& l) {
              // The path and the wanted frame are copied into the two functions, which then do not
              // depend on the line. The harness is held by reference, as it runs the wait.
              std::string p = l.text(0);
              int want = static_cast<int>(l.integer(1));
              // frame() gives nothing while the path leads to no clip, and nothing never equals a
              // number. The wait can therefore begin before the clip exists and goes on until it
              // is there and on the right frame.
              return Condition{[&h, p, want] { return h.frame(p) == want; },
                               [&h, p] {
                                 auto f = h.frame(p);
                                 return clipState(h, p, f ? "frame " + std::to_string(*f) : "");
                               }};
            }),
      until("label", "until label PATH LABEL TIMEOUT", {text(), text()},
            [](Harness& h, const Line& l) {
              std::string p = l.text(0), want = l.text(1);
              // The label is that of the nearest labelled frame at or before the current one, so
              // this also holds on the later frames of a labelled stretch. A clip with no label
              // yet matches an empty text.
              return Condition{[&h, p, want] { return h.label(p) == want; },
                               [&h, p] {
                                 auto got = h.label(p);
                                 return clipState(h, p, got ? "label " + inQuotes(*got) : "");
                               }};
            }),
      until("visible", "until visible PATH TIMEOUT", {text()},
            [](Harness& h, const Line& l) {
              std::string p = l.text(0);
              // Comparing with true makes a missing node count as not visible, so the wait goes on
              // and the timeout message tells the two cases apart.
              return Condition{[&h, p] { return h.visible(p) == true; },
                               [&h, p] { return std::string(h.node(p) ? "hidden" : "node not found"); }};
            }),
      until("shown", "until shown PATH TIMEOUT", {text()},
            [](Harness& h, const Line& l) {
              std::string p = l.text(0);
              return Condition{[&h, p] { return h.shown(p) == true; },
                               [&h, p] { return std::string(h.node(p) ? "not shown" : "node not found"); }};
            }),
      until("exists", "until exists PATH TIMEOUT", {text()},
            [](Harness& h, const Line& l) {
              std::string p = l.text(0);
              // The path is looked up again at each check, so a node put on the stage during the
              // wait is found.
              return Condition{[&h, p] { return h.node(p) != nullptr; }, [] { return std::string("node not found"); }};
            }),
      until("gone", "until gone PATH TIMEOUT", {text()},
            [](Harness& h, const Line& l) {
              std::string p = l.text(0);
              // A path that never led anywhere holds at once, so this line does not prove that the
              // node was there before.
              return Condition{[&h, p] { return h.node(p) == nullptr; }, [] { return std::string("node still there"); }};
            }),
      until("trace", "until trace \"FRAGMENT\" TIMEOUT", {text()},
            [](Harness& h, const Line& l) {
              std::string frag = l.text(0);
              return Condition{[&h, frag] { return h.traceContains(frag); },
                               [] { return std::string("not in the trace"); }};
            }),
      {"until event", "until event PATH TYPE TIMEOUT", {text(), text(), timeout()},
       [](Harness& h, const Line& l) {
         // Unlike the other waits, this one needs its node at the start: the node is looked up
         // once, and the wait then concerns that node, whatever the path leads to later.
         NodeRef n = h.node(l.text(0));
         if (!n) return l.fail("node not found");
         Result r = h.waitEvent(n, l.text(1), l.number(2));
         return r ? done() : l.fail(r.error);
       }},
      {"until store", "until store KEY VALUE TIMEOUT", {text(), text(), timeout()},
       [](Harness& h, const Line& l) {
         std::string problem;
         if (!runStore(h, &problem)) return l.fail(problem);
         std::string key = l.text(0), value = l.text(1);
         bool q = l.quoted(1);
         // This first comparison is made for its problem alone and its result is ignored. Without
         // it a value that cannot be read would never match, and the line would run to its timeout
         // with a misleading message.
         storeMatches(h.store(), key, value, q, &problem);
         if (!problem.empty()) return l.fail(problem);
         return waitFor(h, l,
                        {[&h, key, value, q] {
                           // The value was found readable above, so this text stays empty and is
                           // dropped.
                           std::string p;
                           return storeMatches(h.store(), key, value, q, &p);
                         },
                         [&h, key] { return "holds " + storedText(h.store(), key); }});
       }},
      until("sound", "until sound NAME playing TIMEOUT", {text(), word({"playing"})},
            [](Harness&, const Line& l) {
              std::string name = l.text(0);
              // The channels are searched afresh at each check, so a sound that starts during the
              // wait counts, and one that is already playing ends the wait at once.
              return Condition{[name] { return latestPlaying(name) != nullptr; },
                               [name] { return soundState(name); }};
            }),
      until("downloads-idle", "until downloads-idle TIMEOUT", {},
            [](Harness&, const Line&) {
              // With no download pending this holds at once. A script that waits for a download
              // must first run the ticks that start it.
              return Condition{[] { return Network::pendingDownloads() == 0; },
                               [] { return std::to_string(Network::pendingDownloads()) + " still pending"; }};
            }),
      {"until", "until WHAT ... TIMEOUT", {text(), rest()},
       [](Harness&, const Line& l) { return l.fail("unknown condition \"" + l.text(0) + "\""); }},

      // ---- checks
      {"expect frame", "expect frame PATH N", {text(), frameNumber()},
       [](Harness& h, const Line& l) {
         auto f = h.frame(l.text(0));
         if (!f) return l.fail(h.node(l.text(0)) ? "not a clip" : "node not found");
         // *f is compared with the wanted frame as a 64-bit number, so no cast is needed here.
         if (*f != l.integer(1)) return l.fail("frame is " + std::to_string(*f));
         return done();
       }},
      expectText("label", "expect label PATH LABEL", "not a clip",
                 [](Harness& h, const std::string& p) { return h.label(p); }),
      expectFlag("visible", [](Harness& h, const std::string& p) { return h.visible(p); }),
      expectFlag("shown", [](Harness& h, const std::string& p) { return h.shown(p); }),
      {"expect exists", "expect exists PATH [true|false]", {text(), optional(flag())},
       [](Harness& h, const Line& l) {
         bool is = h.node(l.text(0)) != nullptr;
         // One test covers both directions: with false expected, an existing node is the failure,
         // and each message names what was found.
         if (is != l.flag(1, true)) return l.fail(is ? "the node exists" : "node not found");
         return done();
       }},
      expectText("text", "expect text PATH \"TEXT\"", "not a text field",
                 [](Harness& h, const std::string& p) { return h.text(p); }),
      expectNumber("x", [](Harness& h, const std::string& p) { return h.x(p); }),
      expectNumber("y", [](Harness& h, const std::string& p) { return h.y(p); }),
      expectNumber("alpha", [](Harness& h, const std::string& p) { return h.alpha(p); }),
      {"expect store", "expect store KEY VALUE", {text(), text()},
       [](Harness& h, const Line& l) {
         std::string problem;
         Store* s = runStore(h, &problem);
         if (!s) return l.fail(problem);
         bool match = storeMatches(*s, l.text(0), l.text(1), l.quoted(1), &problem);
         // The problem is looked at before the match, because an unreadable value also gives false
         // and would otherwise be reported as a difference in the store.
         if (!problem.empty()) return l.fail(problem);
         if (!match) return l.fail("the store holds " + storedText(*s, l.text(0)));
         return done();
       }},
      {"expect trace", "expect trace \"FRAGMENT\"", {text()},
       [](Harness& h, const Line& l) { return h.traceContains(l.text(0)) ? done() : l.fail("not in the trace"); }},
      {"expect no-trace", "expect no-trace \"FRAGMENT\"", {text()},
       [](Harness& h, const Line& l) { return h.traceContains(l.text(0)) ? l.fail("it is in the trace") : done(); }},
      {"expect link", "expect link \"URL\"", {text()},
       [](Harness&, const Line& l) {
         const auto& links = R().platform().openedLinks;
         // This must come before back(), which has no defined result on an empty list. Only the
         // newest link is compared, so each link needs its check before the next one is opened.
         if (links.empty()) return l.fail("no link was opened");
         if (links.back() != l.text(0)) return l.fail("the last link opened is " + inQuotes(links.back()));
         return done();
       }},
      {"expect sound", "expect sound NAME playing|stopped [volume V]",
       {text(), word({"playing", "stopped"}), optional(word({"volume"})), optional(number(0, 1))},
       [](Harness&, const Line& l) {
         const bool wantPlaying = l.text(1) == "playing";
         // Two optional arguments are checked one by one by the row, which cannot say that they
         // belong together. So "volume" without a number is refused here, and so is a volume after
         // "stopped", where no channel is left to compare.
         if (l.given(2) != l.given(3) || (l.given(2) && !wantPlaying))
           return l.fail("usage: expect sound NAME playing|stopped [volume V] (a volume only with playing)");
         ChannelRef c = latestPlaying(l.text(0));
         // "stopped" means that no channel of this class is playing now; a sound that was never
         // started passes too.
         if (!wantPlaying) return c ? l.fail("it is " + soundState(l.text(0))) : done();
         if (!c) return l.fail("it is not playing");
         // The volume is that of the latest channel alone. Other channels of the same class may
         // play at another volume without failing the line.
         if (l.given(3) && std::abs(c->volume() - l.number(3)) > 1e-6)
           return l.fail("it is " + soundState(l.text(0)));
         return done();
       }},
      {"expect", "expect WHAT ...", {text(), rest()},
       [](Harness&, const Line& l) { return l.fail("unknown check \"" + l.text(0) + "\""); }},
  };
  return verbs;
}

}  // namespace

// The table has internal linkage, and this is how parts outside this file, such as findVerb, reach
// it.
const std::vector<ScriptVerb>& scriptVerbs() { return table(); }

}  // namespace rt
