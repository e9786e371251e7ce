/*
 * Raises, lowers, resets and presets the skills of heroes, beasts and the player, through handlers
 * that are registered by action name at the end. A learned level lives in a bound record keyed by
 * its skill, while the points spent are a running sum per tree on the hero, the beast unit or the
 * empire, so the two have to change together. A handler reads its rows, passes its checks and only
 * then writes points and levels. Where learned hero levels change, the hero's bonus record is
 * rebuilt afterwards from the stored levels, so that step comes last. Presets keep levels of their
 * own under a slot and reach the learned ones only when they are equipped.
 */
#include "sandbox/rules/SkillRules.h"
#include "base/Strings.h"
#include "sandbox/ContentServer.h"
#include "sandbox/rules/AllRules.h"
#include "sandbox/rules/Bonuses.h"
#include "sandbox/rules/CityRules.h"
#include "sandbox/rules/Inventory.h"

#include <algorithm>
#include <functional>

namespace veldrane::sandbox {

namespace {

// The tree whose spent points sit in the field without a suffix, and the one assumed for a skill
// whose type has no category row.
constexpr int kHeroTree = 0;

// Levels count from 1 and rows from 0, so level 3 reads index 2. Level 0 or less gives an empty
// value; without that test the cast would turn a negative index into a huge one.
Value levelRow(const Value& skill, int level) {
    return level >= 1 ? skill["levels"].at(static_cast<std::size_t>(level - 1)) : Value();
}

// One row per level, so the row count is the highest level that can be learned: with 5 rows, level
// 4 plus 1 passes and level 4 plus 2 is refused.
int maxLevel(const Value& skill) {
    return static_cast<int>(skill["levels"].size());
}

/// The summed cost of the levels above `from` up to `to`; a level without a cost counts `fallback`.
double costBetween(const Value& skill, int from, int to, double fallback) {
    // Going from 2 to 4 adds the rows of levels 3 and 4, and `from` equal to `to` costs nothing.
    // Learning and giving back use the same range, so a refund matches the charge as long as the
    // costs stay the same. Heroes pass 1 as the fallback, beasts and the player pass 0.
    double cost = 0;
    for (int level = from + 1; level <= to; ++level)
        cost += levelRow(skill, level)["point_cost"].number(fallback);
    return cost;
}

/// Refuses the call where one of the first `learned` levels of `definition` asks for more levels of `skill` than the
/// `kept` ones.
void requireNoneNeeds(const Value& definition, int learned, const Value& skill, int kept, const char* refusal) {
    // Every learned level is looked at, since a requirement may stand on an earlier row only. A
    // skill at level 0 skips the loop and so blocks nothing.
    for (int level = 1; level <= learned; ++level) {
        // If row 2 of a learned skill asks for level 4 and only 3 would be kept, the call is
        // refused. A row that does not name the skill asks for nothing.
        const Value needed = levelRow(definition, level)["requirements"][Key(skill["uid"].text())];
        require(!needed.isPresent() || needed.integer() <= kept, refusal);
    }
}

int requestedLevels(const Call& call) {
    // A call that names no count means one level.
    const int levels = call.integer("levels", 1);
    // A negative count would pass the maximum check of the learning handlers and lower the level
    // there, so it is stopped before any arithmetic.
    require(levels >= 1, "skill_error_invalid_levels");
    return levels;
}

// ---- Heroes ----

std::string heroSkillKey(int heroId, int skillId) {
    // Hero 7 and skill 12 give "7.12". The preset records use the same form with a slot as the
    // second number.
    return std::to_string(heroId) + "." + std::to_string(skillId);
}

// Ties a skill to its tree and to the two fields of the hero record that hold the tree's spent and
// earned points.
struct HeroTree {
    int typeId = kHeroTree;
    std::string usedField;
    std::string totalField;
};

// The category row only supplies the tree's id; the field names come from the skill's own type in
// lower case. The total always carries that suffix, while the spent points drop it for tree 0.
HeroTree heroTreeOf(const Call& call, const Value& skill) {
    const Value category = call.findRow("HeroSkillCategory", "type", skill["type"]);
    HeroTree tree;
    tree.typeId = category ? category["type_id"].integer() : kHeroTree;
    const std::string suffix = strings::lower(skill["type"].text());
    tree.totalField = "total_skill_points_" + suffix;
    tree.usedField = tree.typeId == kHeroTree ? std::string("used_skill_points") : "used_skill_points_" + suffix;
    return tree;
}

// A skill without a record counts as level 0, which is where learning starts.
int learnedHeroLevel(const Call& call, int heroId, int skillId) {
    return call.player.record("boundheroskill", heroSkillKey(heroId, skillId))["level"].integer();
}

/// The hero's level and the other skills that each new level asks for.
/// The troops of that kind that stand in the city.
double idleTroops(const Call& call, const Value& unit) {
    return call.player.record("city_unit", kCityKey + "." + unit["id"].text())["unit_count"].number();
}

// Checks each level that is gained, not just the last: from 2 to 4, the rows of 3 and 4 both have
// to pass. It reads stored levels and writes nothing, so it has to run before the new level is
// stored.
void requireHeroLevelReqs(const Call& call, const Value& hero, const Value& skill, int from, int to) {
    for (int level = from + 1; level <= to; ++level) {
        const Value row = levelRow(skill, level);
        require(hero["level"].integer() >= row["req_level"].integer(), "hero_skill_error_level_too_low");
        // A level of an ascended tree waits for the hero's ascended level of that tree.
        if (const int needed = row["ascended_req_level"].integer(); needed > 0) {
            const std::string key = hero["id"].text() + "." + skill["ascended_type"].text();
            require(call.player.record("HeroAscendedLevel", Key(key))["level"].integer() >= needed,
                    "hero_skill_error_ascended_level_too_low");
        }
        for (const auto& [uid, needed] : row["requirements"].fields()) {
            // A level may ask for troops standing in the city.
            if (const Value unit = call.findRow("Unit", "uid", Value(uid))) {
                require(idleTroops(call, unit) >= needed.number(), "hero_skill_error_requirements_not_met");
                continue;
            }
            const Value required = call.findRow("HeroSkill", "uid", Value(uid));
            // A uid that neither sheet knows is passed over. So is the skill itself: its stored
            // level is still the one before the call, so going from 0 to 3 would fail on a row 3
            // that asks for its own level 2.
            if (!required || required["id"] == skill["id"])
                continue;
            require(learnedHeroLevel(call, hero["id"].integer(), required["id"].integer()) >= needed.integer(),
                    "hero_skill_error_requirements_not_met");
        }
    }
}

/// The bonuses of the hero's learned skills, kept in the hero's own bonus record where the client reads a hero's
/// bonuses. Every bonus that some skill can give is written, so that a level given back leaves no stale value.
void refreshHeroSkillBonuses(Call& call, int heroId) {
    // The sums start at zero and not from the stored record, so a second run does not add the same
    // skills twice.
    Value totals = Value::map();
    for (const Value& skill : call.content.sheet("HeroSkill").items())
        for (const Value& row : skill["levels"].items())
            for (const auto& [uid, value] : row["benefit"].fields())
                totals.set(uid, 0);
    for (const auto& [key, learned] : call.player.records("boundheroskill").fields()) {
        const int level = learned["level"].integer();
        // A skill that was given back or reset keeps its record at level 0, so records below level
        // 1 are skipped.
        if (learned["hero_id"].integer() != heroId || level < 1)
            continue;
        // Only the row of the current level counts, so a row's benefit is the whole bonus at that
        // level and not a step: at level 3, rows 1 and 2 add nothing.
        const Value row = levelRow(call.findRow("HeroSkill", "id", learned["skill_id"]), level);
        for (const auto& [uid, value] : row["benefit"].fields())
            totals.set(uid, totals[uid].number() + value.number());
    }
    // The record also carries what the hero's gear gives, which stays.
    for (const auto& [uid, value] : totals.fields())
        totals.set(uid, value.number() + recordedGrantValue(call, heroId, uid));
    if (!totals.empty())
        call.player.set("herobonus", std::to_string(heroId), totals);
}

// Every check stands before the first write, so a refused call leaves the hero's points, levels
// and bonuses as they were.
Value learnHeroSkill(Call& call) {
    const int heroId = call.integer("hero_id");
    const Value hero = call.player.record("hero", std::to_string(heroId));
    require(hero.isPresent(), "herocontroller_hero_not_found");
    const Value skill = call.row("HeroSkill", "id", call.integer("skill_id"));
    // A skill that the player's feature gates keep closed is not offered, so it is not taught either.
    const std::string gate = skill["gate_feature"].text("");
    // An empty gate means that the skill is open. Otherwise the gate's own name is the field to
    // look up, and any truthy value there opens it.
    require(gate.empty() || call.player.record("GameFeatureCohort", "Global")[Key(gate)].truthy(),
            "hero_skill_error_requirements_not_met");
    const int levels = requestedLevels(call);
    const int current = learnedHeroLevel(call, heroId, skill["id"].integer());
    require(current + levels <= maxLevel(skill), "hero_skill_error_max_level");
    requireHeroLevelReqs(call, hero, skill, current, current + levels);
    const HeroTree tree = heroTreeOf(call, skill);
    // A hero level without a cost of its own takes one point.
    const double cost = costBetween(skill, current, current + levels, 1);
    const double used = hero[Key(tree.usedField)].number();
    // The free points are the total less the spent ones: with 10 earned and 7 spent, a cost of 4
    // is refused and a cost of 3 passes.
    require(hero[Key(tree.totalField)].number() - used >= cost, "hero_skill_error_not_enough_points");
    call.player.set("hero", std::to_string(heroId), {{Key(tree.usedField), used + cost}});
    // The owner, skill and tree are written along with the level because the first level creates
    // the record, and the reset and the bonus refresh later pick records by these fields.
    call.player.set(
        "boundheroskill", heroSkillKey(heroId, skill["id"].integer()),
        {{"hero_id", heroId}, {"skill_id", skill["id"]}, {"type", tree.typeId}, {"level", current + levels}});
    // Has to follow the write of the new level, since the bonuses are summed from the stored
    // records.
    refreshHeroSkillBonuses(call, heroId);
    return Value::map();
}

// The reverse of learning: the same points and level records are changed, but what is checked is
// whether other skills still lean on the levels given back.
Value downgradeHeroSkill(Call& call) {
    const int heroId = call.integer("hero_id");
    const Value hero = call.player.record("hero", std::to_string(heroId));
    require(hero.isPresent(), "herocontroller_hero_not_found");
    const Value skill = call.row("HeroSkill", "id", call.integer("skill_id"));
    const int levels = requestedLevels(call);
    const int current = learnedHeroLevel(call, heroId, skill["id"].integer());
    // Giving back all levels is allowed and leaves the skill at 0; only going below that is
    // refused.
    require(current - levels >= 0, "hero_skill_error_below_zero");
    // No other learned skill may still ask for a level that is given back.
    for (const auto& [key, other] : call.player.records("boundheroskill").fields()) {
        // The records of all heroes lie together, so those of other heroes are skipped, as is the
        // skill itself, whose own rows are no reason to keep it.
        if (other["hero_id"].integer() != heroId || other["skill_id"] == skill["id"])
            continue;
        // A learned skill that has no row in the sheet asks for nothing and cannot hold the change
        // back.
        const Value definition = call.findRow("HeroSkill", "id", other["skill_id"]);
        if (definition)
            requireNoneNeeds(definition, other["level"].integer(), skill, current - levels,
                             "hero_skill_error_required");
    }
    const HeroTree tree = heroTreeOf(call, skill);
    // Going from 5 to 3 returns the costs of levels 4 and 5, the same rows that were charged on
    // the way up.
    const double refund = costBetween(skill, current - levels, current, 1);
    // The floor matters when the refund is larger than what was spent, as when a cost differs from
    // the one once charged: 3 spent less 5 returned gives 0. A negative sum would count as extra
    // free points.
    call.player.set("hero", std::to_string(heroId),
                    {{Key(tree.usedField), std::max(0.0, hero[Key(tree.usedField)].number() - refund)}});
    call.player.set("boundheroskill", heroSkillKey(heroId, skill["id"].integer()), {{"level", current - levels}});
    refreshHeroSkillBonuses(call, heroId);
    return Value::map();
}

// ---- Hero presets: gear presets keep their skills under their slot, skill presets under slot + 1000000 ----

constexpr int kPresetSlotIdOffset = 1000000;

// Where one preset of the active hero keeps its data. For hero 7 and skill preset 2, the points
// lie under "7.2" and the skills under keys that begin with "7.1000002.".
struct HeroPresetTarget {
    int heroId = 0;
    /// The preset record that counts the assigned points, and the slot under which its skills are stored.
    std::string presetClass;
    // Built from the slot as the client numbers it, without the offset.
    std::string presetKey;
    int storedSlot = 0;
};

// The record's key is the hero's id. The first hero marked active wins, and 0 means that there is
// none, which the callers turn into a refusal.
int activeHeroId(const Call& call) {
    for (const auto& [key, hero] : call.player.records("hero").fields()) {
        if (hero["is_active"].integer() == 1)
            return Value(key).integer();
    }
    return 0;
}

HeroPresetTarget heroPresetTarget(const Call& call, bool skillPreset) {
    HeroPresetTarget target;
    target.heroId = activeHeroId(call);
    require(target.heroId != 0, "herocontroller_hero_not_found");
    const int slot = call.integer("preset_slot_id");
    // Slots count from 1.
    require(slot >= 1, "hero_preset_error_invalid_slot");
    target.presetClass = skillPreset ? "hero_skill_preset" : "hero_preset";
    target.presetKey = heroSkillKey(target.heroId, slot);
    // Both kinds of preset keep their skills in the same record class, so the offset is what holds
    // skill preset 2 apart from gear preset 2.
    target.storedSlot = skillPreset ? slot + kPresetSlotIdOffset : slot;
    return target;
}

// The skill id has to stay the last part, since the scans of a preset cut it off behind the owner
// and slot.
std::string presetSkillKey(int ownerId, int storedSlot, int skillId) {
    return std::to_string(ownerId) + "." + std::to_string(storedSlot) + "." + std::to_string(skillId);
}

// Reads the preset's own level and not the learned one, so a preset can be planned apart from what
// the hero knows.
int presetHeroLevel(const Call& call, const HeroPresetTarget& target, int skillId) {
    return call.player.record("preset_hero_skill", presetSkillKey(target.heroId, target.storedSlot, skillId))["level"]
        .integer();
}

/// A preset's skill levels, raised or lowered as the learned ones are, against the preset's own levels and points.
Value changeHeroPresetSkill(Call& call, bool skillPreset, bool up) {
    // Changes the stored preset only; the hero's learned levels, spent points and bonuses stay as
    // they are.
    const HeroPresetTarget target = heroPresetTarget(call, skillPreset);
    const Value hero = call.player.record("hero", std::to_string(target.heroId));
    const Value skill = call.row("HeroSkill", "id", call.integer("skill_id"));
    const int levels = requestedLevels(call);
    const int current = presetHeroLevel(call, target, skill["id"].integer());
    const HeroTree tree = heroTreeOf(call, skill);
    const std::string assignedName = "assigned_points_" + strings::lower(skill["type"].text());
    const Key assigned(assignedName);
    const Value preset = call.player.record(Key(target.presetClass), Key(target.presetKey));
    // What this preset has already assigned in the skill's tree, which takes the place of the
    // hero's spent points in the check below.
    const double spent = preset[assigned].number();
    int next = current;
    double change = 0;
    if (up) {
        require(current + levels <= maxLevel(skill), "hero_skill_error_max_level");
        for (int level = current + 1; level <= current + levels; ++level) {
            const Value row = levelRow(skill, level);
            require(hero["level"].integer() >= row["req_level"].integer(), "hero_skill_error_level_too_low");
            for (const auto& [uid, needed] : row["requirements"].fields()) {
                const Value required = call.findRow("HeroSkill", "uid", Value(uid));
                if (!required || required["id"] == skill["id"])
                    continue;
                // The required skill has to be in the same preset already, so a preset is built up
                // in the order of its requirements even if the hero has learned that skill.
                require(presetHeroLevel(call, target, required["id"].integer()) >= needed.integer(),
                        "hero_skill_error_requirements_not_met");
            }
        }
        change = costBetween(skill, current, current + levels, 1);
        // Each preset is measured against the hero's whole total. With 10 earned points, two
        // presets may assign 10 each, whatever the hero has spent.
        require(hero[Key(tree.totalField)].number() - spent >= change, "hero_skill_error_not_enough_points");
        next = current + levels;
    } else {
        require(current - levels >= 0, "hero_skill_error_below_zero");
        // The closing dot keeps the slots apart: "7.1." does not match "7.10.3", while "7.1"
        // would.
        const std::string prefix = std::to_string(target.heroId) + "." + std::to_string(target.storedSlot) + ".";
        for (const auto& [key, other] : call.player.records("preset_hero_skill").fields()) {
            // A skill lowered to 0 stays stored in the preset, and at that level it needs nothing.
            if (!std::string_view(key).starts_with(prefix) || other["level"].integer() <= 0)
                continue;
            // The preset's records are written with a level only, so the skill id comes from the
            // key: "7.2.15" without "7.2." leaves 15.
            const Value definition = call.findRow("HeroSkill", "id", Value(Value(key.substr(prefix.size())).integer()));
            if (!definition || definition["id"] == skill["id"])
                continue;
            requireNoneNeeds(definition, other["level"].integer(), skill, current - levels,
                             "hero_skill_error_required");
        }
        // Negative, so that the one write below serves both directions.
        change = -costBetween(skill, current - levels, current, 1);
        next = current - levels;
    }
    call.player.set(Key(target.presetClass), Key(target.presetKey), {{assigned, std::max(0.0, spent + change)}});
    call.player.set("preset_hero_skill", presetSkillKey(target.heroId, target.storedSlot, skill["id"].integer()),
                    {{"level", next}});
    return Value::map();
}

// Declared ahead because equipping a preset calls it before its definition.
void learnLevels(Call& call, int heroId, const std::vector<std::pair<int, int>>& levels);

/// Puts a skill preset's levels onto the hero, or into a gear preset, with the points they take.
Value equipHeroSkillPreset(Call& call, bool toGearPreset) {
    // Both uses read the same stored levels; the flag only picks whether they are copied into a
    // gear preset or replace what the hero has learned.
    const int heroId = activeHeroId(call);
    require(heroId != 0, "herocontroller_hero_not_found");
    const int slot = call.integer("hero_skill_preset_slot_id");
    const std::string prefix = std::to_string(heroId) + "." + std::to_string(slot + kPresetSlotIdOffset) + ".";
    std::vector<std::pair<int, int>> levels;
    for (const auto& [key, skill] : call.player.records("preset_hero_skill").fields()) {
        if (std::string_view(key).starts_with(prefix))
            levels.emplace_back(Value(key.substr(prefix.size())).integer(), skill["level"].integer());
    }
    // An empty list has to stop here, because learning it would set every skill of the hero to 0
    // and put nothing in its place.
    require(!levels.empty(), "hero_skill_preset_error_empty");
    const Value preset = call.player.record("hero_skill_preset", heroSkillKey(heroId, slot));
    if (toGearPreset) {
        const int gearSlot = call.integer("hero_preset_slot_id");
        for (const auto& [skillId, level] : levels)
            call.player.set("preset_hero_skill", presetSkillKey(heroId, gearSlot, skillId), {{"level", level}});
        Value points = Value::map();
        // Only the assigned points are copied; other fields of the skill preset's record stay
        // behind.
        for (const auto& [field, value] : preset.fields()) {
            if (std::string_view(field).starts_with("assigned_points_"))
                points.set(Key(field), value);
        }
        call.player.set("hero_preset", heroSkillKey(heroId, gearSlot), points);
        return Value::map();
    }
    learnLevels(call, heroId, levels);
    return Value::map();
}

/// The levels kept under one stored slot of the hero's presets, by skill id.
std::vector<std::pair<int, int>> presetLevels(const Call& call, int heroId, int storedSlot) {
    // Takes the slot as it is stored, so a skill preset's slot has to come with its offset already
    // added.
    const std::string prefix = std::to_string(heroId) + "." + std::to_string(storedSlot) + ".";
    std::vector<std::pair<int, int>> levels;
    for (const auto& [key, skill] : call.player.records("preset_hero_skill").fields()) {
        if (std::string_view(key).starts_with(prefix))
            levels.emplace_back(Value(key.substr(prefix.size())).integer(), skill["level"].integer());
    }
    return levels;
}

/// The hero's learned skills become these levels: every other learned skill goes back to 0.
void learnLevels(Call& call, int heroId, const std::vector<std::pair<int, int>>& levels) {
    // Has to run before the new levels are written; the other way round it would wipe them again.
    for (const auto& [key, skill] : call.player.records("boundheroskill").fields()) {
        if (skill["hero_id"].integer() == heroId)
            call.player.set("boundheroskill", Key(key), {{"level", 0}});
    }
    // Skills of one tree add up in one field: two of them that cost 3 and 4 leave 7 spent there.
    Value used = Value::map();
    for (const auto& [skillId, level] : levels) {
        const Value skill = call.findRow("HeroSkill", "id", Value(skillId));
        // A skill that the sheet does not know is neither learned nor charged.
        if (!skill)
            continue;
        const HeroTree tree = heroTreeOf(call, skill);
        // Counted from level 0, as the hero's levels were all put back above. The sum is then
        // written as the new amount, not added to the old one.
        used.set(Key(tree.usedField), used[Key(tree.usedField)].number() + costBetween(skill, 0, level, 1));
        call.player.set("boundheroskill", heroSkillKey(heroId, skillId),
                        {{"hero_id", heroId}, {"skill_id", skillId}, {"type", tree.typeId}, {"level", level}});
    }
    call.player.set("hero", std::to_string(heroId), used);
    // Last, because it reads the levels that were just stored.
    refreshHeroSkillBonuses(call, heroId);
}

/// The item that resets a hero tree: the category's own, else the item of the tree's kind.
bool resetsHeroTree(const Call& call, const Value& item, int typeId) {
    const Value category = call.findRow("HeroSkillCategory", "type_id", Value(typeId));
    // A category that names its own item accepts no other; the item types below count only where
    // it names none.
    if (category && !category["reset_item"].text().empty())
        return item["uid"] == category["reset_item"];
    const std::string type = item["type"].text();
    // Only trees 0, 1 and 10 have an item type to fall back on. Any other tree without an item of
    // its own matches nothing, so its reset is refused.
    return (typeId == kHeroTree && type == "ResetHeroSkills") || (typeId == 1 && type == "ResetMonsterSkills") ||
           (typeId == 10 && type == "ResetPersistentSkills");
}

Value resetHeroSkillTree(Call& call) {
    const int heroId = call.integer("hero_id");
    const Value hero = call.player.record("hero", std::to_string(heroId));
    require(hero.isPresent(), "herocontroller_hero_not_found");
    const int typeId = call.integer("skill_type");
    const Value item = requestedItem(call);
    // Checked before the item is paid for or taken, so a wrong item costs the player nothing.
    require(resetsHeroTree(call, item, typeId), "item_use_wrong_item");
    if (call.flag("buy"))
        payForItems(call, item, 1);
    else
        takeItems(call, item["uid"].text(), 1);
    std::string usedField = "used_skill_points";
    for (const auto& [key, skill] : call.player.records("boundheroskill").fields()) {
        // The tree is compared with the type that learning stored in the record, not with the
        // skill's row.
        if (skill["hero_id"].integer() != heroId || skill["type"].integer() != typeId)
            continue;
        if (const Value definition = call.findRow("HeroSkill", "id", skill["skill_id"]))
            usedField = heroTreeOf(call, definition).usedField;
        call.player.set("boundheroskill", Key(key), {{"level", 0}});
    }
    // Outside tree 0 the field's name comes from the category, so the spent points are cleared
    // even when the hero has no skill of that tree on record.
    if (typeId != kHeroTree) {
        const Value category = call.findRow("HeroSkillCategory", "type_id", Value(typeId));
        usedField = "used_skill_points_" + strings::lower(category ? category["type"].text() : std::string());
    }
    // The whole tree is back at 0, so its spent points are simply set to 0 with no refund to work
    // out. The total is not touched, and all of it is free again.
    call.player.set("hero", std::to_string(heroId), {{Key(usedField), 0}});
    refreshHeroSkillBonuses(call, heroId);
    return {{"hero_id", heroId}, {"skill_type", typeId}};
}

// ---- Beasts ----

Value beastUnitKey(const Call& call, int beastId) {
    // The records are not keyed by beast id, so the owner is found by its field. An empty value
    // means that the player has no such beast, and callers have to test for it.
    for (const auto& [key, unit] : call.player.records("beast_unit").fields()) {
        if (unit["beast_id"].integer() == beastId)
            return Value(key);
    }
    return {};
}

/// The beast's level and the other skills that each new level asks for, their levels read by `levelOf`.
void requireBeastLevelReqs(const Call& call, const Value& unit, const Value& skill, int from, int to,
                           const std::function<int(int skillId)>& levelOf) {
    // `levelOf` lets one check serve both the learned skills and a preset, which differ only in
    // where the other skills' levels are read.
    for (int level = from + 1; level <= to; ++level) {
        const Value row = levelRow(skill, level);
        // A beast without a stored level counts as level 1.
        require(unit["level"].integer(1) >= row["req_level"].integer(), "beast_skill_error_level");
        for (const auto& [uid, needed] : row["requirements"].fields()) {
            const Value required = call.findRow("BeastSkill", "uid", Value(uid));
            // The skill itself is skipped, since its level from before the call would be compared
            // with a row that is only now being reached.
            if (!required || required["id"] == skill["id"])
                continue;
            require(levelOf(required["id"].integer()) >= needed.integer(), "beast_skill_error_requirements_not_met");
        }
    }
}

Value learnBeastSkill(Call& call) {
    const int beastId = call.integer("beast_id");
    const Value unitKey = beastUnitKey(call, beastId);
    require(unitKey.isPresent(), "beast_error_not_found");
    const Value unit = call.player.record("beast_unit", Key(unitKey.text()));
    const Value skill = call.row("BeastSkill", "id", call.integer("skill_id"));
    const std::string key = std::to_string(beastId) + "." + std::to_string(skill["id"].integer());
    const int levels = requestedLevels(call);
    const int current = call.player.record("boundbeastskill", key)["level"].integer();
    require(current + levels <= maxLevel(skill), "beast_skill_error_max_level");
    // Learning measures requirements against what this beast has learned; the preset handler
    // passes a reader of its own.
    requireBeastLevelReqs(call, unit, skill, current, current + levels, [&](int skillId) {
        return call.player.record("boundbeastskill", std::to_string(beastId) + "." + std::to_string(skillId))["level"]
            .integer();
    });
    const std::string suffix = strings::lower(skill["type"].text());
    const std::string usedName = "used_skill_points_" + suffix;
    const Key usedField(usedName);
    // Unlike a hero's, a beast level without a cost is free.
    const double cost = costBetween(skill, current, current + levels, 0);
    // Both fields carry the tree's suffix here; beasts have no tree with a plain field as heroes
    // do.
    require(unit[Key("total_skill_points_" + suffix)].number() - unit[usedField].number() >= cost,
            "beast_skill_error_not_enough_points");
    call.player.set("beast_unit", Key(unitKey.text()), {{usedField, unit[usedField].number() + cost}});
    call.player.set(
        "boundbeastskill", key,
        {{"beast_id", beastId}, {"skill_id", skill["id"]}, {"type", skill["type"]}, {"level", current + levels}});
    return Value::map();
}

// Returns the unit and hands its key back through `unitKey`, because the points are later written
// under that key and not under the beast id.
Value beastUnitOf(const Call& call, int beastId, Value& unitKey) {
    unitKey = beastUnitKey(call, beastId);
    require(unitKey.isPresent(), "beast_error_not_found");
    return call.player.record("beast_unit", Key(unitKey.text()));
}

Value downgradeBeastSkill(Call& call) {
    const int beastId = call.integer("beast_id");
    Value unitKey;
    const Value unit = beastUnitOf(call, beastId, unitKey);
    const Value skill = call.row("BeastSkill", "id", call.integer("skill_id"));
    const std::string key = std::to_string(beastId) + "." + std::to_string(skill["id"].integer());
    const int levels = requestedLevels(call);
    const int current = call.player.record("boundbeastskill", key)["level"].integer();
    require(current - levels >= 0, "beast_skill_error_below_zero");
    // The same guard as for heroes: skills of other beasts do not count, and a skill that this
    // beast still has may not lose a level it asks for.
    for (const auto& [otherKey, other] : call.player.records("boundbeastskill").fields()) {
        if (other["beast_id"].integer() != beastId || other["skill_id"] == skill["id"])
            continue;
        const Value definition = call.findRow("BeastSkill", "id", other["skill_id"]);
        if (definition)
            requireNoneNeeds(definition, other["level"].integer(), skill, current - levels,
                             "beast_skill_error_required");
    }
    const std::string usedName = "used_skill_points_" + strings::lower(skill["type"].text());
    const Key usedField(usedName);
    const double refund = costBetween(skill, current - levels, current, 0);
    // Held at 0, so that a refund larger than the spent points does not create free ones.
    call.player.set("beast_unit", Key(unitKey.text()), {{usedField, std::max(0.0, unit[usedField].number() - refund)}});
    call.player.set("boundbeastskill", key, {{"level", current - levels}});
    return Value::map();
}

/// A beast skill preset's levels, raised or lowered within the beast's total and the preset's assigned points.
Value changeBeastPresetSkill(Call& call, bool up) {
    const int beastId = call.integer("beast_id");
    Value unitKey;
    const Value unit = beastUnitOf(call, beastId, unitKey);
    const int slot = call.integer("skill_preset_slot_id");
    require(slot >= 1, "beast_skill_preset_error_invalid_slot");
    const Value skill = call.row("BeastSkill", "id", call.integer("skill_id"));
    const std::string presetKey = std::to_string(beastId) + "." + std::to_string(slot);
    const std::string key = presetKey + "." + std::to_string(skill["id"].integer());
    const int levels = requestedLevels(call);
    const int current = call.player.record("preset_beast_skill", key)["level"].integer();
    const std::string suffix = strings::lower(skill["type"].text());
    const std::string assignedName = "assigned_points_" + suffix;
    const Key assigned(assignedName);
    // The preset has its own sum per tree, and the beast's spent points play no part in this
    // handler.
    const double spent = call.player.record("beast_skill_preset", Key(presetKey))[assigned].number();
    double change = 0;
    if (up) {
        require(current + levels <= maxLevel(skill), "beast_skill_error_max_level");
        // Against the preset's own levels, as the preset's page shows them.
        requireBeastLevelReqs(call, unit, skill, current, current + levels, [&](int skillId) {
            return call.player.record("preset_beast_skill", presetKey + "." + std::to_string(skillId))["level"]
                .integer();
        });
        change = costBetween(skill, current, current + levels, 0);
        require(unit[Key("total_skill_points_" + suffix)].number() - spent >= change,
                "beast_skill_error_not_enough_points");
    } else {
        // Lowering to exactly 0 is allowed; the record then stays in the preset with level 0.
        require(current - levels >= 0, "beast_skill_error_below_zero");
        change = -costBetween(skill, current - levels, current, 0);
    }
    const int next = up ? current + levels : current - levels;
    // `change` is positive on the way up and negative on the way down, so spent points of 6 become
    // 8 for a cost of 2 and 4 for a refund of 2.
    call.player.set("beast_skill_preset", Key(presetKey), {{assigned, std::max(0.0, spent + change)}});
    call.player.set("preset_beast_skill", key, {{"level", next}});
    return Value::map();
}

/// Puts a beast skill preset's levels onto the beast, with the points they take.
Value equipBeastSkillPreset(Call& call) {
    const int beastId = call.integer("beast_id");
    Value unitKey;
    // Called for the key that it fills in and for its refusal when the beast is missing; the unit
    // itself is not needed.
    beastUnitOf(call, beastId, unitKey);
    const int slot = call.integer("skill_preset_slot_id");
    // Ends in a dot so that slot 1 does not also pick up slots 10 and above.
    const std::string prefix = std::to_string(beastId) + "." + std::to_string(slot) + ".";
    std::vector<std::pair<int, int>> levels;
    for (const auto& [key, skill] : call.player.records("preset_beast_skill").fields()) {
        if (std::string_view(key).starts_with(prefix))
            levels.emplace_back(Value(key.substr(prefix.size())).integer(), skill["level"].integer());
    }
    // Without this, an empty preset would clear the beast's skills in the loop that follows.
    require(!levels.empty(), "beast_skill_preset_error_empty");
    // Skills outside the preset end at 0, so this has to come before the preset's levels are
    // stored.
    for (const auto& [key, skill] : call.player.records("boundbeastskill").fields()) {
        if (skill["beast_id"].integer() == beastId)
            call.player.set("boundbeastskill", Key(key), {{"level", 0}});
    }
    Value used = Value::map();
    for (const auto& [skillId, level] : levels) {
        const Value skill = call.findRow("BeastSkill", "id", Value(skillId));
        if (!skill)
            continue;
        const std::string usedName = "used_skill_points_" + strings::lower(skill["type"].text());
        const Key usedField(usedName);
        // Collected per tree from level 0, then written over the old spent points after the loop.
        used.set(usedField, used[usedField].number() + costBetween(skill, 0, level, 0));
        call.player.set("boundbeastskill", std::to_string(beastId) + "." + std::to_string(skillId),
                        {{"beast_id", beastId}, {"skill_id", skillId}, {"type", skill["type"]}, {"level", level}});
    }
    call.player.set("beast_unit", Key(unitKey.text()), used);
    return Value::map();
}

// ---- The player ----

std::string playerSuffix(const Value& category) {
    return strings::lower(category["type"].text());
}

/// Brings the empire's total of each player tree up to what the player's level earns.
void settlePlayerPoints(Call& call) {
    // Without the category sheet there are no trees to settle, and the empire stays as it is.
    const Value categories = call.content.sheet("PlayerSkillCategory");
    if (!categories.isPresent())
        return;
    Value fields = Value::map();
    for (const Value& category : categories.items()) {
        const Value progression = call.findRow("PlayerSkillProgression", "uid", category["player_skill_progression"]);
        if (!progression)
            continue;
        // The stronghold's level is what earns points, capped at the last row: level 30 with 25
        // rows reads row 25.
        const int level = std::min(strongholdLevel(call, call.player), static_cast<int>(progression["levels"].size()));
        // The row holds the sum earned up to that level, and it is set and not added, so settling
        // again at the same level changes nothing. Below level 1 the total is 0.
        fields.set(Key("total_skill_points_" + playerSuffix(category)),
                   level >= 1 ? levelRow(progression, level)["points"].number() : 0);
    }
    call.player.set("empire", "1", fields);
}

Value learnPlayerSkill(Call& call) {
    // Comes first because the total is compared further down, and the stronghold may have grown
    // since points were last settled.
    settlePlayerPoints(call);
    const Value skill = call.row("PlayerSkill", "id", call.integer("skill_id"));
    const Value category = call.row("PlayerSkillCategory", "type", skill["type"]);
    const std::string key = std::to_string(skill["id"].integer());
    const int levels = requestedLevels(call);
    const int current = call.player.record("boundplayerskill", key)["level"].integer();
    require(current + levels <= maxLevel(skill), "player_skill_error_max_level");
    for (int level = current + 1; level <= current + levels; ++level) {
        const Value row = levelRow(skill, level);
        // A row without a required level is open from stronghold level 1.
        require(strongholdLevel(call, call.player) >= row["req_level"].integer(1), "player_skill_error_level_too_low");
        for (const auto& [uid, needed] : row["requirements"].fields()) {
            const Value required = call.findRow("PlayerSkill", "uid", Value(uid));
            // As with heroes and beasts, unknown uids and the skill's own uid are passed over.
            if (!required || required["id"] == skill["id"])
                continue;
            require(call.player.record("boundplayerskill", Key(std::to_string(required["id"].integer())))["level"]
                            .integer() >= needed.integer(),
                    "player_skill_error_requirements_not_met");
        }
    }
    // Read after settling, so that it carries the fresh totals.
    const Value empire = call.player.record("empire", "1");
    const std::string suffix = playerSuffix(category);
    const std::string usedName = "used_skill_points_" + suffix;
    const Key usedField(usedName);
    const double cost = costBetween(skill, current, current + levels, 0);
    require(empire[Key("total_skill_points_" + suffix)].number() - empire[usedField].number() >= cost,
            "player_skill_error_not_enough_points");
    call.player.set("empire", "1", {{usedField, empire[usedField].number() + cost}});
    // Stores the category's numeric id as the type, which is how the reset finds the skills of its
    // tree.
    call.player.set("boundplayerskill", key, {{"level", current + levels}, {"type", category["type_id"]}});
    return Value::map();
}

Value resetPlayerSkills(Call& call) {
    const Value category = call.row("PlayerSkillCategory", "id", call.integer("category_id"));
    const Value item = requestedItem(call);
    // Each category accepts only the item that it names, and this is tested before anything is
    // paid.
    require(item["uid"] == category["reset_item"], "item_use_wrong_item");
    if (call.flag("buy"))
        payForItems(call, item, 1);
    else
        takeItems(call, item["uid"].text(), 1);
    for (const auto& [key, skill] : call.player.records("boundplayerskill").fields()) {
        // Skills already at 0 need no write.
        if (skill["type"] == category["type_id"] && skill["level"].integer() > 0)
            call.player.set("boundplayerskill", Key(key), {{"level", 0}});
    }
    // With every skill of the tree at 0, its spent points go to 0 as a whole, which frees the full
    // total again.
    call.player.set("empire", "1", {{Key("used_skill_points_" + playerSuffix(category)), 0}});
    settlePlayerPoints(call);
    return {{"item_id", item["id"]}, {"category_id", category["id"]}};
}

/// The hero's skill tree offers its reset, which the tree's tome pays for.
void offerHeroTreeReset(Call& call) {
    constexpr const char* kResetButtonFeature = "HeroSkillResetButtonFeature";
    // Bots are left out, and a player who already has the feature keeps the first value. The
    // stored time also serves as the truthy mark that this test looks for.
    if (!call.player.isBot() && !call.player.record("GameFeatureCohort", "Global")[kResetButtonFeature].truthy())
        call.player.set("GameFeatureCohort", "Global", {{kResetButtonFeature, call.now}});
}

} // namespace

// Returns whether anything was learned. On false the hero is untouched, so a gear preset without
// skills leaves the learned ones in place. The slot is the gear slot, without the offset of the
// skill presets.
bool learnGearPresetSkills(Call& call, int heroId, int presetSlot) {
    std::vector<std::pair<int, int>> levels = presetLevels(call, heroId, presetSlot);
    // Lowered skills stay stored at 0, so they are dropped first; otherwise a preset of nothing
    // but zeros would count as filled and clear the hero.
    std::erase_if(levels, [](const auto& level) { return level.second <= 0; });
    if (levels.empty())
        return false;
    learnLevels(call, heroId, levels);
    return true;
}

// Without a type the whole preset is emptied; with one, only that tree. The hero's learned skills
// are not touched.
void clearGearPresetSkills(Call& call, int heroId, int presetSlot, std::optional<int> typeId) {
    const std::string presetKey = heroSkillKey(heroId, presetSlot);
    Value points = Value::map();
    // The levels were gathered into a list of their own, so removing records inside the loop does
    // not disturb it.
    for (const auto& [skillId, level] : presetLevels(call, heroId, presetSlot)) {
        const Value skill = call.findRow("HeroSkill", "id", Value(skillId));
        // When one tree is asked for, an entry whose skill the sheet does not know is kept, since
        // its tree cannot be told. A full clear removes it.
        if (typeId && (!skill || heroTreeOf(call, skill).typeId != *typeId))
            continue;
        call.player.remove("preset_hero_skill", presetSkillKey(heroId, presetSlot, skillId));
        if (skill)
            points.set(Key("assigned_points_" + strings::lower(skill["type"].text())), 0);
    }
    // Clears the tree's points through its category as well, so they go to 0 even if no skill of
    // that tree was stored.
    if (typeId) {
        if (const Value category = call.findRow("HeroSkillCategory", "type_id", Value(*typeId)))
            points.set(Key("assigned_points_" + strings::lower(category["type"].text())), 0);
    } else {
        // A full clear takes the field names from the preset's record itself, which also catches
        // points of trees without any stored skill.
        for (const auto& [field, value] : call.player.record("hero_preset", presetKey).fields()) {
            if (std::string_view(field).starts_with("assigned_points_"))
                points.set(Key(field), 0);
        }
    }
    // Skipped when there is nothing to clear, so no preset record is written for a slot that held
    // no points.
    if (!points.empty())
        call.player.set("hero_preset", presetKey, points);
}

// The entry point that ties the handlers above to their action names.
void addSkillRules(Rules& rules) {
    // A new player gets totals at once, and each login settles them again, so a level gained in
    // between is caught up.
    rules.onNewPlayer.push_back(settlePlayerPoints);
    rules.onLogin.push_back([](Call& call, Value&) {
        settlePlayerPoints(call);
        offerHeroTreeReset(call);
    });
    rules.actions["hero/learn_skill"] = learnHeroSkill;
    rules.actions["hero/downgrade_skill"] = downgradeHeroSkill;
    rules.actions["beast/learn_skill"] = learnBeastSkill;
    rules.actions["beast/downgrade_skill"] = downgradeBeastSkill;
    rules.actions["beast/learn_skillpreset_skill"] = [](Call& call) { return changeBeastPresetSkill(call, true); };
    rules.actions["beast/downgrade_skillpreset_skill"] = [](Call& call) { return changeBeastPresetSkill(call, false); };
    // The first flag picks a skill preset over a gear preset, the second raises instead of lowers;
    // the four preset actions differ in nothing else.
    rules.actions["hero/preset_skills"] = [](Call& call) { return changeHeroPresetSkill(call, false, true); };
    rules.actions["hero/downgrade_preset_hero_skill"] = [](Call& call) {
        return changeHeroPresetSkill(call, false, false);
    };
    rules.actions["hero/assign_skill_preset_skill"] = [](Call& call) {
        return changeHeroPresetSkill(call, true, true);
    };
    rules.actions["hero/downgrade_skill_preset_hero_skill"] = [](Call& call) {
        return changeHeroPresetSkill(call, true, false);
    };
    rules.actions["hero/equip_hero_skill_preset_to_hero"] = [](Call& call) {
        return equipHeroSkillPreset(call, false);
    };
    rules.actions["hero/equip_hero_skill_preset_to_preset"] = [](Call& call) {
        return equipHeroSkillPreset(call, true);
    };
    rules.actions["hero/reset_skill_tree"] = resetHeroSkillTree;
    rules.actions["beast/equip_skill_preset_to_beast"] = equipBeastSkillPreset;
    rules.actions["player_skill/learn_skill"] = learnPlayerSkill;
    rules.actions["inventory/use_reset_player_skills_item"] = resetPlayerSkills;
}

} // namespace veldrane::sandbox
