#pragma once

#include "framework/data/Fields.h"

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

/// The names of the marches that the world map shows.
namespace veldrane::WorldMapArmy {

/// The four parts of a march's key.
struct KeyParts {
    std::int64_t user_id = 0;
    int empire_id = 0;
    int city_id = 0;
    int army_id = 0;
};

std::string generateKey(std::int64_t user_id, int empire_id, int city_id, int army_id);
/// Parts that cannot be read are 0.
KeyParts splitKey(std::string_view key);
/// From a march record's owner fields and its `army_id`, or `id` where that is absent.
std::string getKey(const Fields& march);
/// Whether marches of that type fight where they arrive, and so are shown by the combat, not as marches.
bool IsInCombatType(std::string_view type);

} // namespace veldrane::WorldMapArmy
