#pragma once

#include "sandbox/game/Player.h"
#include "sandbox/game/Rules.h"

#include <optional>
#include <string_view>

namespace veldrane::sandbox::Cosmetics {

/// City skins.
inline constexpr std::string_view kCity = "vanity_category_city";
/// What a victor leaves on a city that it razed.
inline constexpr std::string_view kEnemyDefeat = "vanity_category_enemy_defeat";
/// What a city shows while its owner's attack sets out.
inline constexpr std::string_view kBaseAttack = "vanity_category_base_attack";

/// One cosmetic as the map names it: its type and its id within its category.
struct Shown {
    int type = 0;
    int id = 0;
};

/// Gives the player the cosmetic of that uid to own, a skin or effect of the cosmetics' sheet or an attack's
/// effect. False, with nothing given, for a uid or category that the content lacks.
bool grant(Call& call, Player& player, std::string_view uid);
/// The cosmetic of that category that the player shows on the map, the first of that category that it owns; absent
/// when it owns none.
std::optional<Shown> shown(const Player& player, std::string_view category);

} // namespace veldrane::sandbox::Cosmetics
