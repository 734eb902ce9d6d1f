// The game's modules register themselves from their own sources; this file keeps the game
// library non-empty.
namespace zorelle {
void linkGame() {}
}  // namespace zorelle
