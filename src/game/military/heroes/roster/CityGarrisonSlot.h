#pragma once

#include "framework/core/containers/Counts.h"
#include "framework/data/SyncedData.h"

#include <map>
#include <string>
#include <utility>

namespace veldrane {

class GarrisonSlot;

/// A garrison slot of one of the player's cities: its level and the hero stationed there, keyed by city and slot id.
class CityGarrisonSlot final : public SyncedRecord<CityGarrisonSlot> {
public:
    /// Bonus names to their values as text.
    using FormattedBenefits = std::map<std::string, std::string>;
    /// The current level's and the next level's.
    using LevelPair = std::pair<FormattedBenefits, FormattedBenefits>;
    struct Comparison {
        /// What the hero and the slot both give, added together.
        LevelPair combined;
        FormattedBenefits heroOnly;
        LevelPair slotOnly;
    };

    /// By slot id.
    static std::map<int, Ref<CityGarrisonSlot>> GetAllByCity(int cityId);
    static Ref<CityGarrisonSlot> GetBySlot(int cityId, int slotId) { return Get(cityId, slotId); }
    static Ref<CityGarrisonSlot> GetByHero(int cityId, int heroId);

    int city_id() const { return keyInteger(0); }
    int slot_id() const { return keyInteger(1); }
    /// 0 while nobody is stationed here.
    int hero_id() const { return integer("hero_id"_k); }
    int slot_level() const { return integer("slot_level"_k); }
    const GarrisonSlot* definition() const;

    CountMap getHeroBenefits() const;
    CountMap getSlotBenefits() const;
    Comparison getFormattedBenefits() const;
};

} // namespace veldrane
