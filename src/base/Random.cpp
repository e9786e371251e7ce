#include "base/Random.h"

#include "base/Numbers.h"

#include <cmath>

namespace veldrane {

double Random::number() {
    // SplitMix64.
    std::uint64_t bits = _state += 0x9e3779b97f4a7c15;
    bits = (bits ^ (bits >> 30)) * 0xbf58476d1ce4e5b9;
    bits = (bits ^ (bits >> 27)) * 0x94d049bb133111eb;
    return static_cast<double>((bits ^ (bits >> 31)) >> 11) * 0x1p-53;
}

int Random::integer(int low, int high) {
    return high <= low ? low : toInt(std::floor(number(low, high + 1.0)));
}

} // namespace veldrane
