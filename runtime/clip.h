// Clips: containers with a timeline of numbered frames, labels and frame scripts.
#pragma once
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "runtime/clock.h"
#include "runtime/display.h"
#include "runtime/scope.h"
#include "runtime/symbol.h"

namespace rt {

class Library;

// A clip keeps the clock of the runtime it was made in: a frame set in a tick is not advanced
// in that same tick.
class Clip : public Container {
 public:
  // A one-frame container made by code.
  Clip();
  ~Clip() override;

  // Builds the clip from its symbol in its authored state: frame 1's children, created
  // silently (frame 1's stop/play applied, its events not raised). Called by the library.
  void initFromSymbol(std::shared_ptr<const SymbolDef> def, std::shared_ptr<Library> lib);
  const SymbolDef* symbol() const { return def_.get(); }
  const std::shared_ptr<Library>& library() const { return lib_; }
  std::string className() const { return def_ ? def_->className : ""; }

  int currentFrame() const { return frame_; }
  int totalFrames() const { return def_ ? def_->totalFrames : 1; }
  bool playing() const { return playing_; }
  // Label of the current frame, or "".
  std::string currentFrameLabel() const;
  // Label of the nearest labelled frame at or before the current one, or "".
  std::string currentLabel() const;

  void play();
  void stop();
  void gotoAndStop(int frame);
  void gotoAndStop(const std::string& label);
  void gotoAndPlay(int frame);
  void gotoAndPlay(const std::string& label);
  void nextFrame();
  void prevFrame();

  // A code script for a frame (replaces an earlier code script of that frame); it runs after
  // the frame's authored actions whenever the playhead enters the frame.
  void addFrameScript(int frame, std::function<void()> fn);

  // Tick phase 2: move one frame if playing (not when the frame was set this tick).
  void advance();

 protected:
  void onStageChanged(Stage* s) override;
  void childRemovedByCode(DisplayObject* child) override;

 private:
  void goTo(int frame, bool play);
  void goToLabel(const std::string& label, bool play);
  void changeFrame(int from, int to);
  void runScript(int frame);
  NodeRef instantiate(const Span& span, int layer);
  void applyMasks();

  std::shared_ptr<const SymbolDef> def_;
  std::shared_ptr<Library> lib_;
  ClockRef clock_;
  int frame_ = 1;
  bool playing_ = false;
  uint64_t enteredTick_ = UINT64_MAX;
  std::map<int, NodeRef> instances_;  // span id -> live instance
  std::set<int> removedByCode_;       // spans whose instance code took away
  std::map<int, Bound<>> codeScripts_;
};

using ClipRef = std::shared_ptr<Clip>;

}  // namespace rt
