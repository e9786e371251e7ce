/*
 * Answers how much of one requirement a player holds by asking the content tables, in a fixed
 * order, which of them has a row for the uid's lookup key. The first match decides where the
 * number comes from: a record of the player, the city wall or the bonus total. No match gives an
 * empty optional, which callers must keep apart from a held amount of 0.
 */
#include "sandbox/rules/Requirements.h"

#include "game/rules/requirements/RequirementUid.h"
#include "sandbox/rules/Bonuses.h"
#include "sandbox/rules/CityWall.h"

#include <string>

namespace veldrane::sandbox {

namespace {

constexpr std::string_view kFirstHeroLevel = "hero_level";

/// Without a level to reach, no hero counts.
double heroesAtLevel(const Call& call, std::string_view uid) {
    const std::optional<std::string> parameter = RequirementUid::Parameter(uid, "level");
    const std::optional<double> level = parameter ? Value(*parameter).optionalNumber() : std::nullopt;
    if (!level)
        return 0;
    // With a level of 10, heroes at 8, 10 and 14 count as 2, since reaching the level exactly is
    // enough.
    int count = 0;
    for (const auto& [key, hero] : call.player.records("hero").fields())
        count += hero["level"].number() >= *level ? 1 : 0;
    return count;
}

double beastSkillLevel(const Call& call, const Value& skill) {
    const Value beast = call.findRow("Beast", "uid", skill["beast_definition_uid"]);
    if (!beast.isPresent())
        return 0;
    // The record's key joins both ids with a dot: beast 3 with skill 12 is read from "3.12".
    const std::string key = std::to_string(beast["id"].integer()) + "." + std::to_string(skill["id"].integer());
    return call.player.record("boundbeastskill", key)["level"].number();
}

} // namespace

std::optional<double> heldForRequirement(const Call& call, std::string_view uid) {
    // The tables are searched by this key, but heroesAtLevel gets the whole uid because it still
    // has to read the level parameter from it.
    const std::string key(RequirementUid::LookupKey(uid));
    // The level of the player's first hero, whichever hero leads.
    if (key == kFirstHeroLevel && call.findRow("HeroesLevelRequirement", "uid", key).isPresent())
        return call.player.record("hero", "1")["level"].number();
    if (call.findRow("CityWallNotOnFireRequirement", "uid", key).isPresent())
        return CityWall::isOnFire(call) ? 0 : 1;
    // The first hero's key is a row of this same table, so its own check has to stay above; here
    // it would be counted as heroes of a level and, without a level parameter, give 0.
    if (call.findRow("HeroesLevelRequirement", "uid", key).isPresent())
        return heroesAtLevel(call, uid);
    if (const Value hero = call.findRow("CustomHeroDefinition", "uid", key); hero.isPresent())
        return call.player.record("hero", std::to_string(hero["id"].integer()))["level"].number();
    if (const Value bonus = call.findRow("NamedBonus", "uid", key); bonus.isPresent())
        return bonus["target"].text().empty() ? bonusValue(call, key) : 0;
    if (const Value skill = call.findRow("BeastSkill", "uid", key); skill.isPresent())
        return beastSkillLevel(call, skill);
    if (const Value skill = call.findRow("PlayerSkill", "uid", key); skill.isPresent())
        return call.player.record("boundplayerskill", std::to_string(skill["id"].integer()))["level"].number();
    return std::nullopt;
}

} // namespace veldrane::sandbox
