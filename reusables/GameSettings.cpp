#include "reusables/GameSettings.h"

#include "reusables/build_config.h"

namespace toolkit {

rt::RuntimeOptions gameOptions() {
  rt::RuntimeOptions o;
  o.promoServer = cfg::kPromoServer;
  return o;
}

}  // namespace toolkit
