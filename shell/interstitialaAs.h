// The hub's full-screen promotion overlay for one other game of the publisher.
//
// It is the class of the library symbol "interstitialaAs" (assets/main/promo.json): the hub
// creates it with its library (`create("interstitialaAs")`) and puts it into its hidden
// holder `mcInter`. As soon as it is on the stage it decides, within 5 seconds, whether the
// overlay is worth showing in this run, and raises the bubbling event "TRUE" (picture arrived
// and the exit list's INTER entry asks for it with app 1) or "FALSE" (no picture, a failed
// picture, a picture slower than 5 s, or a list that does not ask for it). After a failed
// picture a second "FALSE" follows at 5 s; "TRUE" never follows "FALSE".
//
// Once shown by its owner, a tap on the picture opens the INTER link (store links only), and a
// tap on `bt_exit` raises the bubbling event "EXIT". The overlay never hides itself.
//
// Children (authored): `mc` picture holder, `bt_exit` close button (faint until the picture
// has arrived), `fer_wait` waiting cover, `btSkip` (hidden, unused).
#pragma once
#include <memory>
#include <optional>
#include <string>

#include "runtime/clip.h"
#include "runtime/download.h"
#include "runtime/timer.h"
#include "specialized/PromoList.h"

namespace shell {

class interstitialaAs : public rt::Clip {
 public:
  // Server files of the overlay (under the promotion server's base address).
  static inline const std::string kListFile = "zorelle/promoExit.xml";
  static inline const std::string kPictureFile = "zorelle/interstitiala.png";
  static constexpr double kDecisionMs = 5000;

  interstitialaAs();
  ~interstitialaAs() override;

  // False when the exit list's INTER appID equals `id` (the list promotes the asking game
  // itself), true otherwise.
  bool verifyAppID(const std::string& id) const;

  // What the overlay knows (tests and the hub).
  enum class Decision { Deciding, True, False };
  Decision decision() const { return decision_; }
  bool closed() const { return closed_; }
  const std::optional<hub::PromoList>& list() const { return list_; }

 private:
  void setUp();
  void pictureArrived();
  void failed();
  void openLink();
  void close();

  bool setUp_ = false;
  Decision decision_ = Decision::Deciding;
  bool closed_ = false;
  bool listening_ = false;  // the picture's arrival and failure are still heard
  std::optional<hub::PromoList> list_;
  rt::DownloadRef ldrXML_;
  rt::PictureLoaderRef ldr_;  // the picture loader inside `mc`
  rt::TimerRef timp_;
};

}  // namespace shell
