/*
 * Keeps a table of modules by name, turns an entry into a running instance and takes that instance
 * down again. Modules::instantiate loads the library and creates the main clip inside the module's
 * scope; buildMain makes the main object later, once the caller has put the clip on the tree. A
 * ModuleLoader does this in a posted call and compares serial numbers to drop loads that were
 * replaced meanwhile. The packaged-file readers at the end resolve names against the current
 * library.
 */
#include "runtime/module.h"

#include <fstream>
#include <sstream>

#include "runtime/render.h"
#include "runtime/runtime.h"
#include "runtime/trace.h"

namespace rt {

namespace {
struct Registered {
  ModuleMain main;
  std::string folder;
};
// Being local to the function, the map is made on first use, so modules can register from static
// initialisers in other files whatever their order.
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
  // Registering a name again replaces the earlier entry. Names are stored as given but looked up
  // without ".zmod", so register the bare name.
  registry()[name] = Registered{std::move(main), folder.empty() ? name : std::move(folder)};
}

bool moduleRegistered(const std::string& name) {
  return registry().count(Modules::normalise(name)) > 0;
}

std::string Modules::normalise(const std::string& name) {
  const std::string ext = ".zmod";
  // The strict > keeps a name that is just ".zmod" whole; "promo.zmod" becomes "promo".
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
  auto lib = Library::load(it->second.folder, R().assetsDir(), &err, name);
  if (!lib) {
    if (error) *error = err;
    return nullptr;
  }
  auto inst = std::make_shared<ModuleInstance>();
  inst->name = name;
  inst->scope = scope ? scope : Scope::make(name);
  inst->scope->setLibrary(lib);
  inst->library = lib;
  // Must stand before create(), so that the clips are made in the module's scope.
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
  auto inst = instantiate(name, error, R().rootScope());
  if (!inst) return false;
  // Set before buildMain, so code run by the main class can already reach root().
  root_ = inst;
  ScopeGuard g(inst->scope);
  R().stage().addChild(inst->content);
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

void ModuleLoader::load(const std::string& name) {
  name_ = Modules::normalise(name);
  // Loads of A and then B take serials 1 and 2: A's arrival finds serial_ at 2 and stops, B's goes
  // on.
  uint64_t serial = ++serial_;
  ++pending_;
  std::weak_ptr<DisplayObject> self = shared_from_this();
  R().post([self, name, serial] {
    auto me = std::static_pointer_cast<ModuleLoader>(self.lock());
    if (me) me->arrive(name, serial);
  });
}

void ModuleLoader::arrive(const std::string& name, uint64_t serial) {
  --pending_;
  if (serial != serial_) return;  // superseded by a later load or an unload
  std::string err;
  auto inst = R().modules().instantiate(name, &err);
  if (!inst) {
    // A caller that has said itself that the module is not in this build keeps it off the
    // console.
    const bool quiet = quietIfMissing_ && !moduleRegistered(Modules::normalise(name));
    trace(std::string(quiet ? "[module]" : "[runtime]") + " module load failed: " + err);
    // A module compiled into the game whose packaged files do not load is a broken build.
    const std::string module = Modules::normalise(name);
    if (moduleRegistered(module)) R().reportBroken("module \"" + module + "\" failed to load: " + err);
    Event e(ev::kIoError);
    e.text = err;
    dispatch(e);
    return;
  }
  // Reached once the new instance exists, so a failed load leaves the old module in place.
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
  // Nodes are collected first and removed after the walk, because removal changes the child lists
  // being iterated. The walk does not go below an owned node, as its subtree leaves with it.
  std::function<void(Container&)> walk = [&](Container& c) {
    for (auto& k : c.children()) {
      if (k->scope() == inst->scope) {
        owned.push_back(k);
        continue;
      }
      if (k->isContainer()) walk(*static_cast<Container*>(k.get()));
    }
  };
  walk(R().stage());
  if (inst->content->parent()) inst->content->parent()->removeChild(inst->content.get());
  for (auto& n : owned)
    if (n->parent()) n->parent()->removeChild(n.get());
  inst->main.reset();
  inst->scope->setLibrary(nullptr);
  inst->library.reset();
  // Its pictures leave the cache with it (those still drawn elsewhere stay).
  owned.clear();
  // The references held here must go before the call below, or they could keep the module's
  // pictures in use.
  inst.reset();
  Renderer::dropUnusedPictures();
}

std::string packagedPath(const std::string& relative) {
  auto lib = Library::current();
  if (!lib) return R().assetsDir() + "/" + relative;
  return lib->resolve(relative);
}

std::optional<std::string> readPackaged(const std::string& relative) {
  if (relative.find("..") != std::string::npos) return std::nullopt;
  std::ifstream f(packagedPath(relative), std::ios::binary);
  // No value means the file did not open; an empty file gives an empty string.
  if (!f) return std::nullopt;
  std::ostringstream ss;
  ss << f.rdbuf();
  return ss.str();
}

}  // namespace rt
