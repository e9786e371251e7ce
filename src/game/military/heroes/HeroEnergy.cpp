/*
 * Computes a hero's energy over time, along with its attack streaks, status text and a few checks
 * on where it is. Energy is stored multiplied by 3600 with a timestamp, and the present amount is
 * worked out on reading from the hourly rate, so no timer has to write it. The cap, the rate and
 * the feature flags draw on the hero and the current city together through a HeroesSourceContext.
 */
#include "base/Log.h"
#include "framework/core/format/NumberFormatter.h"
#include "framework/data/GameFeatureProvince.h"
#include "framework/data/SheetConstants.h"
#include "framework/engine/Localizator.h"
#include "game/city/City.h"
#include "game/military/heroes/EmpireHeroSlot.h"
#include "game/military/heroes/Hero.h"
#include "game/military/heroes/HeroTarget.h"
#include "game/military/heroes/HeroesSourceContext.h"
#include "game/military/marches/Army.h"
#include "game/rules/bonuses/NamedBonus.h"
#include "game/world/provinces/Province.h"
#include "platform/app/ServerTime.h"

#include <cmath>

namespace veldrane {

namespace {

HeroesSourceContext contextOf(const Hero& hero) {
    // The context takes a list of non-const Refs, hence the const_cast on a hero that is passed in
    // as const.
    return HeroesSourceContext({Ref<Hero>(const_cast<Hero*>(&hero))}, City::current());
}

double applyHeroTarget(const Hero& hero, double base, std::string_view target) {
    const HeroesSourceContext context = contextOf(hero);
    return NamedBonus::ApplyDynamicBonuses(context.getBonusSource(), base, target, HeroTarget::GetParams(hero));
}

bool heroFlag(const Hero& hero, std::string_view target, std::string_view feature) {
    // The flag starts from 0 and is on when the target's bonuses lift it to 1 or more. The feature
    // is tested first, so an inactive one costs no bonus calculation.
    return GameFeatureProvince::isActive(Key(feature)) && applyHeroTarget(hero, 0, target) >= 1;
}

double heroConstant(Key key, double fallback = 0) {
    return SheetConstants::GetNumber("HERO"_k, key, fallback);
}

/// Whether a resurrection is possible in this deployment.
constexpr bool kAllowsResurrection = true;

} // namespace

double Hero::getEnergyCap() const {
    const double base = contextOf(*this).getBonusValue("hero_max_energy_limit");
    return NamedBonusTarget::RoundUp(applyHeroTarget(*this, base, HeroTarget::HERO_MP_TARGET));
}

bool Hero::canExceedEnergyCap() const {
    return heroFlag(*this, HeroTarget::HERO_MP_OVER_CAP_TARGET, "HeroMPCarryOverFeature");
}

bool Hero::isGarrisonEnergyRegenUnlocked() const {
    return heroFlag(*this, HeroTarget::HERO_UNLOCK_GARRISON_ENERGY_REGEN, "HeroGarrisonEnergyRegenerationFeature");
}

double Hero::getEnergyRegenRate(bool chargingPreview) const {
    // With hero slots in use, a hero outside a charging slot gains nothing; the preview skips this
    // test to show the rate it would have.
    if (GlobalsVariant::kUseHeroSlots && !chargingPreview && !isHeroChargingSlotted())
        return 0;
    const HeroesSourceContext context = contextOf(*this);
    const double base = context.getBonusValue("hero_energy_per_hour");
    const double multiplier = context.getBonusValue("hero_energy_regen");
    // A bonus can raise the rate but not lower it: a base of 8 with 0.25 gives 10, and with -0.5
    // it stays 8.
    const double rate = std::max(base, base * (multiplier + 1));
    if (rate == 0)
        log::warning("Hero energy regen rate is 0.");
    return rate;
}

// An hourly rate times elapsed seconds is already in units of 1/3600 energy, so no division is
// needed. With a cap of 100, 180000 stored (50 energy) and 600 seconds at 12 per hour, the result
// is 187200, or 52 energy.
double Hero::getCurrentEnergyX3600() const {
    const double full = getEnergyCap() * 3600;
    const double updated = number("energy_updated_ts"_k);
    const double stored = number("energy_x_3600"_k);
    if (updated == 0)
        return full;
    // Comes before the cap test, so a hero outside a charging slot keeps its stored amount even
    // above the cap.
    if (!isHeroChargingSlotted())
        return std::floor(stored);
    if (stored >= full)
        return canExceedEnergyCap() ? stored : full;
    if (isCaptured() || isDead())
        return std::floor(stored);
    return std::min(full, std::floor(stored + (serverTime() - updated) * getEnergyRegenRate()));
}

double Hero::getUsedEnergy() const {
    return getEnergyCap() - getCurrentEnergy();
}

std::optional<double> Hero::getSecondsUntilMaxEnergy(bool chargingPreview) const {
    const double rate = getEnergyRegenRate(chargingPreview);
    // Also keeps the division below from running with a rate of 0.
    if (rate == 0)
        return std::nullopt;
    return std::max(0.0, (getEnergyCap() * 3600 - getCurrentEnergyX3600()) / rate);
}

std::string Hero::getEnergyChargingKey() const {
    // Tested before the timer, so a full hero that is not charging reads as full rather than as
    // not recharging.
    if (getCurrentEnergy() >= getEnergyCap())
        return localize("hero_energy_at_max");
    const std::optional<double> seconds = getSecondsUntilMaxEnergy();
    if (!seconds)
        return localize("hero_energy_not_recharging");
    return NumberFormatter::formatTimer(*seconds);
}

// A live market streak wins over a creature streak. The latter needs both the province and the
// creature of the tile to match, and a streak whose timeout has passed counts as none.
Hero::Streak Hero::getCurrentAttackStreak(const Fields& tile) const {
    const double timeout = heroConstant("PVE_ATTACK_STREAK_TIMEOUT"_k);
    const double now = serverTime();
    const auto streak = [](double count, double time) { return Streak{count, count == 0 ? 0 : time}; };
    const double market = tile.number("market_model_id"_k);
    if (market > 0 && market == number("market_streak_model_id"_k) && number("market_streak_time"_k) + timeout > now)
        return streak(number("market_streak"_k), number("market_streak_time"_k));
    if (tile.number("province_id"_k) == number("pve_streak_province_id"_k) &&
        tile.number("creature_id"_k) == number("pve_streak_creature_id"_k) &&
        number("pve_streak_time"_k) + timeout > now)
        return streak(number("pve_streak"_k), number("pve_streak_time"_k));
    return {};
}

// Returns text keys, not translated text, and an empty string for a hero in the city.
std::string Hero::getHeroStatusText() const {
    if (isCaptured())
        return "march_hero_captured_text";
    if (isDead()) {
        if (!kAllowsResurrection)
            return "march_hero_dead_should_reset_text";
        // With a dead_time of 1000 and a timeout of 500, the hero still reads as dead at 1500 and
        // as eternally dead after that.
        if (number("dead_time"_k) + heroConstant("RESURRECTION_TIMEOUT"_k) < serverTime())
            return "march_hero_eternal_dead_text";
        return "march_hero_dead_text";
    }
    return inCity() ? "" : "march_hero_away_text";
}

// Applies until the contest in the province of capture ends; a duration of 0 or less turns it off.
bool Hero::shouldApplyHemlockCooldown() const {
    if (!flag("captured_at_super_wonder"_k) || heroConstant("HEMLOCK_COOLDOWN_DURATION"_k) <= 0)
        return false;
    const Ref<Province> province = Province::Get(integer("captured_province"_k));
    if (!province)
        return false;
    const std::optional<double> end = province->optionalNumber("contest_end_time"_k);
    return end && *end > serverTime();
}

bool Hero::IsOnProspectorTile() {
    const Ref<City> city = City::current();
    if (!city)
        return false;
    for (const Ref<Army>& army : Army::GetAll()) {
        // The first of the city's armies with the hero present decides the answer, and later ones
        // are not looked at.
        if (army->city_id() == city->id() && army->isHeroPresent())
            return army->isEncampment() && !army->isOnGoldTile();
    }
    return false;
}

std::string Hero::getPresetkey(double presetSlotId) const {
    return SyncedData::MakeKey(id(), static_cast<std::int64_t>(presetSlotId));
}

} // namespace veldrane
