/*
 * Works out from the current city's bonuses how many skill preset slots heroes and beasts have.
 * The bonuses are applied to a base of 0, so the result is what the bonuses alone add up to. The
 * slot and permission tests compare against that number.
 */
#include "game/skills/HeroSkillPreset.h"

#include "framework/data/SheetConstants.h"
#include "game/city/City.h"
#include "game/city/CityBonusSource.h"
#include "game/military/heroes/Hero.h"
#include "game/military/heroes/beasts/Beast.h"
#include "game/military/heroes/beasts/SyncedBeastUnit.h"
#include "game/military/heroes/presets/HeroPreset.h"
#include "game/rules/bonuses/BonusSource.h"
#include "game/rules/bonuses/NamedBonus.h"
#include "game/skills/BeastSkillRecords.h"

namespace veldrane {

double HeroSkillPreset::GetUnlockedSlotsCount() {
    const Ref<Hero> hero = Hero::current();
    ExtraBonuses extras;
    // The named bonus is added for a default hero alone; other heroes get the plain city bonuses.
    if (hero && hero->isDefault())
        NamedBonus::AddBonusInfo(extras, "unlock_hero_skill_preset", NamedBonusFormula::kAddition);
    return NamedBonus::ApplyDynamicBonuses(
        CityBonusSource(City::current()), 0, HeroPresetTarget::HERO_PRESET_TARGET,
        HeroPresetTarget::GetParams(hero.get(), HeroPresetTarget::UNLOCK_PRESET_SKILL), extras);
}

bool HeroSkillPreset::IsSlotUnlocked(int slotId) {
    // A requirement of 0 or less opens the slots before any bonus is worked out.
    if (SheetConstants::GetNumber("HERO", "SKILL_PRESET_UNLOCK_REQ") <= 0)
        return true;
    // Takes slots in either form: 1000002 and 2 both test slot 2 against the count.
    return getSlotId(slotId) <= GetUnlockedSlotsCount();
}

namespace {

double beastPresetBonus(const SyncedBeastUnit& beast, std::string_view target) {
    const Beast* kind = beast.getBeast();
    // A beast without a kind gives an empty uid, which GetParams() leaves out of the parameters.
    return NamedBonus::ApplyDynamicBonuses(CityBonusSource(City::current()), 0, target,
                                           BeastSkillPointTarget::GetParams(kind ? kind->uid() : std::string()));
}

} // namespace

double BeastSkillPreset::GetUnlockedSlotsCount(const SyncedBeastUnit& beast) {
    return beastPresetBonus(beast, BeastSkillPointTarget::UNLOCK_SKILL_PRESET);
}

bool BeastSkillPreset::CanPresetSkill(const SyncedBeastUnit* beast) {
    return beast && beastPresetBonus(*beast, BeastSkillPointTarget::BEAST_SKILL_PRESET) > 0;
}

} // namespace veldrane
