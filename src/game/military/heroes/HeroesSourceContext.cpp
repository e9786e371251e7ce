/*
 * Works out the bonuses of an action from its heroes and city: the context keeps both and hands
 * copies to its bonus source, which asks the city alone when no heroes are left.
 */
#include "game/military/heroes/HeroesSourceContext.h"

#include "game/city/City.h"
#include "game/military/heroes/Hero.h"

namespace veldrane {

namespace {

std::vector<Ref<Hero>> withoutEmpty(std::vector<Ref<Hero>> heroes) {
    std::erase_if(heroes, [](const Ref<Hero>& hero) { return !hero; });
    return heroes;
}

} // namespace

double HeroesBonusSource::getBonusValue(std::string_view uid) const {
    if (!_heroes.empty())
        return Hero::GetHeroesBonus(_heroes, uid, _city);
    return _city ? _city->getCityBonus(uid) : 0;
}

// Members are initialized in the order the header declares them, so _source copies the filtered
// _heroes and the city already moved in; declared first, it would read members not yet set.
HeroesSourceContext::HeroesSourceContext(std::vector<Ref<Hero>> heroes, Ref<City> city)
    : _heroes(withoutEmpty(std::move(heroes))), _city(std::move(city)), _source(_heroes, _city) {}

HeroesSourceContext HeroesSourceContext::CreateLegacyContext() {
    const Ref<Hero> hero = Hero::current();
    return {{hero && hero->isAvailable() ? hero : nullptr}, City::current()};
}

Ref<City> HeroesSourceContext::getCity() const {
    return _city || _heroes.empty() ? _city : Hero::GetCapitalCity(_heroes);
}

double HeroesSourceContext::getBonusValue(std::string_view uid) const {
    return Hero::GetHeroesBonus(_heroes, uid, _city);
}

} // namespace veldrane
