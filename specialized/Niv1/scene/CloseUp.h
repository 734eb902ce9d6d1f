// A close-up with a controller of its own (a safe, a picture puzzle): it stands on its own root
// frame above the room it was opened from and goes back there when it is done. On attach it
// hides the root's `btn_next` and `tabelaScor`, then opens. Its input is one gate, armed by the
// close-up's members each time it opens; members may show the root's `cursor` as a hand while
// the pointer is over them.
#pragma once
#include <string>

#include "specialized/Niv1/scene/Controller.h"
#include "specialized/Niv1/scene/Gate.h"

namespace scene {

class CloseUp : public Controller {
 public:
  // `room`: the row of the scene the close-up goes back to.
  CloseUp(const Episode& episode, SceneId room, std::string gateTag = "closeUp");

  const SceneId& roomId() const { return room_; }

 protected:
  void addStage() final;
  // After the attach steps.
  virtual void opening() = 0;
  // The members armed each time the gate opens.
  virtual void armGate(Gate& gate) { (void)gate; }

  // Arms the gate's members; nothing once handed over. Closing takes every member away.
  void enableGame();
  void disableGame();
  // The root's `cursor` on its hand frame while the pointer is over `clip`, on frame 1 after.
  void armHover(Gate& gate, const rt::ClipRef& clip);
  // Hands over and goes back to the room.
  void backToRoom(const Route& how = {});

  Gate& gate() { return gate_; }

 private:
  SceneId room_;
  Gate gate_;
};

}  // namespace scene
