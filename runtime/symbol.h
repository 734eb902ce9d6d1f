// Symbol definitions: what a module's clip library declares, as loaded from its text files.
#pragma once
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "runtime/display.h"
#include "runtime/geom.h"

namespace rt {

// One action of a frame script.
struct FrameAction {
  enum class Op { Stop, Play, GotoAndStop, GotoAndPlay, Event };
  Op op = Op::Stop;
  int frame = 0;       // go-to by number (0 when by label)
  std::string label;   // go-to by label, or the event name for Op::Event
};

// Placement of an instance on a keyframe, and how it moves to the next keyframe.
struct Placement {
  double x = 0, y = 0, scaleX = 1, scaleY = 1, rotation = 0, alpha = 1;
  bool operator==(const Placement&) const = default;
};

struct Keyframe {
  int frame = 1;
  Placement place;
  // Interpolation to the next keyframe of the span: "" (hold), "linear", or an ease name
  // ("quadOut", "backInOut", "cubicInOut").
  std::string tween;
};

// What a span instance is.
struct InstanceContent {
  enum class Kind { Symbol, Art, Text, Empty, Hit, Shape };
  Kind kind = Kind::Empty;
  std::string symbol;  // Kind::Symbol: class name in the same library
  std::string art;     // Kind::Art: file relative to the module's assets folder
  Rect box;            // Art: drawn extents incl. registration offset; Text: box; Hit: rect
  TextStyle style;     // Kind::Text
  std::string text;    // Kind::Text: initial text
  std::vector<PathCmd> shape;  // Kind::Shape: vector commands
};

// One authored instance on a contiguous range of frames of one layer.
struct Span {
  int id = -1;  // unique within the symbol
  std::string name;
  int first = 1, last = 1;
  InstanceContent content;
  std::vector<Keyframe> keys;  // sorted by frame; the first is at `first`
  bool visible = true;
  std::optional<bool> mouseEnabled, mouseChildren;
  bool handCursor = false;
  std::vector<Filter> filters;

  // The placement on a frame of the span, keyframes interpolated.
  Placement placementAt(int frame) const;
};

struct Layer {
  std::string name;
  std::vector<Span> spans;  // non-overlapping, sorted by first frame
  int maskOf = -1;          // index of the layer this layer masks, or -1
};

struct SymbolDef {
  std::string className;
  int totalFrames = 1;
  std::map<std::string, int> labels;             // label -> frame
  std::map<int, std::vector<FrameAction>> scripts;  // frame -> actions
  std::vector<Layer> layers;                     // bottom to top
  std::string linkage;  // name of a bound code class, or empty

  // Label of a frame, or "".
  std::string labelOf(int frame) const;
  int frameOf(const std::string& label) const;  // 0 if unknown
};

}  // namespace rt
