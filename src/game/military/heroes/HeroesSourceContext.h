#pragma once

#include "game/rules/bonuses/BonusSource.h"

namespace veldrane {

class Hero;

/// The bonuses of a city and of some heroes.
class HeroesBonusSource final : public BonusSource {
public:
    HeroesBonusSource(std::vector<Ref<Hero>> heroes, Ref<City> city)
        : _heroes(std::move(heroes)), _city(std::move(city)) {}

    double getBonusValue(std::string_view uid) const override;

private:
    std::vector<Ref<Hero>> _heroes;
    Ref<City> _city;
};

/// The heroes that take part in an action, with their city.
class HeroesSourceContext final : public SourceContext {
public:
    /// Empty entries of the list are left out.
    HeroesSourceContext(std::vector<Ref<Hero>> heroes, Ref<City> city);

    /// The current city, with the current hero if that one is available.
    static HeroesSourceContext CreateLegacyContext();

    const std::vector<Ref<Hero>>& getHeroes() const { return _heroes; }
    Ref<City> getCity() const override;
    const BonusSource& getBonusSource() const override { return _source; }
    std::shared_ptr<const SourceContext> clone() const override { return std::make_shared<HeroesSourceContext>(*this); }
    double getBonusValue(std::string_view uid) const override;

private:
    std::vector<Ref<Hero>> _heroes;
    Ref<City> _city;
    HeroesBonusSource _source;
};

} // namespace veldrane
