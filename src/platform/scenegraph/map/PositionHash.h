#pragma once

#include <cstdint>

namespace veldrane::scenegraph {

/// A hash of a grid position that every build and platform gives alike, for art that must look the same on every
/// client, such as generated coasts. Not for secrets.
constexpr std::uint64_t PositionHash(std::int64_t x, std::int64_t y, std::int64_t key, std::int64_t salt) {
    std::uint64_t hash = 0x9e3779b97f4a7c15ull;
    for (const std::int64_t part : {x, y, key, salt}) {
        hash ^= static_cast<std::uint64_t>(part) + 0x9e3779b97f4a7c15ull + (hash << 6) + (hash >> 2);
        hash ^= hash >> 31;
        hash *= 0xbf58476d1ce4e5b9ull;
        hash ^= hash >> 27;
        hash *= 0x94d049bb133111ebull;
        hash ^= hash >> 31;
    }
    return hash;
}

} // namespace veldrane::scenegraph
