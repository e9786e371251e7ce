/*
 * Answers what level an ability stands at, whether it can be used or trained, and which data row
 * belongs to a level. Lookups by uid or id find the definition and then all pass through
 * getLevelData, which guards the range. The training level is not kept here but read from the
 * empire's research, under a name built from the ability's uid. Both permission checks end in the
 * same test of a requirements map.
 */
#include "game/modes/dungeon/DungeonAbilityType.h"

#include "base/Log.h"
#include "base/Strings.h"
#include "game/city/City.h"
#include "game/research/EmpireResearch.h"
#include "game/research/Research.h"
#include "game/rules/requirements/Requirements.h"

namespace veldrane {
namespace {

constexpr std::string_view kHeroLevelKey = "hero_level";

// On failure the hero level is reported whenever the requirements list one; this does not test
// whether that entry was the one that failed.
DungeonAbilityType::Check checkOf(const CountMap& requirements) {
    if (Requirements::checkRequirements(requirements).passed())
        return {.ok = true};
    const auto heroLevel = requirements.find(kHeroLevelKey);
    return {.ok = false,
            .heroLevel = heroLevel == requirements.end() ? std::nullopt : std::optional(heroLevel->second)};
}

} // namespace

std::string DungeonAbilityLevel::uid() const {
    // An empty uid in the row counts as missing, so the definition's uid is used for it as well.
    return _row.nonEmptyText("uid"_k).value_or(_definition->uid());
}

std::string DungeonAbilityLevel::heroAnimation() const {
    return _row.has("hero_animation"_k) ? _row.text("hero_animation"_k) : _definition->text("hero_animation"_k);
}

std::string DungeonAbilityLevel::monsterAnimation() const {
    return _row.has("monster_animation"_k) ? _row.text("monster_animation"_k)
                                           : _definition->text("monster_animation"_k);
}

Fields DungeonAbilityType::getTrainingResearchLevel(int level) const {
    return Research::GetLevel(getTrainingResearchName(), level);
}

std::optional<DungeonAbilityLevel> DungeonAbilityType::getLevelData(int level) const {
    // The range is tested before the row is fetched, since levels count from 1. Level 0, an
    // untrained ability, therefore ends in the log line and an empty result.
    const Fields row = level >= 1 && level <= levelCount() ? levelData(level) : Fields();
    if (!row.exists()) {
        log::info("Level data not found for %s at level %s", uid(), level);
        return std::nullopt;
    }
    return DungeonAbilityLevel(*this, row);
}

int DungeonAbilityType::getCurrentLevel() const {
    return isReservedAbility() ? 1 : EmpireResearch::GetLevel(getTrainingResearchName());
}

DungeonAbilityType::Check DungeonAbilityType::canUse() const {
    return checkOf(counts("requirements"_k));
}

// A default Check, not ok and with no hero level, means that the top level is reached, that some
// ability training is already running in the city, or that the row is missing. At level 3 of 5 it
// is row 3 of the training research that is tested, not row 4.
DungeonAbilityType::Check DungeonAbilityType::canUpgrade() const {
    const int level = getCurrentLevel();
    if (level >= getMaxLevel())
        return {};
    const Ref<City> city = City::current();
    if (city && city->getFirstResearchInProgress(Research::kRESEARCH_ABILITY_TRAINING))
        return {};
    return isLevelUnlocked(level);
}

DungeonAbilityType::Check DungeonAbilityType::isLevelUnlocked(int level) const {
    const Fields row = getTrainingResearchLevel(level);
    if (!row.exists())
        return {};
    return checkOf(row.counts("requirements"_k));
}

std::optional<DungeonAbilityLevel> DungeonAbilityType::getLevelByUID(std::string_view uid, int level) {
    const DungeonAbilityType* definition = GetByUID(uid);
    return definition ? definition->getLevelData(level) : std::nullopt;
}

std::optional<DungeonAbilityLevel> DungeonAbilityType::getLevelByUID(std::string_view uid, const Value& level) {
    const std::optional<double> number = level.optionalNumber();
    // The fraction is cut off, so 2.9 asks for level 2; a value that holds no number gives an
    // empty result.
    return number ? getLevelByUID(uid, static_cast<int>(*number)) : std::nullopt;
}

std::optional<DungeonAbilityLevel> DungeonAbilityType::getLevel(int id, int level) {
    const DungeonAbilityType* definition = Get(id);
    return definition ? definition->getLevelData(level) : std::nullopt;
}

std::optional<DungeonAbilityLevel> DungeonAbilityType::GetHighestAvailableAbility(int id) {
    const DungeonAbilityType* definition = Get(id);
    if (!definition)
        return std::nullopt;
    const int level = definition->getCurrentLevel();
    // Stopping at level 0 keeps an untrained ability from writing a "not found" line to the log.
    return level > 0 ? definition->getLevelData(level) : std::nullopt;
}

ColorB DungeonAbilityType::convertAnimationTint(std::string_view tint) {
    constexpr ColorB kWhite{255, 255, 255, 255};
    const std::vector<std::string> parts = strings::split(tint, ",");
    if (tint.empty() || parts.size() != 3)
        return kWhite;
    // Parts are trimmed, so "255, 128, 0" works; a part without a number counts as 0. The alpha is
    // always 255.
    const auto channel = [](const std::string& part) { return Value(std::string(strings::trim(part))).number(0); };
    return ColorB{channel(parts[0]), channel(parts[1]), channel(parts[2]), 255};
}

std::vector<const Research*> DungeonAbilityType::GetAllResearches() {
    std::vector<const Research*> researches;
    for (const DungeonAbilityType* ability : GetAll()) {
        // Abilities without a training research are skipped, so the result holds no null pointers
        // and can be shorter than the list of abilities.
        if (const Research* research = Research::GetByUID(ability->getTrainingResearchName()))
            researches.push_back(research);
    }
    return researches;
}

} // namespace veldrane
