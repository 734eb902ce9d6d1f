// The school episode as the shared scene machinery runs it: the school's row of the episode
// table, its scene map and its scenes. Each scene controller registers itself under its scene
// number from its own source file:
//
//   const bool kRegistered = school::registerScene<BabyZorelle_sc3>(3);
#pragma once
#include <functional>
#include <memory>

#include "specialized/Niv1/scene/Controller.h"

namespace school {

// The name the hub loads the school module by.
inline const char* const kModuleName = "Princess Zorelle School Escape";

const scene::Episode& episode();

// Scene n's controller is made by `make` from now on.
void registerSceneMaker(int n, std::function<scene::ControllerRef()> make);
template <class T>
bool registerScene(int n) {
  registerSceneMaker(n, [] { return std::make_shared<T>(); });
  return true;
}

}  // namespace school
