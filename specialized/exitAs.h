// The exit dialog, main class of the module "fer_iesire": asks whether to leave the game, with
// `bt_da` (leave: the bubbling event "DA") and `bt_nu` (stay: "NU"), and shows three tiles that
// open other games' store pages.
//
// It is built once, when its module arrives at start, and starts its downloads at once: the
// exit list (server "zorelle/promoExit.xml", packaged "promo/promoExit.xml" when the server
// fails) and the tile pictures (server "zorelle/promoN.png"; when the third fails, the
// packaged "promo/promoN.png" on all three). The root module shows and hides it; between
// showings the tiles and the list stay as they were. It never closes itself.
//
// Children (authored): a stage-covering backdrop that takes every tap, the question, `bt_da`,
// `bt_nu`, and the tiles `joc1`, `joc2`, `joc3` (each with a picture holder `mc`).
#pragma once
#include <memory>

#include "runtime/clip.h"
#include "specialized/PromoList.h"

namespace hub {

class exitAs {
 public:
  static inline const PromoTiles::Files kFiles{"zorelle/promoExit.xml", "promo/promoExit.xml",
                                               "zorelle/promo", "promo/promo"};

  explicit exitAs(const rt::ClipRef& dialog);
  ~exitAs();
  exitAs(const exitAs&) = delete;
  exitAs& operator=(const exitAs&) = delete;

  const PromoTiles& tiles() const { return *tiles_; }

 private:
  void answer(const std::string& buttonName);

  std::weak_ptr<rt::Clip> dialog_;
  std::unique_ptr<PromoTiles> tiles_;
};

}  // namespace hub
