// Two small animation helpers.
//
// animClass plays a clip through two stages: the clip rests on frame 1 and its lowest child
// plays until it raises "gataAnim1"; then the clip goes to frame 2 and the first callback
// runs; when the second stage raises "gataAnim2" the second callback runs.
//
// Glow_bevelOb lights a list of clips up one after another: each gets a glow (or a bevel)
// that fades away over the given seconds, the glows starting 0.5 s apart (bevels 0.2 s apart).
// A callback, if given, runs once per clip, when that clip's filter has gone.
#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "runtime/clip.h"

namespace toolkit {

class animClass {
 public:
  animClass(rt::ClipRef clip, std::function<void()> first, std::function<void()> second);

 private:
  struct State;
  std::shared_ptr<State> s_;
};

class Glow_bevelOb {
 public:
  explicit Glow_bevelOb(const std::vector<rt::NodeRef>& clips, double seconds = 1,
                        const std::string& kind = "glow", std::function<void()> callback = {},
                        uint32_t colour = 0xFFFF00);

  // The filters brought onto the clips.
  static rt::Filter glow(uint32_t colour);
  static rt::Filter bevel();
};

}  // namespace toolkit
