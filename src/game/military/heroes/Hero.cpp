#include "game/military/heroes/Hero.h"

#include "base/NotBuilt.h"
#include "game/city/City.h"
#include "game/city/Empire.h"
#include "game/rules/bonuses/BonusModel.h"

namespace veldrane {

double Hero::GetHeroesBonus(const std::vector<Ref<Hero>>& heroes, std::string_view uid, Ref<City> city) {
    if (!city)
        city = City::current();
    double total = city ? city->getCityBonus(uid) : 0;
    for (const Ref<Hero>& hero : heroes)
        total += hero->getOwnBonus(uid);
    return total;
}

double Hero::getPower() const {
    NOT_BUILT("Hero::getPower");
    return 0;
}

double Hero::getBonus(std::string_view uid) const {
    const Ref<Empire> empire = Empire::current();
    const Ref<City> city = City::current();
    return (empire ? empire->getBonus(uid) : 0) + (city ? city->getCityBonus(uid) : 0) + getOwnBonus(uid);
}

double Hero::getOwnBonus(std::string_view uid) const {
    return isAvailable() ? BonusModel::ValueIn(HeroBonus::Get(id()), uid) : 0;
}

void Hero::init() {
    if (!current() || !current()->has("is_active"_k))
        setCurrent(this);
}

bool Hero::_update(const Delta& what) {
    if (what.integer("is_active"_k) == ACTIVE)
        setCurrent(this);
    return SyncedData::_update(what);
}

} // namespace veldrane
