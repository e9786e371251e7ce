#pragma once

#include "framework/data/StaticData.h"

#include <optional>

namespace veldrane {

class City;

/// One hero level of the shared experience table; its id is the level.
class HeroLevel final : public StaticRecord<HeroLevel> {
public:
    /// An amount that belongs to a level, such as an unlock cost, after bonuses: up to a whole number, never below 0.
    static double ApplyDynamicBonuses(const Ref<City>& city, std::string_view target, int level,
                                      std::optional<std::string_view> resource, double amount);
};

/// A hero kind's own experience table: a `levels` list of rows that overlay the shared table's.
class CustomHeroXp final : public StaticRecord<CustomHeroXp> {
protected:
    bool numbersItsLevels() const override { return false; }
};

/// The art of a hero: one pair of columns for each gender.
class HeroPortrait final : public StaticRecord<HeroPortrait> {};

/// The prize caves' model of a hero kind.
class HeroPrizeCaveModelData final : public StaticRecord<HeroPrizeCaveModelData> {};

} // namespace veldrane
