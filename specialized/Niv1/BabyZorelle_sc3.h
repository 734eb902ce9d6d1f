// Castle scene 3: a potion room three views wide. Four ingredients (one in the open, one in a
// bottle, one in a safe whose code a cabinet shows, one more in the room) brew a sleepy potion;
// the troll drinks it and the heroine walks out of the door, which ends the episode. A painting
// hides the recipe, a picture leads to the spot-the-difference. The room's progress lives in
// the game state and in the room clip, so each return from the safe or the picture makes a new
// controller that carries on where the last one handed over.
#pragma once
#include <string>
#include <vector>

#include "specialized/Niv1/scene/Scene.h"

namespace castle {

class BabyZorelle_sc3 : public scene::Scene {
 public:
  BabyZorelle_sc3();

  // The room's ten elements, in the order of their done flags, and its four ingredients.
  static const std::vector<std::string>& elementNames();
  bool trollHasDrunk() const { return _bolTroll; }

 protected:
  void fillLists() override;
  void roomOpening() override;
  void armGate(scene::Gate& gate) override;
  scene::HintGoal hintGoal() override;

 private:
  void clicElem(int index);
  void backAfter(const rt::ClipRef& clip, double ms);
  void showCode();
  void clicIngredient(int index);
  void brew();
  void toSafe();
  void toPicture();
  void zoomInto(int element, const std::string& event, const scene::SceneId& next);
  void movePainting();
  void walkOut();

  std::vector<rt::ClipRef> _arrElemSc;  // usa .. puzzle
  std::vector<rt::ClipRef> _arrIngr, _arrDrop;
  bool _bolTroll = false;
  int safeDepth_ = -1;
};

}  // namespace castle
