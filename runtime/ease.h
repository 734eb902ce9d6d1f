// Easing functions, t in 0..1.
#pragma once
#include <string>

namespace rt {

enum class Ease { QuadOut, Linear, BackInOut, CubicInOut };

double ease(Ease e, double t);
// By name: "quadOut" (the default), "linear", "backInOut", "cubicInOut". False if unknown.
bool easeByName(const std::string& name, Ease* out);

}  // namespace rt
