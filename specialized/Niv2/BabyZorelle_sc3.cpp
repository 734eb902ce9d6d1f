#include "specialized/Niv2/BabyZorelle_sc3.h"

#include "specialized/Niv2/Episode.h"

namespace goldmine {

BabyZorelle_sc3::BabyZorelle_sc3() : Scene(goldmine::episode(), 3) {}

}  // namespace goldmine
