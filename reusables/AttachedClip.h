// What every screen and scene controller shares: an invisible node attached to a module's root
// clip. It sets itself up once, when it joins the stage under that root, and then finds the
// editor-placed clips it drives by instance name (or dotted path) on the root.
#pragma once
#include <memory>
#include <string>

#include "runtime/clip.h"

namespace toolkit {

class AttachedClip : public rt::Clip {
 public:
  AttachedClip();

  // The root it was attached to (null before).
  rt::ClipRef attachedRoot() const { return root_.lock(); }
  bool isSetUp() const { return setUp_; }

 protected:
  // Runs once, when the controller has joined the stage under its root.
  virtual void onAttached() = 0;

  // A clip on the root by name or dotted path ("sc_1.mcZorelle.gura"); null when missing.
  rt::ClipRef rootChild(const std::string& path) const { return rootChildAs<rt::Clip>(path); }
  template <class T>
  std::shared_ptr<T> rootChildAs(const std::string& path) const {
    auto r = attachedRoot();
    return r ? r->findAs<T>(path) : nullptr;
  }

 private:
  std::weak_ptr<rt::Clip> root_;
  bool setUp_ = false;
};

}  // namespace toolkit
