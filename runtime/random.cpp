#include "runtime/random.h"

namespace rt {

double Random::uniform() {
  if (!scripted_.empty()) {
    double v = scripted_.front();
    scripted_.pop_front();
    return v;
  }
  // 53 random bits: the same sequence on every machine for a given seed.
  return static_cast<double>(eng_() >> 11) * (1.0 / 9007199254740992.0);
}

}  // namespace rt
