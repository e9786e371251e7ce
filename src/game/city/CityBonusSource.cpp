/*
 * Answers bonus lookups through Hero::GetHeroesBonus when a hero is set, otherwise from the city
 * alone, or 0 without one.
 */
#include "game/city/CityBonusSource.h"

#include "game/city/City.h"
#include "game/military/heroes/Hero.h"

namespace veldrane {

double CityBonusSource::getBonusValue(std::string_view uid) const {
    if (isHeroPresent())
        return Hero::GetHeroesBonus({_hero}, uid, _city);
    return _city ? _city->getCityBonus(uid) : 0;
}

} // namespace veldrane
