#include "game/military/marches/WorldMapArmy.h"

#include "base/Strings.h"
#include "base/Value.h"
#include "game/military/marches/WorldMapArmyGlobals.h"

namespace veldrane::WorldMapArmy {

std::string generateKey(std::int64_t user_id, int empire_id, int city_id, int army_id) {
    return std::to_string(user_id) + "." + std::to_string(empire_id) + "." + std::to_string(city_id) + "." +
           std::to_string(army_id);
}

KeyParts splitKey(std::string_view key) {
    const std::vector<std::string> parts = strings::split(key, ".");
    const auto part = [&](std::size_t index) { return index < parts.size() ? Value(parts[index]) : Value(); };
    return {part(0).integer64(), part(1).integer(), part(2).integer(), part(3).integer()};
}

std::string getKey(const Fields& march) {
    const int army = march.has("army_id"_k) ? march.integer("army_id"_k) : march.integer("id"_k);
    return generateKey(march.integer64("user_id"_k), march.integer("empire_id"_k), march.integer("city_id"_k), army);
}

bool IsInCombatType(std::string_view type) {
    return type == WorldMapArmyGlobals::type::WAR || type == WorldMapArmyGlobals::type::RALLY;
}

} // namespace veldrane::WorldMapArmy
