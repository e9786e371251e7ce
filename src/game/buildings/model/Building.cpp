/*
 * Answers questions about kinds of building from the static sheet: lookups by uid, id, slot or
 * category, what a kind unlocks, and whether an obstacle can be cleared. The lookups scan or
 * filter the list of all kinds, and an unknown one mostly yields an empty result instead of an
 * error. Checks against the player's state are passed on to `Requirements`.
 */
#include "game/buildings/model/Building.h"

#include "framework/data/GameFeatureProvince.h"
#include "game/buildings/model/BuildingLevelChecks.h"
#include "game/buildings/model/BuildingSlot.h"
#include "game/rules/requirements/Requirements.h"

namespace veldrane {

std::vector<const Building*> Building::GetAllForSlot(int slotId) {
    const BuildingSlot* slot = BuildingSlot::Get(slotId);
    if (!slot)
        return {};
    std::vector<const Building*> kinds = GetAll();
    // Trims a local vector of pointers; the records themselves stay where they are.
    std::erase_if(kinds, [location = slot->location()](const Building* kind) { return kind->location() != location; });
    return kinds;
}

std::vector<const Building*> Building::GetByCategory(std::string_view category_uid) {
    std::vector<const Building*> kinds = GetAll();
    std::erase_if(kinds, [&](const Building* kind) { return kind->category() != category_uid; });
    return kinds;
}

std::optional<std::string> Building::GetLocalizedName(std::string_view uid) {
    const Building* kind = GetByUID(uid);
    return kind ? std::optional(kind->localizedName()) : std::nullopt;
}

std::optional<std::string> Building::getNameFromId(int building_id) {
    const Building* kind = Get(building_id);
    return kind ? std::optional(kind->getName()) : std::nullopt;
}

bool Building::IsImmovable(std::string_view uid) {
    const Building* kind = GetByUID(uid);
    return !kind || kind->immovable();
}

bool Building::IsOcclusionActive() {
    return GameFeatureProvince::isActive("BuildingOcclusionFeature");
}

int Building::GetMaxLevel(std::string_view key) {
    const Building* kind = Get(key);
    return kind ? kind->getMaxLevel() : 0;
}

std::vector<BuildingLevel> Building::GetAllLevels(std::string_view key) {
    std::vector<BuildingLevel> levels;
    // An unknown key ends the loop before its first pass. Level 1 lands at index 0, so a level's
    // index is one less than its number.
    const Building* kind = Get(key);
    for (int level = 1; kind && level <= kind->getMaxLevel(); ++level)
        levels.push_back(kind->getLevel(level));
    return levels;
}

BuildingLevel Building::GetLevel(std::string_view key, int level) {
    const Building* kind = Get(key);
    return kind ? kind->getLevel(level) : BuildingLevel();
}

BuildingLevel Building::getLevelData(std::string_view uid, int level) {
    // Looks up by uid alone, where `GetLevel` also takes an id as text.
    const Building* kind = GetByUID(uid);
    return kind ? kind->getLevel(level) : BuildingLevel();
}

std::map<int, std::vector<std::string>> Building::GetUnlockedBuildings(std::string_view b_uid) {
    std::map<int, std::vector<std::string>> names;
    for (const auto& [level, kinds] : GetUnlockedBuildingObjects(b_uid)) {
        for (const Building* kind : kinds)
            names[level].push_back(kind->getName());
    }
    return names;
}

std::map<int, std::vector<const Building*>> Building::GetUnlockedBuildingObjects(std::string_view b_uid) {
    std::map<int, std::vector<const Building*>> unlocked;
    for (const Building* kind : GetAll()) {
        // Only the requirements of level 1 count, as they decide when a kind can first be built. A
        // kind whose first level needs `b_uid` at 5 is listed under 5; one that needs it only from
        // its second level on is left out.
        if (const std::optional<int> level = kind->getLevelProperty(1, "requirements"_k)[b_uid].optionalInteger())
            unlocked[*level].push_back(kind);
    }
    return unlocked;
}

BuildingLevel Building::GetLowestBuildingReqForBonus(std::string_view bonus) {
    // The first kind with a match wins, even if a later one grants the bonus at a lower level:
    // with 7 in the first and 3 in the second, the result is level 7.
    for (const Building* kind : GetAll()) {
        if (const BuildingLevel level = kind->GetLowestBuildingReq(bonus)) {
            // A sheet need not repeat the uid in each level.
            Value entry = level.values().table()->copy();
            // Set on the copy, so the level in the sheet keeps its own fields.
            entry.set("uid"_k, kind->uid());
            return BuildingLevel(Fields(entry));
        }
    }
    return {};
}

bool Building::validateObjectType(const std::set<std::string_view>& valid_types, bool empty_is_ok) const {
    const std::string type = city_object_type();
    // For an ordinary building `empty_is_ok` alone decides, whatever the set holds.
    return type.empty() ? empty_is_ok : valid_types.contains(type);
}

bool Building::shouldShowObstacleClearIcon(int level) const {
    return isObstacle() && levelData(level).flag("show_clear_icon"_k);
}

bool Building::hasObstacleClearRequirements(int level) const {
    // Stops at the first failure: costs are not looked at while the requirements fail, and neither
    // is for a kind that is no obstacle.
    return isObstacle() && checkClearRequirements(level).passed() && checkClearCosts(level).passed();
}

RequirementResult Building::checkClearRequirements(int level) const {
    return Requirements::checkRequirements(levelData(level).counts("clear_requirements"_k));
}

RequirementResult Building::checkClearCosts(int level) const {
    return Requirements::checkResourceCosts(levelData(level).counts("clear_costs"_k));
}

int Building::getMaxVisibleLevel(int current_level) const {
    // With the feature off, `current_level` has no influence and every level is visible.
    return IsOcclusionActive() ? BuildingBase::getMaxVisibleLevel(current_level) : getMaxLevel();
}

RequirementResult Building::checkRequirements(const SourceContext& source, int level) const {
    return Requirements::checkBuildingRequirements(source, uid(), level);
}

} // namespace veldrane
