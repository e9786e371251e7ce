/*
 * Finds garrison slots among the synced records and works out what the stationed hero and the
 * slot's level give. `getFormattedBenefits` sorts the raw counts by bonus uid into shared,
 * hero-only and slot-only groups, and turns them into text last, because the sums need numbers.
 */
#include "game/military/heroes/roster/CityGarrisonSlot.h"

#include "game/app/utils/BonusText.h"
#include "game/military/heroes/Hero.h"
#include "game/military/heroes/roster/GarrisonSlot.h"
#include "game/rules/bonuses/NamedBonus.h"

namespace veldrane {

namespace {

/// Benefits whose uid names no bonus have no name to be listed under, and are left out.
CityGarrisonSlot::FormattedBenefits formatted(const CountMap& benefits) {
    CityGarrisonSlot::FormattedBenefits shown;
    for (const auto& [uid, value] : benefits) {
        if (const NamedBonus* bonus = NamedBonus::GetByUID(uid))
            shown[bonus->name()] = localizeBonusByUID(value, uid);
    }
    return shown;
}

} // namespace

std::map<int, Ref<CityGarrisonSlot>> CityGarrisonSlot::GetAllByCity(int cityId) {
    std::map<int, Ref<CityGarrisonSlot>> slots;
    for (const Ref<CityGarrisonSlot>& slot : GetAll()) {
        if (slot->city_id() == cityId)
            slots[slot->slot_id()] = slot;
    }
    return slots;
}

Ref<CityGarrisonSlot> CityGarrisonSlot::GetByHero(int cityId, int heroId) {
    for (const Ref<CityGarrisonSlot>& slot : GetAll()) {
        // Expects a real hero id: 0 would match the first slot of the city where nobody is
        // stationed.
        if (slot->city_id() == cityId && slot->hero_id() == heroId)
            return slot;
    }
    return nullptr;
}

const GarrisonSlot* CityGarrisonSlot::definition() const {
    return GarrisonSlot::Get(slot_id());
}

CountMap CityGarrisonSlot::getHeroBenefits() const {
    const Ref<Hero> hero = Hero::Get(hero_id());
    return hero ? hero->getGarrisonBenefits() : CountMap{};
}

CountMap CityGarrisonSlot::getSlotBenefits() const {
    const GarrisonSlot* slot = definition();
    return slot ? slot->getBenefits(slot_level()) : CountMap{};
}

CityGarrisonSlot::Comparison CityGarrisonSlot::getFormattedBenefits() const {
    const GarrisonSlot* slot = definition();
    CountMap hero = hero_id() != 0 ? getHeroBenefits() : CountMap{};
    CountMap current = slot ? slot->getBenefits(slot_level()) : CountMap{};
    CountMap next = slot ? slot->getBenefits(slot_level() + 1) : CountMap{};
    CountMap combinedNow;
    CountMap combinedNext;
    // Walks a copy, because shared uids are erased from `hero` inside the loop. With hero {a: 5,
    // b: 3}, current {a: 10, c: 2} and next {a: 12, c: 4, d: 1}, `a` becomes 15 now and 17 next,
    // `b` stays hero-only and `c` slot-only.
    for (const auto& [uid, value] : CountMap(hero)) {
        const bool now = current.contains(uid);
        const bool later = next.contains(uid);
        if (now) {
            combinedNow[uid] = value + current[uid];
            current.erase(uid);
        }
        if (later) {
            combinedNext[uid] = value + next[uid];
            next.erase(uid);
        }
        if (now || later)
            hero.erase(uid);
    }
    // Gives a bonus that starts at the next level a 0 for now: `d` above reads 0, then 1.
    // `try_emplace` leaves values already there, such as the 2 of `c`, alone.
    for (const auto& [uid, value] : next)
        current.try_emplace(uid, 0);
    return {{formatted(combinedNow), formatted(combinedNext)}, formatted(hero), {formatted(current), formatted(next)}};
}

} // namespace veldrane
