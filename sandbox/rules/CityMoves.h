#pragma once

#include "sandbox/rules/WorldLayout.h"

#include <cstdint>
#include <vector>

namespace veldrane::sandbox {

/// The kingdom's record of where each city has gone: every move from one tile to another, whether the player moved it
/// by a teleport or the kingdom moved it, with its time and both places. The alliances' scouts read it for their marks.
namespace CityMoves {

/// How many moves of one city the kingdom keeps, the latest ones.
inline constexpr int kKeptMoves = 32;

struct Move {
    /// Moves of one city are numbered from 1 in their order.
    std::int64_t number = 0;
    double time = 0;
    WorldLayout::Place from;
    WorldLayout::Place to;
};

/// Notes that the player's city went from one place to the other now.
void note(Call& call, const WorldLayout::Place& from, const WorldLayout::Place& to);

/// The number of the city's latest move; 0 for a city that has never moved.
std::int64_t latest(Kingdom& kingdom, int userId, int cityId);

/// The city's kept moves numbered after `number`, the oldest first.
std::vector<Move> after(Kingdom& kingdom, int userId, int cityId, std::int64_t number);

} // namespace CityMoves
} // namespace veldrane::sandbox
