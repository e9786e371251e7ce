#include "sandbox/rules/AllRules.h"

#include <functional>
#include <string>

namespace veldrane::sandbox {

namespace {

/// A chain of requirements deeper than this is taken for a loop in the sheet.
constexpr int kMaxDepth = 16;

/// One tree of skills as the call sees it: where its definitions are, what is learned, and how a level is learned.
struct SkillTree {
    const char* sheet;
    std::function<int(int skillId)> levelOf;
    std::function<void(int skillId, int levels)> learn;
    const char* loopRefusal;
};

Value levelRow(const Value& skill, int level) {
    return level >= 1 ? skill["levels"].at(static_cast<std::size_t>(level - 1)) : Value();
}

/// Learns, first of all, the other skills that the levels above `from` up to `to` of `skill` ask for, and what those
/// ask for in turn. Each learn goes through the tree's own rule, which checks the level and the points.
void learnRequirements(Call& call, const SkillTree& tree, const Value& skill, int from, int to, int depth) {
    require(depth < kMaxDepth, tree.loopRefusal);
    for (int level = from + 1; level <= to; ++level) {
        for (const auto& [uid, needed] : levelRow(skill, level)["requirements"].fields()) {
            const Value required = call.findRow(tree.sheet, "uid", Value(uid));
            if (!required || required["id"] == skill["id"])
                continue;
            const int requiredId = required["id"].integer();
            const int have = tree.levelOf(requiredId);
            if (have >= needed.integer())
                continue;
            learnRequirements(call, tree, required, have, needed.integer(), depth + 1);
            tree.learn(requiredId, needed.integer() - have);
        }
    }
}

/// The levels whose requirements are asked for: the next one, or every level up to the top with `max_level`.
Value unlockFor(Call& call, const SkillTree& tree, const char* maxRefusal) {
    const Value skill = call.row(tree.sheet, "id", call.integer("skill_id"));
    const int current = tree.levelOf(skill["id"].integer());
    const int top = static_cast<int>(skill["levels"].size());
    require(current < top, maxRefusal);
    const int target = call.integer("max_level", 0) == 1 ? top : current + 1;
    learnRequirements(call, tree, skill, current, target, 0);
    return Value::map();
}

int activeHeroId(const Call& call) {
    for (const auto& [key, hero] : call.player.records("hero").fields()) {
        if (hero["is_active"].integer() == 1)
            return Value(key).integer();
    }
    return 0;
}

std::string dotted(std::initializer_list<int> parts) {
    std::string key;
    for (const int part : parts)
        key += (key.empty() ? "" : ".") + std::to_string(part);
    return key;
}

Value unlockHeroSkill(Call& call) {
    const int heroId = activeHeroId(call);
    require(heroId != 0, "herocontroller_hero_not_found");
    const SkillTree tree{
        .sheet = "HeroSkill",
        .levelOf =
            [&](int skillId) {
                return call.player.record("boundheroskill", dotted({heroId, skillId}))["level"].integer();
            },
        .learn =
            [&](int skillId, int levels) {
                call.perform("hero/learn_skill", {{"hero_id", heroId}, {"skill_id", skillId}, {"levels", levels}});
            },
        .loopRefusal = "hero_skill_error_requirements_not_met"};
    return unlockFor(call, tree, "hero_skill_error_max_level");
}

/// A gear preset keeps its skills under its own slot, a skill preset under its slot past the offset; each is learned
/// through the rule of its own kind of preset.
Value unlockHeroPresetSkill(Call& call, bool skillPreset) {
    constexpr int kSkillPresetOffset = 1000000;
    const int heroId = activeHeroId(call);
    require(heroId != 0, "herocontroller_hero_not_found");
    const int slot = call.integer("preset_slot_id");
    require(slot >= 1, "hero_preset_error_invalid_slot");
    const int storedSlot = skillPreset ? slot + kSkillPresetOffset : slot;
    const std::string action = skillPreset ? "hero/assign_skill_preset_skill" : "hero/preset_skills";
    const SkillTree tree{
        .sheet = "HeroSkill",
        .levelOf =
            [&](int skillId) {
                return call.player.record("preset_hero_skill", dotted({heroId, storedSlot, skillId}))["level"]
                    .integer();
            },
        .learn =
            [&](int skillId, int levels) {
                call.perform(action, {{"preset_slot_id", slot}, {"skill_id", skillId}, {"levels", levels}});
            },
        .loopRefusal = "hero_skill_error_requirements_not_met"};
    return unlockFor(call, tree, "hero_skill_error_max_level");
}

Value unlockBeastSkill(Call& call) {
    const int beastId = call.integer("beast_id");
    const SkillTree tree{
        .sheet = "BeastSkill",
        .levelOf =
            [&](int skillId) {
                return call.player.record("boundbeastskill", dotted({beastId, skillId}))["level"].integer();
            },
        .learn =
            [&](int skillId, int levels) {
                call.perform("beast/learn_skill", {{"beast_id", beastId}, {"skill_id", skillId}, {"levels", levels}});
            },
        .loopRefusal = "beast_skill_error_requirements_not_met"};
    return unlockFor(call, tree, "beast_skill_error_max_level");
}

} // namespace

void addSkillRequirementRules(Rules& rules) {
    rules.actions["hero/unlock_skill_requirements_for_skill"] = unlockHeroSkill;
    rules.actions["hero/unlock_skill_requirements_for_presetskill"] = [](Call& call) {
        return unlockHeroPresetSkill(call, false);
    };
    rules.actions["hero/unlock_skill_requirements_for_skillpresetskill"] = [](Call& call) {
        return unlockHeroPresetSkill(call, true);
    };
    rules.actions["beast/unlock_skill_requirements_for_skill"] = unlockBeastSkill;
}

} // namespace veldrane::sandbox
