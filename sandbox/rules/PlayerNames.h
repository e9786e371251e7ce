#pragma once

#include "sandbox/game/Kingdom.h"

#include <string>
#include <string_view>

/// Every player's empire name is its own in the kingdom. The names are kept in an index of shared records, one a
/// name as look-ups compare it (trimmed, whatever its case), so that a letter, a block or a profile finds its player
/// without a walk over every player.
namespace veldrane::sandbox::PlayerNames {

/// The kingdom's own mail, its notices and reports, comes from its herald; no player takes that name.
inline constexpr std::string_view kKingdomSender = "Herald";

/// The player of that name, whatever its case; 0 when there is none.
int find(Kingdom& kingdom, std::string_view name);

/// Whether a player may take the name: no other player holds it, whatever its case, and it is not the herald's.
bool isFree(Kingdom& kingdom, std::string_view name, int userId);

/// The name itself when it is free or the player's own, else the first of "name 2", "name 3" ... that is.
std::string freeName(Kingdom& kingdom, std::string_view name, int userId);

/// Enters the player under its name, which must be free, and frees the one it had.
void claim(Kingdom& kingdom, int userId, const std::string& name);

} // namespace veldrane::sandbox::PlayerNames
