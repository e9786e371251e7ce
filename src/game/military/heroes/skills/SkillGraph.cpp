/*
 * Holds the skills of one hero with their levels and answers which level can be learned next. The
 * graph is built from the skill definitions and then filled from a preset or from the learned
 * skills; _update later applies single synced records. Checks for a next level go through
 * checkReq, which reports to the given callback or else to the listeners, while the two point
 * calculations use checkLevelReqs directly and notify nobody. The levels in _nodes are the shared
 * state that all checks compare against.
 */
#include "game/military/heroes/skills/SkillGraph.h"

#include "framework/core/tasks/TaskScheduler.h"
#include "framework/data/SyncedData.h"
#include "game/military/heroes/Hero.h"
#include "game/skills/BoundSkills.h"
#include "game/skills/HeroSkillPreset.h"
#include "game/skills/PresetHeroSkill.h"

#include <algorithm>

namespace veldrane {

SkillGraph::SkillGraph(int heroId, std::optional<int> gearPresetSlot, std::optional<int> skillPresetSlot)
    : _heroId(heroId), _storedSlot(skillPresetSlot ? std::optional(HeroSkillPreset::getPresetSlotId(*skillPresetSlot))
                                                   : gearPresetSlot) {
    _buildSkillGraph();
}

void SkillGraph::_buildSkillGraph() {
    _nodes.clear();
    _idsByUid.clear();
    for (const HeroSkill* skill : HeroSkill::GetAll()) {
        _nodes[skill->id()] =
            SkillNode{.id = skill->id(), .uid = skill->uid(), .heroSkill = skill, .maxLevel = skill->getMaxLevel()};
        _idsByUid.emplace(skill->uid(), skill->id());
    }
    // This needs a second pass, since a requirement can name any skill and all uids must be known
    // first. If a skill requires another at level 5, then 5 is added to the levels of that other
    // skill.
    for (auto& [id, node] : _nodes) {
        for (int level = 1; level <= node.maxLevel; ++level) {
            for (const auto& [uid, required] : node.heroSkill->getRequirements(level)) {
                const auto found = _idsByUid.find(uid);
                // Unknown uids and a skill's requirement on itself are left out, as in
                // checkLevelReqs.
                if (found != _idsByUid.end() && found->second != id)
                    _nodes[found->second].levels.insert(static_cast<int>(required));
            }
        }
    }
    // A preset graph never falls back to the learned skills: what the preset does not hold stays
    // at level 0.
    if (_storedSlot) {
        if (const auto* skills = PresetHeroSkill::FindForSlot(_heroId, *_storedSlot)) {
            for (const auto& [skillId, skill] : *skills) {
                if (const auto found = _nodes.find(skillId); found != _nodes.end() && !skill->isDeleted())
                    found->second.currentLevel = skill->level();
            }
        }
        return;
    }
    for (const Ref<BoundHeroSkill>& skill : BoundHeroSkill::GetAll()) {
        if (skill->hero_id() != _heroId)
            continue;
        if (const auto found = _nodes.find(skill->skill_id()); found != _nodes.end())
            found->second.currentLevel = skill->level();
    }
}

const SkillNode* SkillGraph::node(int skillId) const {
    const auto found = _nodes.find(skillId);
    return found == _nodes.end() ? nullptr : &found->second;
}

void SkillGraph::_update(std::string_view key, const SyncedData* record) {
    // The key is hero and skill for a learned skill, or hero, slot and skill for a preset one. So
    // 12, 40 concerns skill 40 of hero 12, and 12, 3, 40 the same skill in slot 3. Only the form
    // that matches this graph's source passes, otherwise a preset change would overwrite learned
    // levels or the reverse.
    const std::vector<std::string> parts = SyncedData::_unpackKey(key);
    if (parts.size() < 2 || parts.size() > 3 || Value(parts[0]).integer() != _heroId || !Hero::Get(_heroId))
        return;
    if (parts.size() == 3 && (!_storedSlot || Value(parts[1]).integer() != *_storedSlot))
        return;
    if (parts.size() == 2 && _storedSlot)
        return;
    // The skill is the last part in both forms. A deleted record sets the level back to 0.
    setLevel(Value(parts.back()).integer(), record ? record->integer("level"_k) : 0);
}

void SkillGraph::setLevel(int skillId, int level) {
    const auto found = _nodes.find(skillId);
    if (found == _nodes.end())
        return;
    found->second.currentLevel = level;
    // Setting level 3 checks level 4, and the empty callback sends the result to the listeners.
    // Skills that require this one are not checked again here.
    checkReq(found->second, level + 1, {});
}

void SkillGraph::checkAllNextLevel(Filter filter, Callback callback) {
    // The ids are copied because the task gives up its turn between nodes and the map may be
    // rebuilt meanwhile; for the same reason each node is looked up again.
    std::vector<int> ids;
    for (const auto& [id, node] : _nodes)
        ids.push_back(id);
    // One checked node a turn. Each re-check runs to its end, also when another starts meanwhile, and all end with the
    // graph.
    std::erase_if(_rechecks, [](const ScopedTask& task) { return !task.isActive(); });
    _rechecks.emplace_back(TaskScheduler::GetInstance().spawn(
        [this, ids = std::move(ids), filter = std::move(filter), callback = std::move(callback)] {
            for (const int id : ids) {
                const auto found = _nodes.find(id);
                if (found == _nodes.end() || (filter && !filter(found->second)))
                    continue;
                // The level is read at the node's own turn, so changes made since the task started
                // count. Nodes that the filter rejects do not use up a turn.
                checkReq(found->second, found->second.currentLevel + 1, callback);
                TaskScheduler::GetInstance().yieldForFrame();
            }
        },
        "SkillGraph"));
}

bool SkillGraph::isRechecking() const {
    return std::ranges::any_of(_rechecks, [](const ScopedTask& task) { return task.isActive(); });
}

SkillCheck SkillGraph::checkNextLevel(int skillId, int level, const Callback& callback) {
    const auto found = _nodes.find(skillId);
    return found == _nodes.end() ? SkillCheck{} : checkReq(found->second, level + 1, callback);
}

SkillCheck SkillGraph::checkReq(const SkillNode& node, int level, const Callback& callback) {
    SkillCheck result;
    // Past the last level there is nothing to learn: with a maximum of 5, a check for 6 reports
    // level 5 with isMax set.
    if (level > node.maxLevel)
        result = {.skill = &node, .level = level - 1, .available = false, .isMax = true};
    else
        result = checkLevelReqs(node, level);
    // It is one or the other: listeners hear nothing of a check that has its own callback.
    if (callback)
        callback(result);
    else
        _onCheck.emit(result);
    return result;
}

SkillCheck SkillGraph::checkLevelReqs(const SkillNode& node, int level) const {
    SkillCheck result{.skill = &node, .level = level - 1};
    const Fields row = node.heroSkill->levelData(level);
    // Without data for the level the result stays unavailable and the three requirement fields
    // stay unset, which differs from a requirement that was tested and not met.
    if (!row.exists())
        return result;
    const Ref<Hero> hero = Hero::Get(_heroId);
    // If the hero is not found, it is treated as level 1.
    const int heroLevel = hero ? hero->getLevel() : 1;
    const bool heroMet = heroLevel >= row.integer("req_level"_k);
    bool ascendedMet = true;
    if (node.heroSkill->isAscendedType()) {
        const Ref<HeroAscendedLevel> ascended = HeroAscendedLevel::GetByType(_heroId, node.heroSkill->ascended_type());
        // A hero the player does not own has no ascended level: it counts as 0.
        ascendedMet = (ascended ? ascended->level() : 0) >= node.heroSkill->getAscendedReqLevel(level);
    }
    bool skillsMet = true;
    for (const auto& [uid, required] : row.counts("requirements"_k)) {
        const auto found = _idsByUid.find(uid);
        // The skill's own uid is skipped, so several levels ahead can be tested without the
        // earlier ones being learned first.
        if (found == _idsByUid.end() || found->second == node.id)
            continue;
        if (_nodes.at(found->second).currentLevel < required) {
            skillsMet = false;
            break;
        }
    }
    result.meets_hero_level_requirements = heroMet;
    result.meets_ascended_req = ascendedMet;
    result.meets_skill_requirements = skillsMet;
    result.available = heroMet && ascendedMet && skillsMet;
    return result;
}

SkillGraph::Reach SkillGraph::checkReqForMultipleLevels(int skillId, int firstLevel, double budget) const {
    const SkillNode* skill = node(skillId);
    // An unknown skill gives the same answer as an unaffordable first level: the level before it,
    // at no cost.
    if (!skill)
        return {firstLevel - 1, 0};
    double points = 0;
    int level = firstLevel;
    // Goes up one level at a time until the skill ends, a requirement fails or the budget is
    // exceeded. From level 3 with a budget of 5 and a cost of 2 each, levels 3 and 4 are taken and
    // the result is level 4 for 4 points.
    while (level <= skill->maxLevel && checkLevelReqs(*skill, level).available) {
        const double cost = skill->heroSkill->pointCost(level);
        if (points + cost > budget)
            break;
        points += cost;
        ++level;
    }
    return {level - 1, points};
}

SkillGraph::Reach SkillGraph::getAvailableAutoFillPoints(int skillId, int currentLevel, double points) const {
    const SkillNode* skill = node(skillId);
    if (points <= 0 || !skill)
        return {};
    Reach taken;
    // Considers only levels that other skills require, in ascending order as the set keeps them.
    // At level 2 with 10 points, required levels 5 and 10 and costs of 6 and 20, the result is
    // level 5 for 6 points.
    for (const int level : skill->levels) {
        // A level whose requirements fail is passed over, without ending the search.
        if (level <= currentLevel || !checkLevelReqs(*skill, level).available)
            continue;
        const double cost = skill->heroSkill->getPointCostBetween(currentLevel, level);
        if (cost > points)
            break;
        // The cost is counted from the current level each time, so it replaces the earlier one
        // instead of adding to it. If nothing fits, level and points both stay 0.
        taken = {level, cost};
    }
    return taken;
}

} // namespace veldrane
