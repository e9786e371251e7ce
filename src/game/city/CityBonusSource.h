#pragma once

#include "game/rules/calculator/BonusCalculator.h"

namespace veldrane {

class City;
class Hero;

/// A city's bonuses, with those of one hero or of none.
class CityBonusSource final : public BonusSource {
public:
    explicit CityBonusSource(Ref<City> city, Ref<Hero> hero = nullptr)
        : _city(std::move(city)), _hero(std::move(hero)) {}

    double getBonusValue(std::string_view uid) const override;
    bool isHeroPresent() const { return bool(_hero); }

private:
    Ref<City> _city;
    Ref<Hero> _hero;
};

} // namespace veldrane
