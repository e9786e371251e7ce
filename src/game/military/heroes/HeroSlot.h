#pragma once

#include "base/Value.h"
#include "framework/data/StaticData.h"

#include <array>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace veldrane {

class Hero;

/// A place in which a hero takes part in one kind of timed action.
class HeroSlot final : public StaticRecord<HeroSlot> {
public:
    static constexpr std::string_view TYPE_BUILDING = "Building";
    static constexpr std::string_view TYPE_TRAINING = "Training";
    static constexpr std::string_view TYPE_MARCHING = "Marching";
    static constexpr std::string_view TYPE_RESEARCH = "Research";
    static constexpr std::string_view TYPE_CHARGING = "Charging";
    static constexpr std::string_view TYPE_DEFENDING = "Defending";
    static constexpr std::string_view TYPE_CITYWALL = "CityWall";
    /// A hero in a slot of these kinds may be put into another slot without leaving this one first.
    static constexpr std::array<std::string_view, 2> TRANSFERABLE_SLOT_TYPES = {TYPE_CHARGING, TYPE_DEFENDING};

    /// In ascending id, the same order for every call.
    static std::vector<const HeroSlot*> GetAllByType(std::string_view slotType);
    /// Slot id as text to hero id: as JSON text, or with `skipEncode` as the table itself. Nothing is checked.
    static Value GetJsonHeroSlotIdsToHeroIds(const std::map<int, Ref<Hero>>& slottedHeroes, bool skipEncode = false);

    std::string type() const { return text("type"_k); }
    bool isTransferable() const;
};

namespace HeroSlotUtil {

/// JSON of slot id to hero id, the n-th hero in the n-th slot of that type, whether or not someone sits there.
/// Nothing, with an error logged, when the type has too few slots or a hero sits in a slot that it may not leave.
std::optional<std::string> CreateJsonMappingForList(const std::vector<Ref<Hero>>& heroes, std::string_view slotType);

} // namespace HeroSlotUtil

} // namespace veldrane
