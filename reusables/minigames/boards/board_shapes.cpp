// The shape sorter's board host: `zorelle --module board_shapes`.
#include "reusables/minigames/boards/BoardHost.h"
#include "reusables/minigames/shapeGameAs.h"
#include "runtime/sound.h"

namespace minigames {
namespace {

class ShapesHost : public BoardHost {
 public:
  // The designators have to follow the order in which Texts declares its fields, so `wonLine`
  // comes before `lostLine`; C++ rejects another order.
  explicit ShapesHost(const rt::ClipRef& root)
      : BoardHost(root, {.title = "Shape Sorter",
                         .howTo = "Drag each shape into the hole of the same shape. Some shapes "
                                  "fit nowhere: three wrong drops and the game is lost!",
                         .wonLine = "Every hole is filled.",
                         .lostLine = "Three wrong drops. Have another go!"}) {}

 protected:
  void startGame() override {
    // The loss callback comes before the win callback, the reverse of the catch games. Both have
    // the same type, so swapping them would still compile and show the wrong card.
    game_ = std::make_unique<shapeGameAs>(root(), rt::Sound::fromLibrary("beep_click"),
                                          rt::Sound::fromLibrary("soundG"), reportOn(Outcome::Lost),
                                          reportOn(Outcome::Won));
  }

 private:
  std::unique_ptr<shapeGameAs> game_;
};

const bool kRegistered = registerBoardHost<ShapesHost>("board_shapes");

}  // namespace
}  // namespace minigames
