// The hub's more-games panel: three tiles that open other games' store pages, and two close
// buttons.
//
// It is the class of the library symbol "moregamesAs" (assets/main/promo.json): the hub
// creates it with its library (`create("moregamesAs")`) and puts it into its hidden holder
// `moregames`. As soon as it is on the stage it starts its downloads: the more-games list
// (server "zorelle/moreGames/moreGames.xml", packaged "moreGames/moreGames.xml" when the
// server fails) and the three tile pictures (server "zorelle/moreGames/gameN.png"; when the
// third fails, the packaged "moreGames/gameN.png" on all three). What it fetched stays for the
// whole run: showing the panel again downloads nothing.
//
// A tap on `bt_back` or `bt_exit` raises the bubbling event "DA"; the panel never hides
// itself, its owner hides the holder.
//
// Children (authored): `joc1`, `joc2`, `joc3` (each with a picture holder `mc`), `bt_back`,
// `bt_exit`. The other symbols of promo.json (tiles, buttons, the overlay's waiting cover)
// are all named "promo..." and their art lies in art/promo/.
#pragma once
#include <memory>

#include "runtime/clip.h"
#include "specialized/PromoList.h"

namespace shell {

class moregamesAs : public rt::Clip {
 public:
  static inline const hub::PromoTiles::Files kFiles{
      "zorelle/moreGames/moreGames.xml", "moreGames/moreGames.xml",
      "zorelle/moreGames/game", "moreGames/game"};

  moregamesAs();
  ~moregamesAs() override;

  // The tiles, their list and pictures (tests).
  const hub::PromoTiles* tiles() const { return tiles_.get(); }

 private:
  void setUp();
  void close();

  std::unique_ptr<hub::PromoTiles> tiles_;
};

}  // namespace shell
