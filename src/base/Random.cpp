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

std::uint64_t seededHash(std::initializer_list<std::int64_t> values) {
    // A splitmix64 step per value, so that every bit of each value reaches every bit of the result.
    std::uint64_t state = 0x9E3779B97F4A7C15ULL;
    for (const std::int64_t value : values) {
        state ^= static_cast<std::uint64_t>(value);
        state += 0x9E3779B97F4A7C15ULL;
        state = (state ^ (state >> 30)) * 0xBF58476D1CE4E5B9ULL;
        state = (state ^ (state >> 27)) * 0x94D049BB133111EBULL;
        state ^= state >> 31;
    }
    return state;
}

} // namespace veldrane
