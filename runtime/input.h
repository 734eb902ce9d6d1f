// Pointer, keys, drag and tilt: the one pointer model for mouse, touch and the harness.
#pragma once
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "runtime/display.h"
#include "runtime/events.h"

namespace rt {

// Sideways acceleration readings (g along the stage's x axis; positive when the right edge is
// raised). At most one reading a tick, in phase 1. Without a sensor an emulated source sends
// a reading every tick: +0.3 while the left arrow is held, -0.3 while the right one is. The
// window's arrow keys tilt gently: the reading grows from 0 to the full 0.3 over the first
// 0.4 s of holding and is 0 again from the release on, so a short tap nudges a carrier about
// one lane; the harness's arrows hold the full reading at once.
class Accelerometer : public EventSource {
 public:
  static inline const std::string kUpdate = "update";
  bool supported() const { return true; }
};

class Input {
 public:
  Input();

  // Injection (the window and the harness). Each is queued for phase 1 of the next tick.
  void moveTo(double x, double y);
  void press(double x, double y);
  void release(double x, double y);
  void keyDown(int code);
  // The arrow keys held now; `ramped` for the window's keys (see Accelerometer).
  void setArrowKeys(bool left, bool right, bool ramped = false);
  void injectTilt(double a);
  void setSensorReading(std::optional<double> a) { sensor_ = a; }

  // Immediate delivery (phase 1 runs these).
  void deliverMove(double x, double y);
  void deliverPress(double x, double y);
  void deliverRelease(double x, double y);
  // Returns true if the default action ran (the back key leaves the application).
  bool deliverKey(int code);
  // End of phase 1: follow the drag, send this tick's tilt reading.
  void endOfDelivery();

  // The pointer target at a stage point (the stage if nothing interactive lies there).
  NodeRef hitTarget(double x, double y, const DisplayObject* exclude = nullptr) const;

  // Drag: one at a time; a new start replaces the running one.
  void startDrag(const NodeRef& node, bool lockCentre = false, std::optional<Rect> bounds = {});
  void stopDrag();
  NodeRef dragged() const { return drag_ ? drag_->node.lock() : nullptr; }
  // The interactive object under the pointer other than the dragged one (at the last stop).
  NodeRef dropTarget() const { return dropTarget_.lock(); }

  // Whether the hand cursor should show (the hover target or an ancestor asks for it).
  bool wantsHandCursor() const;
  NodeRef hoverTarget() const { return hover_.lock(); }
  bool pointerDown() const { return down_; }

  Accelerometer& accelerometer() { return accel_; }

 private:
  void updateHover(const NodeRef& target);
  void followDrag();
  // This tick's reading of the emulated source's arrow keys.
  double arrowReading();
  void sendPointer(const std::string& type, const NodeRef& target, double x, double y);

  struct Drag {
    std::weak_ptr<DisplayObject> node;
    bool lockCentre;
    std::optional<Rect> bounds;
    Point offset;
    ScopeRef scope;
  };
  std::optional<Drag> drag_;
  std::weak_ptr<DisplayObject> dropTarget_;
  std::weak_ptr<DisplayObject> hover_;
  std::vector<std::weak_ptr<DisplayObject>> hoverChain_;  // target up to the stage
  std::weak_ptr<DisplayObject> pressTarget_;
  bool down_ = false;
  Accelerometer accel_;
  bool left_ = false, right_ = false, ramped_ = false;
  // The arrow held (+1 left, -1 right, 0 none) and for how many ticks so far.
  int heldDir_ = 0, heldTicks_ = 0;
  std::optional<double> injected_;
  std::optional<double> sensor_;
};

// Hides the system pointer inside the window (no effect on touch) until showPointer(), or
// until the scope whose code hid it is cancelled: a module that hides the pointer and is then
// unloaded leaves it shown again.
void hidePointer();
void showPointer();

// Shorthands.
void startDrag(const NodeRef& node, bool lockCentre = false, std::optional<Rect> bounds = {});
void stopDrag();

}  // namespace rt
