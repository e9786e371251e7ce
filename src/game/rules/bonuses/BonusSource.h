#pragma once

#include "game/rules/calculator/BonusCalculator.h"

#include <memory>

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

/// The city and heroes that a calculation is for; usually `HeroesSourceContext::CreateLegacyContext()`.
class SourceContext : public BonusSource {
public:
    /// May be empty.
    virtual Ref<City> getCity() const = 0;
    /// Lasts as long as this context.
    virtual const BonusSource& getBonusSource() const = 0;
    /// For work that outlives the call.
    virtual std::shared_ptr<const SourceContext> clone() const = 0;
};

} // namespace veldrane
