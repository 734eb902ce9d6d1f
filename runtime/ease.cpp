/*
 * Turns linear progress into eased progress along a curve that easeByName picks by name.
 */
#include "runtime/ease.h"

namespace rt {

double ease(Ease e, double t) {
  switch (e) {
    case Ease::QuadOut:
      return t * (2 - t);
    case Ease::Linear:
      return t;
    case Ease::CubicInOut: {
      if (t < 0.5) return 4 * t * t * t;
      // At t = 0.75, u is 0.5 and the result 1 - 0.125 / 2 = 0.9375.
      double u = 2 - 2 * t;
      return 1 - u * u * u / 2;
    }
    case Ease::BackInOut: {
      // Overshoots 0..1: t = 0.25 gives about -0.1.
      const double s2 = 1.70158 * 1.525;
      double u = 2 * t;
      if (u < 1) return u * u * ((s2 + 1) * u - s2) / 2;
      u -= 2;
      return (u * u * ((s2 + 1) * u + s2) + 2) / 2;
    }
  }
  return t;
}

bool easeByName(const std::string& name, Ease* out) {
  // An unknown name leaves *out untouched.
  if (name == "quadOut" || name.empty()) *out = Ease::QuadOut;
  else if (name == "linear") *out = Ease::Linear;
  else if (name == "backInOut") *out = Ease::BackInOut;
  else if (name == "cubicInOut") *out = Ease::CubicInOut;
  else return false;
  return true;
}

}  // namespace rt
