// The gold mine as the shared scene machinery runs it: the gold mine's row of the episode
// table, its picture preload, its scene map and its scenes. Each scene controller registers
// itself under its scene number from its own source file:
//
//   const bool kRegistered = goldmine::registerScene<BabyZorelle_sc2>(2);
#pragma once
#include <functional>
#include <memory>

#include "specialized/Niv1/scene/Controller.h"

namespace goldmine {

// The name the hub loads the gold mine module by.
inline const char* const kModuleName = "Princess Zorelle Gold Mine";

const scene::Episode& episode();

// Scene n's controller is made by `make` from now on.
void registerSceneMaker(int n, std::function<scene::ControllerRef()> make);
template <class T>
bool registerScene(int n) {
  registerSceneMaker(n, [] { return std::make_shared<T>(); });
  return true;
}

}  // namespace goldmine
