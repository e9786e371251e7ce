#include "sandbox/game/Kingdom.h"

namespace veldrane::sandbox {
namespace {

/// A 64-bit mix of a text, the same on every machine.
std::uint64_t hashText(std::string_view text) {
    std::uint64_t hash = 0xcbf29ce484222325ull;
    for (const char c : text)
        hash = (hash ^ static_cast<unsigned char>(c)) * 0x100000001b3ull;
    return hash;
}

} // namespace

std::uint64_t Dice::next() {
    // splitmix64: every state is visited once, and a state of 0 is as good as any.
    std::uint64_t z = (_state += 0x9e3779b97f4a7c15ull);
    z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ull;
    z = (z ^ (z >> 27)) * 0x94d049bb133111ebull;
    return z ^ (z >> 31);
}

double Dice::number() {
    return static_cast<double>(next() >> 11) * 0x1.0p-53;
}

std::int64_t Dice::integer(std::int64_t low, std::int64_t high) {
    if (high <= low)
        return low;
    const auto span = static_cast<std::uint64_t>(high - low) + 1;
    return low + static_cast<std::int64_t>(span == 0 ? next() : next() % span);
}

Dice Dice::fork(std::string_view purpose) const {
    Dice forked(_state ^ hashText(purpose));
    forked.next();
    return forked;
}

} // namespace veldrane::sandbox
