#pragma once

#include "base/Runtime.h"

#include <cstdint>
#include <initializer_list>

namespace veldrane {

/// The game's dice. They start from a fixed seed, so tests repeat; the real client seeds them. Not for secrets.
class Random final : public Singleton<Random> {
public:
    void seed(std::uint64_t seed) { _state = seed; }

    /// From 0 up to, but not including, 1.
    double number();
    double number(double low, double high) { return low + (high - low) * number(); }
    /// From `low` to `high`, both included.
    int integer(int low, int high);

private:
    std::uint64_t _state = 1;
};

/// The same number for the same values in every run and on every machine, spread evenly: for choices that must stay
/// put for a player, such as a test group. Not for secrets.
std::uint64_t seededHash(std::initializer_list<std::int64_t> values);

} // namespace veldrane
