// A module's clip library: its symbols, sounds and picture holders, and the code classes
// bound to its symbols. Loading and checking it from its files is in library_format.cpp.
#include "runtime/library.h"

#include <algorithm>
#include <map>
#include <utility>

#include "runtime/scope.h"
#include "runtime/trace.h"

namespace rt {

namespace {

// (module, class name) -> factory.
std::map<std::pair<std::string, std::string>, ClipFactory>& classRegistry() {
  // Built on first call, so a class can be bound even during static initialisation of another
  // unit.
  static std::map<std::pair<std::string, std::string>, ClipFactory> r;
  return r;
}

Library::SoundDecoder& decoderSlot() {
  static Library::SoundDecoder d;
  return d;
}

}  // namespace

void bindClass(const std::string& module, const std::string& className, ClipFactory factory) {
  // Binding a name again under the same module replaces the earlier factory; erasing an unbound
  // name does nothing.
  if (factory) classRegistry()[{module, className}] = std::move(factory);
  else classRegistry().erase({module, className});
}

ClipFactory boundClass(const std::string& module, const std::string& className) {
  auto& r = classRegistry();
  auto it = r.find({module, className});
  // An unbound name gives an empty function, which must be tested before it is called.
  return it == r.end() ? ClipFactory() : it->second;
}

void Library::setSoundDecoder(SoundDecoder decoder) { decoderSlot() = std::move(decoder); }
Library::SoundDecoder Library::soundDecoder() { return decoderSlot(); }

const SymbolDef* Library::symbol(const std::string& className) const {
  auto it = symbols.find(className);
  // The pointer is owned by this library and must not outlive it.
  return it == symbols.end() ? nullptr : it->second.get();
}

bool Library::has(const std::string& className) const {
  // True for a picture holder too, although symbol() gives null for one. Sound classes are not
  // looked at.
  return symbols.count(className) > 0 ||
         std::find(pictureHolders.begin(), pictureHolders.end(), className) != pictureHolders.end();
}

std::shared_ptr<SoundAsset> Library::sound(const std::string& className) const {
  auto it = sounds.find(className);
  // Null can mean an unknown class or a known one stored with a null asset.
  return it == sounds.end() ? nullptr : it->second;
}

std::string Library::resolve(const std::string& relative) const { return folder_ + "/" + relative; }

std::shared_ptr<Library> Library::current() { return Scope::current()->library(); }

}  // namespace rt
