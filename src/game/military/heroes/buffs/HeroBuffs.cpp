/*
 * Works out from the current city's bonuses which hero blessings are unlocked and how much they
 * grant, and searches the synced hero buffs. Blessings are static rows, so their values are
 * computed anew on each call and nothing is cached here. The buff lookups walk the synced records
 * one by one.
 */
#include "game/military/heroes/buffs/HeroBuffs.h"

#include "base/Strings.h"
#include "framework/engine/Localizator.h"
#include "game/app/utils/BonusText.h"
#include "game/city/City.h"
#include "game/rules/bonuses/NamedBonus.h"

#include <algorithm>

namespace veldrane {

std::vector<BuffHero::Unlocked> BuffHero::GetUnlockedBuffsWithValues() {
    std::vector<Unlocked> unlocked;
    const Ref<City> city = City::current();
    if (!city)
        return unlocked;
    for (const BuffHero* row : GetAll()) {
        if (const double value = city->getHeroBonus(row->ref_uid()); value != 0)
            unlocked.push_back({row, value});
    }
    return unlocked;
}

std::string BuffHero::GetBuffDescription(const CountMap& benefits) {
    std::string description;
    for (const auto& [uid, value] : benefits) {
        const NamedBonus* bonus = NamedBonus::GetByUID(uid);
        if (!bonus)
            continue;
        // Each part ends with a space, so a non-empty description has one at its end too.
        description += localizeBonusByUnit(value, bonus->unit(), true) + " " + localize(bonus->getName()) + " ";
    }
    return description;
}

CountMap BuffHero::getBenefitsSnapshot() const {
    const Ref<City> city = City::current();
    if (!city)
        return {};
    const double multiplier = city->getBonusValue(ref_uid());
    if (multiplier == 0)
        return {};
    // A negative modifier counts as 0, so it cannot shrink a blessing.
    const double extra = std::max(0.0, city->getBonusValue("blessing_effect_source_modifier"));
    CountMap snapshot;
    // The benefit counts once in full and the bonuses come on top: 10 with a multiplier of 0.5 and
    // an extra of 0.25 gives 10 * 1.75 = 17.5.
    for (const auto& [uid, value] : benefit())
        snapshot[uid] = value * (1 + multiplier + extra);
    return snapshot;
}

std::vector<HeroBuff::Active> HeroBuff::GetActiveBuffs() {
    std::vector<Active> active;
    for (const Ref<HeroBuff>& buff : GetAll()) {
        // Goes by the synced state; the end time is handed on without a look at the clock.
        if (buff->state() == ACTIVE)
            active.push_back({buff->buff_id(), buff->benefits(), buff->expire_ts()});
    }
    return active;
}

Ref<HeroBuffOwned> HeroBuffOwned::GetByBuffId(const Value& buffId) {
    for (const Ref<HeroBuffOwned>& owned : GetAll()) {
        if (owned->number("buff_id"_k) == buffId.number())
            return owned;
    }
    return nullptr;
}

std::string HeroBuffOwned::getPlayerNameString() const {
    return strings::join(target_names(), ", ");
}

} // namespace veldrane
