#pragma once

#include "framework/data/StaticData.h"

namespace veldrane {

class Hero;

/// A place in which a hero can be set to work.
class HeroSlot final : public StaticRecord<HeroSlot> {
public:
    static constexpr std::string_view TYPE_CITYWALL = "CityWall";

    /// A JSON object from slot id to hero id.
    static std::string GetJsonHeroSlotIdsToHeroIds(const std::map<int, Ref<Hero>>& heroesBySlotId);
};

} // namespace veldrane
