#include "game/skills/Skills.h"

#include "game/city/Empire.h"
#include "game/military/heroes/beasts/SyncedBeastUnit.h"
#include "game/skills/BoundSkills.h"
#include "game/skills/LearnSkillCaches.h"
#include "game/skills/PlayerSkillCategory.h"

#include <set>

namespace veldrane {

bool BeastSkill::checkLevelReqs(int beastId, int level) const {
    const Fields row = levelData(level);
    if (!row.exists())
        return false;
    const Ref<SyncedBeastUnit> unit = SyncedBeastUnit::GetByBeastId(beastId);
    const int beastLevel = unit ? unit->getLevel() : 1;
    if (beastLevel < getRequirementLevel(level))
        return false;
    const std::map<int, Ref<BoundBeastSkill>> learned =
        unit ? unit->getSkills() : std::map<int, Ref<BoundBeastSkill>>();
    for (const auto& [uid, needed] : getRequirements(level)) {
        const BeastSkill* required = BeastSkill::Get(std::string_view(uid));
        if (!required || required == this)
            continue;
        const auto found = learned.find(required->id());
        if (found == learned.end() || found->second->level() < needed)
            return false;
    }
    return true;
}

BeastSkill::Reach BeastSkill::checkReqForMultipleLevels(int beastId, int skillLevel, double maxPoints) const {
    Reach reach{skillLevel, 0};
    for (int candidate = skillLevel + 1; candidate <= getMaxLevel() && checkLevelReqs(beastId, candidate);
         ++candidate) {
        const double cost = getPointCost(candidate);
        // A level that the points do not cover is not taken, and neither is its cost.
        if (reach.points + cost > maxPoints)
            break;
        reach.points += cost;
        reach.level = candidate;
    }
    return reach;
}

const PlayerSkillCategory* PlayerSkill::getSkillCategory() const {
    return PlayerSkillCategory::GetBySkillType(type());
}

const PlayerSkillProgression* PlayerSkill::getProgression() const {
    const PlayerSkillCategory* category = getSkillCategory();
    return category ? category->getSkillProgression() : nullptr;
}

double PlayerSkillProgression::GetTotalPoints(std::optional<int> level, std::string_view uid) {
    const PlayerSkillProgression* progression = uid.empty() ? nullptr : Get(uid);
    if (!progression) {
        const std::vector<const PlayerSkillProgression*> all = GetAll();
        if (all.empty())
            return 0;
        progression = all.front();
    }
    const int clamped = std::min(level.value_or(GetPlayerLevel()), progression->levelCount());
    return clamped < 1 ? 0 : progression->levelData(clamped).number("points"_k);
}

int PlayerSkillProgression::GetPlayerLevel() {
    return Empire::getLevel();
}

double PlayerSkillProgression::GetAvailablePoints() {
    std::set<int> counted;
    double available = 0;
    for (const PlayerSkillCategory* category : PlayerSkillCategory::GetAll()) {
        const PlayerSkillProgression* progression = category->getSkillProgression();
        if (progression && counted.insert(progression->id()).second)
            available += progression->getAvailablePoints(category->type_id());
    }
    return available;
}

double PlayerSkillProgression::getTotalPoints(int typeId) const {
    const Ref<Empire> empire = Empire::current();
    return empire ? empire->getTotalSkillPoints(typeId) : 0;
}

double PlayerSkillProgression::getUsedPoints(int typeId) const {
    const Ref<Empire> empire = Empire::current();
    const double used = empire ? empire->getUsedSkillPoints(typeId) : 0;
    return used + LearnPlayerSkillCache::GetInstance().cachedSkillPointsByType(std::to_string(typeId));
}

} // namespace veldrane
