#include "runtime/module.h"

#include <fstream>
#include <future>
#include <sstream>

#include "runtime/render.h"
#include "runtime/host.h"
#include "runtime/trace.h"

namespace rt {

namespace {
struct Registered {
  ModuleMain main;
  std::string folder;
};
std::map<std::string, Registered>& registry() {
  static std::map<std::string, Registered> r;
  return r;
}

// Builds the module's main class on its main clip (call in the module's scope).
void buildMain(ModuleInstance& inst) {
  auto it = registry().find(inst.name);
  if (it != registry().end() && it->second.main) inst.main = it->second.main(inst.content);
}
}  // namespace

void registerModule(const std::string& name, ModuleMain main, std::string folder) {
  registry()[name] = Registered{std::move(main), folder.empty() ? name : std::move(folder)};
}

bool moduleRegistered(const std::string& name) {
  return registry().count(Modules::normalise(name)) > 0;
}

std::string Modules::normalise(const std::string& name) {
  const std::string ext = ".zmod";
  if (name.size() > ext.size() && name.compare(name.size() - ext.size(), ext.size(), ext) == 0)
    return name.substr(0, name.size() - ext.size());
  return name;
}

std::shared_ptr<ModuleInstance> Modules::instantiate(const std::string& rawName, std::string* error,
                                                     ScopeRef scope) {
  std::string name = normalise(rawName);
  auto it = registry().find(name);
  if (it == registry().end()) {
    if (error) *error = "unknown module \"" + name + "\"";
    return nullptr;
  }
  std::string err;
  auto lib = Library::load(it->second.folder, Host::current().hostAssetsDir(), &err, name);
  return instantiate(name, error, scope, lib, err);
}

std::shared_ptr<ModuleInstance> Modules::instantiate(const std::string& rawName,
                                                     std::string* error, ScopeRef scope,
                                                     std::shared_ptr<Library> lib,
                                                     const std::string& readError) {
  std::string name = normalise(rawName);
  if (!lib) {
    if (error) *error = readError;
    return nullptr;
  }
  auto inst = std::make_shared<ModuleInstance>();
  inst->name = name;
  inst->scope = scope ? scope : Scope::make(name);
  inst->scope->setLibrary(lib);
  inst->library = lib;
  ScopeGuard g(inst->scope);
  inst->content = lib->create(lib->mainSymbol());
  if (!inst->content) {
    if (error) *error = "module \"" + name + "\": main symbol missing";
    return nullptr;
  }
  inst->content->setScope(inst->scope);
  return inst;
}

bool Modules::bootRoot(const std::string& name, std::string* error) {
  auto inst = instantiate(name, error, Host::current().hostRootScope());
  if (!inst) return false;
  root_ = inst;
  ScopeGuard g(inst->scope);
  Host::current().hostStage()->addChild(inst->content);
  buildMain(*inst);
  return true;
}

ModuleLoader::~ModuleLoader() {
  if (inst_) inst_->scope->cancel();
}

const ScopeRef& ModuleLoader::moduleScope() const {
  static ScopeRef none;
  return inst_ ? inst_->scope : none;
}

struct ModuleLoader::Reading {
  std::future<std::pair<std::shared_ptr<Library>, std::string>> result;
};

void ModuleLoader::load(const std::string& name) {
  name_ = Modules::normalise(name);
  uint64_t serial = ++serial_;
  ++pending_;
  // In the window a registered module's library is read on a worker while the game goes on
  // (its loading card turning); the module arrives at the first tick after it is read.
  // Headless, it is read when it arrives, on the next tick.
  std::shared_ptr<Reading> reading;
  auto reg = registry().find(name_);
  if (reg != registry().end() && Host::current().hostRealTime()) {
    reading = std::make_shared<Reading>();
    reading->result = std::async(std::launch::async, [folder = reg->second.folder,
                                                      assets = Host::current().hostAssetsDir(), module = name_] {
      std::string err;
      auto lib = Library::load(folder, assets, &err, module);
      return std::make_pair(lib, err);
    });
  }
  reading_ = reading;
  std::weak_ptr<DisplayObject> self = shared_from_this();
  Host::current().hostPost([self, name, serial, reading] {
    auto me = std::static_pointer_cast<ModuleLoader>(self.lock());
    if (me) me->arrive(name, serial, reading);
  });
}

void ModuleLoader::finishReading() {
  if (reading_ && reading_->result.valid()) reading_->result.wait();
}

void ModuleLoader::arrive(const std::string& name, uint64_t serial,
                          std::shared_ptr<Reading> reading) {
  if (serial != serial_) {
    --pending_;
    return;  // superseded by a later load or an unload (a worker still reading finishes alone)
  }
  if (reading &&
      reading->result.wait_for(std::chrono::seconds(0)) != std::future_status::ready) {
    std::weak_ptr<DisplayObject> self = shared_from_this();
    Host::current().hostPost([self, name, serial, reading] {
      auto me = std::static_pointer_cast<ModuleLoader>(self.lock());
      if (me) me->arrive(name, serial, reading);
    });
    return;
  }
  --pending_;
  if (reading_ == reading) reading_.reset();
  std::string err;
  std::shared_ptr<ModuleInstance> inst;
  if (reading) {
    auto [lib, readError] = reading->result.get();
    inst = Host::current().hostModules().instantiate(name, &err, nullptr, lib, readError);
  } else {
    inst = Host::current().hostModules().instantiate(name, &err);
  }
  if (!inst) {
    // A caller that has said itself that the module is not in this build keeps it off the
    // console.
    const bool quiet = quietIfMissing_ && !moduleRegistered(Modules::normalise(name));
    trace(std::string(quiet ? "[module]" : "[runtime]") + " module load failed: " + err);
    // A module compiled into the game whose packaged files do not load is a broken build.
    const std::string module = Modules::normalise(name);
    if (moduleRegistered(module)) Host::current().hostReportBroken("module \"" + module + "\" failed to load: " + err);
    Event e(ev::kIoError);
    e.text = err;
    dispatch(e);
    return;
  }
  if (inst_) unload();
  inst_ = inst;
  addChild(inst->content);
  {
    ScopeGuard g(inst->scope);
    buildMain(*inst);
  }
  Event e(ev::kComplete);
  dispatch(e);
}

void ModuleLoader::unload() {
  ++serial_;  // a pending arrival is dropped
  if (!inst_) return;
  auto inst = std::move(inst_);  // leaves inst_ empty
  inst->scope->cancel();
  // Take every node the module made off the tree, wherever code put it.
  std::vector<NodeRef> owned;
  std::function<void(Container&)> walk = [&](Container& c) {
    for (auto& k : c.children()) {
      if (k->scope() == inst->scope) {
        owned.push_back(k);
        continue;
      }
      if (k->isContainer()) walk(*static_cast<Container*>(k.get()));
    }
  };
  walk(*Host::current().hostStage());
  if (inst->content->parent()) inst->content->parent()->removeChild(inst->content.get());
  for (auto& n : owned)
    if (n->parent()) n->parent()->removeChild(n.get());
  inst->main.reset();
  inst->scope->setLibrary(nullptr);
  inst->library.reset();
  // Its pictures leave the cache with it (those still drawn elsewhere stay).
  owned.clear();
  inst.reset();
  Renderer::dropUnusedPictures();
}

std::string packagedPath(const std::string& relative) {
  auto lib = Library::current();
  if (!lib) return Host::current().hostAssetsDir() + "/" + relative;
  return lib->resolve(relative);
}

std::optional<std::string> readPackaged(const std::string& relative) {
  if (relative.find("..") != std::string::npos) return std::nullopt;
  std::ifstream f(packagedPath(relative), std::ios::binary);
  if (!f) return std::nullopt;
  std::ostringstream ss;
  ss << f.rdbuf();
  return ss.str();
}

}  // namespace rt
