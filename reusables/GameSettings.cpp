/*
 * Fills one options record from fixed texts and build constants; just the assets folder can be
 * changed from the environment.
 */
#include "reusables/GameSettings.h"

#include <cstdlib>

#include "reusables/VarClass.h"
#include "reusables/build_config.h"

namespace toolkit {

rt::RuntimeOptions gameOptions() {
  rt::RuntimeOptions o;
  const char* assets = std::getenv("ZORELLE_ASSETS");
  // A variable that is set but empty counts as unset.
  o.assetsDir = assets && *assets ? assets : ZORELLE_SOURCE_DIR "/assets";
  o.promoServer = cfg::kPromoServer;
  o.productName = "Princess Zorelle";
  o.appName = "zorelle";
  o.appId = cfg::kAppId;
  o.storeName = kLevelStore;
  o.defaultFont = "Comic Neue";
  return o;
}

}  // namespace toolkit
