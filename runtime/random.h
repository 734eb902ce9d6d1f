// The one seedable random source of a run, with the game's two helpers.
#pragma once
#include <cmath>
#include <cstdint>
#include <deque>
#include <random>
#include <vector>

namespace rt {

class Random {
 public:
  explicit Random(uint64_t seed = 1) : eng_(seed) {}
  void reseed(uint64_t seed) { eng_.seed(seed); }
  // Uniform in [0, 1). Scripted values (tests) are returned first, in order.
  double uniform();
  void script(std::vector<double> values) { scripted_.insert(scripted_.end(), values.begin(), values.end()); }
  // floor(a + u * (b - a) + 0.5): the ends of the range come half as often as the others.
  int roundIn(double a, double b) { return static_cast<int>(std::floor(a + uniform() * (b - a) + 0.5)); }
  // For i from the last index down to 0, swap entry i with entry floor(u * n).
  template <class T>
  void shuffle(std::vector<T>& list) {
    const size_t n = list.size();
    if (n == 0) return;
    for (size_t k = n; k-- > 0;) {
      size_t j = static_cast<size_t>(std::floor(uniform() * n));
      if (j >= n) j = n - 1;
      std::swap(list[k], list[j]);
    }
  }

 private:
  std::mt19937_64 eng_;
  std::deque<double> scripted_;
};

}  // namespace rt
