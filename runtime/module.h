// Modules compiled into the binary and registered by name; loaders that bring one in on a
// later tick and unload it, cancelling everything it owns.
#pragma once
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "runtime/clip.h"
#include "runtime/library.h"
#include "runtime/scope.h"

namespace rt {

// A module's main class: constructed with the module's main clip, in the module's scope.
using ModuleMain = std::function<std::shared_ptr<void>(const ClipRef& mainClip)>;

// Registers a module. `folder` is its assets folder name (default: the module name).
void registerModule(const std::string& name, ModuleMain main, std::string folder = "");
bool moduleRegistered(const std::string& name);
// Registers a module whose main class T is built from the main clip; true, for static
// registration (`const bool kRegistered = rt::registerModuleClass<Main>("root");`).
template <class T>
bool registerModuleClass(const std::string& name, std::string folder = "") {
  registerModule(
      name, [](const ClipRef& clip) -> std::shared_ptr<void> { return std::make_shared<T>(clip); },
      std::move(folder));
  return true;
}

// Binds the clip class T (default-constructed) to the symbols named `className` in the library
// of the module `module`; true, for static registration
// (`const bool kBound = rt::registerClipClass<Door>("some module", "Door");`).
template <class T>
bool registerClipClass(const std::string& module, const std::string& className) {
  bindClass(module, className, [] { return std::make_shared<T>(); });
  return true;
}

// The running instance of one module.
struct ModuleInstance {
  std::string name;
  ScopeRef scope;
  std::shared_ptr<Library> library;
  ClipRef content;
  std::shared_ptr<void> main;
};

// A display container that loads a module. complete / ioError (text = reason) on a later tick.
class ModuleLoader : public Container {
 public:
  ModuleLoader() : Container(NodeKind::Loader) {}
  ~ModuleLoader() override;
  void load(const std::string& name);
  // A module that is not compiled into this build fails to load without a console line (the
  // caller tells the player itself).
  void setQuietIfMissing(bool quiet) { quietIfMissing_ = quiet; }
  ClipRef content() const { return inst_ ? inst_->content : nullptr; }
  std::shared_ptr<void> mainObject() const { return inst_ ? inst_->main : nullptr; }
  const ScopeRef& moduleScope() const;
  bool loaded() const { return static_cast<bool>(inst_); }
  bool pending() const { return pending_ > 0; }
  // Cancels the module's scope, takes its content off the tree and frees its library.
  void unload();
  std::string loadAddress() const { return "app:/" + name_; }
  const std::string& moduleName() const { return name_; }

 private:
  void arrive(const std::string& name, uint64_t serial);
  std::shared_ptr<ModuleInstance> inst_;
  std::string name_;
  uint64_t serial_ = 0;
  int pending_ = 0;
  bool quietIfMissing_ = false;
};

using ModuleLoaderRef = std::shared_ptr<ModuleLoader>;

class Modules {
 public:
  // Loads a module at once, in a new scope (the root at boot). Null + error on failure.
  std::shared_ptr<ModuleInstance> instantiate(const std::string& name, std::string* error,
                                              ScopeRef scope = nullptr);
  // Boot: the root module's main clip on the stage and its main class built, before tick 1.
  bool bootRoot(const std::string& name, std::string* error);
  const std::shared_ptr<ModuleInstance>& root() const { return root_; }
  static std::string normalise(const std::string& name);

 private:
  std::shared_ptr<ModuleInstance> root_;
};

// A packaged text file of the current scope's module ("promo/promoExit.xml"), or nothing.
std::optional<std::string> readPackaged(const std::string& relative);
// A packaged file's full path in the current scope's module folder.
std::string packagedPath(const std::string& relative);

}  // namespace rt
