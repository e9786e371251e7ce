#pragma once

#include "framework/data/StaticData.h"

#include <map>
#include <optional>
#include <string>
#include <vector>

namespace veldrane {

class Hero;

/// A place in which a hero can be set to work.
class HeroSlot final : public StaticRecord<HeroSlot> {
public:
    static constexpr std::string_view TYPE_CITYWALL = "CityWall";
    static constexpr std::string_view TYPE_MARCHING = "Marching";
    static constexpr std::string_view TYPE_CHARGING = "Charging";
    static constexpr std::string_view TYPE_DEFENDING = "Defending";

    std::string type() const { return text("type"_k); }
    /// Whether a hero who sits here may be moved to another slot.
    bool isTransferable() const { return !has("transferable"_k) || flag("transferable"_k); }

    /// A JSON object from slot id to hero id.
    static std::string GetJsonHeroSlotIdsToHeroIds(const std::map<int, Ref<Hero>>& heroesBySlotId);
};

namespace HeroSlotUtil {

/// JSON of slot id to hero id, the n-th hero in the n-th slot of that type. Empty, with an error logged, when the type
/// has too few slots or a hero sits in a slot that it may not leave.
std::optional<std::string> CreateJsonMappingForList(const std::vector<Ref<Hero>>& heroes, std::string_view slotType);

} // namespace HeroSlotUtil

} // namespace veldrane
