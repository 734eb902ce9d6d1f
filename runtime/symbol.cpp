/*
 * Works out where an instance stands on a frame by interpolating between keyframes, and looks up
 * labels by frame and frames by label.
 */
#include "runtime/symbol.h"

#include "runtime/ease.h"

namespace rt {

Placement Span::placementAt(int frame) const {
  if (keys.empty()) return Placement{};
  size_t k = 0;
  // The last key at or before the frame wins; a frame ahead of every key keeps k = 0 and gets that
  // key's place unblended.
  for (size_t i = 0; i < keys.size(); ++i)
    if (keys[i].frame <= frame) k = i;
  const Keyframe& a = keys[k];
  if (a.tween.empty() || k + 1 >= keys.size() || frame <= a.frame) return a.place;
  const Keyframe& b = keys[k + 1];
  Ease e = Ease::Linear;
  easeByName(a.tween, &e);
  // With keys at frames 1 and 5, frame 2 passes 1 / 4 to the ease; linearly, x from 0 to 100 gives
  // 25.
  double t = ease(e, double(frame - a.frame) / double(b.frame - a.frame));
  auto mix = [t](double p, double q) { return p + (q - p) * t; };
  Placement p;
  p.x = mix(a.place.x, b.place.x);
  p.y = mix(a.place.y, b.place.y);
  p.scaleX = mix(a.place.scaleX, b.place.scaleX);
  p.scaleY = mix(a.place.scaleY, b.place.scaleY);
  p.rotation = mix(a.place.rotation, b.place.rotation);
  p.alpha = mix(a.place.alpha, b.place.alpha);
  return p;
}

std::string SymbolDef::labelOf(int frame) const {
  for (auto& [l, f] : labels)
    if (f == frame) return l;
  return "";
}

int SymbolDef::frameOf(const std::string& label) const {
  auto it = labels.find(label);
  return it == labels.end() ? 0 : it->second;
}

}  // namespace rt
