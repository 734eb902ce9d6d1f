// The root module's main class: sets up the stage, loads the hub module and the exit-dialog
// module, records the application id, mutes and restores the game when the application loses
// and regains the foreground, and owns the hardware back key, which opens the exit dialog.
//
// The root has no screen of its own: its main clip holds the hub's loader ("hub", with the
// hub's clip "main" in it), and the exit dialog's holder ("exitHolder", with the dialog's clip
// "dialog") goes on top of it while the dialog is open: root.exitHolder.dialog.bt_nu.
//
//   back key (dialog closed)  -> dialog on top, mix muted, quality medium, device may sleep
//   back key (dialog open)    -> nothing (the key never leaves the application)
//   "NU" from the dialog      -> dialog off, mix 1, quality high, keep-awake
//   "DA" from the dialog      -> the application ends
//
// A back key while the dialog module is still loading shows the empty holder and mutes; the
// dialog appears when it arrives. When the dialog module fails to load the game plays on and
// the back key leaves at once (also one pressed while it was loading): there is nothing to
// ask. When the hub module fails, the root shows a short message ("startFailed" from its own
// library) in its place and the back key leaves.
#pragma once
#include <functional>
#include <memory>
#include <string>

#include "runtime/clip.h"
#include "runtime/events.h"
#include "runtime/module.h"

namespace shell {

class Main {
 public:
  // The module files the root loads.
  struct Modules {
    std::string hub = "main";
    std::string exitDialog = "fer_iesire";
  };

  explicit Main(const rt::ClipRef& root);
  Main(const rt::ClipRef& root, Modules modules);
  ~Main();
  Main(const Main&) = delete;
  Main& operator=(const Main&) = delete;

  // The exit dialog is open.
  bool exitOpen() const { return _exitBol; }
  const rt::ModuleLoaderRef& hubLoader() const { return hub_; }
  const rt::ModuleLoaderRef& exitHolder() const { return exitHolder_; }

 private:
  void startStep();
  rt::ModuleLoaderRef makeLoader(const std::string& name, const std::string& contentName,
                                 std::function<void(const std::string&)> failed);
  void deactivate();
  void activate();
  void onKey(rt::Event& e);
  void onHubFailed(const std::string& reason);
  void onExitFailed(const std::string& reason);
  void onNU();
  void onDA();

  std::weak_ptr<rt::Clip> root_;
  Modules modules_;
  rt::ModuleLoaderRef hub_;
  rt::ModuleLoaderRef exitHolder_;
  bool _exitBol = false;
  bool hubFailed_ = false;
  bool exitFailed_ = false;
  bool started_ = false;
};

}  // namespace shell
