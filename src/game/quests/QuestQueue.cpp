/*
 * Walks an ordered list of quests and hands out functions that open the city page for the first
 * unmet building requirement. Completeness and the offered step come from the same search: a quest
 * without a completed record is done exactly when no requirement yields an opener. The cursor only
 * moves forward, so quests behind it are not tested again. The build search starts from that
 * cursor but leaves it where it is.
 */
#include "game/quests/QuestQueue.h"

#include "base/Log.h"
#include "framework/data/SheetConstants.h"
#include "game/app/Globals.h"
#include "game/buildings/model/Building.h"
#include "game/buildings/model/BuildingSlot.h"
#include "game/buildings/screens/BuildingRouting.h"
#include "game/buildings/screens/CityBuildingViewModel.h"
#include "game/city/City.h"
#include "game/cityscene/CitySceneContext.h"
#include "game/cityscene/map/MapScene.h"
#include "game/quests/model/EmpireQuest.h"
#include "game/quests/model/Quest.h"

namespace veldrane {
namespace {

constexpr std::string_view kCountPrefix = "count_";

bool usesBuildCategory() {
    return SheetConstants::GetNumber("CITY", "USE_BUILD_CATEGORY", 0) > 0;
}

QuestQueue::StepOpener openerOfRequirement(const std::string& uid, double value) {
    const Ref<City> city = City::current();
    if (!city)
        return {};
    // With "count_farm" and a value of 3, two finished farms give the build opener and three give
    // an empty one.
    if (uid.starts_with(kCountPrefix)) {
        const std::string building = uid.substr(kCountPrefix.size());
        return city->finishedCountForBuilding(building) < value ? QuestQueue::GetBuildFunction(building)
                                                                : QuestQueue::StepOpener();
    }
    const HighestBuilding highest = city->getHighestLevelBuildingWithUID(uid);
    Ref<SyncedBuilding> standing = highest.building;
    // A building that repairs into the uid is handled like a standing one, so the player is led to
    // its upgrade page. Only when neither exists is an unlock tried, and a new build comes last.
    if (!standing)
        standing = city->getBuildingThatRepairsIntoUID(uid);
    if (standing)
        return QuestQueue::GetUpgradeFunction(standing, static_cast<int>(value));
    if (const Ref<SyncedBuilding> unlocks = city->getBuildingThatBecomesUID(uid))
        return QuestQueue::GetUnlockFunction(unlocks);
    return QuestQueue::GetBuildFunction(uid);
}

} // namespace

// The list has to be in place before the update, which already searches it for the first open
// quest.
QuestQueue::QuestQueue(std::vector<PackedQuest> quests) : static_quests(std::move(quests)) {
    updateEmpireQuests();
}

// A completed record wins even if the city no longer meets the requirements. Without one, a
// requirement for which no page can be offered counts as met and does not hold the queue back.
bool QuestQueue::isQuestComplete(const PackedQuest& quest) const {
    if (const auto record = empire_quests.find(quest.quest_id);
        record != empire_quests.end() && record->second->status() == g_kCompleted)
        return true;
    return !openerOf(quest);
}

QuestQueue::StepOpener QuestQueue::openerOf(const PackedQuest& quest) const {
    for (const auto& [uid, value] : quest.requirements) {
        if (StepOpener opener = openerOfRequirement(uid, value))
            return opener;
    }
    return {};
}

void QuestQueue::updateEmpireQuests() {
    empire_quests.clear();
    for (const Ref<EmpireQuest>& record : EmpireQuest::GetAll()) {
        if (Quest::Get(record->quest_id()))
            empire_quests[record->quest_id()] = record;
    }
    findNextUncompletedQuest();
}

// Index 0 is treated as 1. With three quests and an index of 4 the loop does not run and the
// result is null with position 4. The returned pointer refers into this queue's own list.
QuestQueue::Found QuestQueue::findNextUncompletedQuestByIndex(std::size_t index) const {
    for (std::size_t position = std::max<std::size_t>(index, 1); position <= static_quests.size(); ++position) {
        if (!isQuestComplete(static_quests[position - 1]))
            return {&static_quests[position - 1], position};
    }
    return {nullptr, static_quests.size() + 1};
}

void QuestQueue::findNextUncompletedQuest() {
    const Found found = findNextUncompletedQuestByIndex(current_quest_index);
    current_quest_index = found.index;
    if (!found.quest)
        quests_completed = true;
}

QuestQueue::StepOpener QuestQueue::getNextQuestDocFunction() {
    findNextUncompletedQuest();
    if (quests_completed || current_quest_index > static_quests.size())
        return {};
    return openerOf(static_quests[current_quest_index - 1]);
}

// One matching requirement is enough to skip the whole quest. With the build category setting on,
// that includes a building that has no category and does not stand in the city yet.
bool QuestQueue::skipsInBuildSearch(const PackedQuest& quest) const {
    const Ref<City> city = City::current();
    if (!city)
        return false;
    const bool buildCategory = usesBuildCategory();
    for (const auto& [uid, value] : quest.requirements) {
        if (city->isBuildingConstructing(uid))
            return true;
        const Building* building = Building::GetByUID(uid);
        if (buildCategory && building && building->category().empty() && city->countForBuilding(uid) == 0)
            return true;
    }
    return false;
}

QuestQueue::StepOpener QuestQueue::getNextBuildQuestDocFunction() const {
    int budget = quest_forward_seek_count + (usesBuildCategory() ? kBuildCategorySeekBonus : 0);
    std::size_t start = current_quest_index;
    while (true) {
        const Found found = findNextUncompletedQuestByIndex(start);
        // The budget counts unfinished quests looked at, 20 or 30 with the category setting;
        // finished ones passed over inside the search cost nothing.
        --budget;
        if (!found.quest)
            return {};
        if (!skipsInBuildSearch(*found.quest))
            return openerOf(*found.quest);
        if (budget <= 0)
            return {};
        start = found.index + 1;
    }
}

QuestQueue::StepOpener QuestQueue::GetBuildFunction(std::string_view building_uid) {
    const Building* building = Building::GetByUID(building_uid);
    if (!building) {
        log::error("Couldn't load data for building uid %s", building_uid);
        return {};
    }
    const Ref<MapScene> scene = CitySceneContext::current();
    // The slot is picked when the opener is made, not when it is called. Without a free slot the
    // opener leads to the first slot that can be unlocked instead.
    if (const std::optional<int> slot =
            scene ? scene->getavailableSlotBySlotLocation(building->location()) : std::nullopt)
        return [uid = building->uid(), slot = *slot] {
            BuildingUtils::showBuildNewBuilding({{"uid", uid}, {"slot_id", slot}});
        };
    if (const std::optional<int> slot = BuildingSlot::GetFirstUnlockableSlot(building->location()))
        return [slot = *slot] { BuildingSlot::ShowDocument(slot); };
    log::warning("No unlockable slot exists for building %s", building_uid);
    return {};
}

QuestQueue::StepOpener QuestQueue::GetUnlockFunction(const Ref<SyncedBuilding>& building) {
    const Ref<CityBuildingViewModel> model = CityBuildingViewModel::Get(building, false, true);
    if (!model)
        return {};
    return [model] { BuildingUtils::showUnlockBuilding(model->toValue()); };
}

QuestQueue::StepOpener QuestQueue::GetUpgradeFunction(const Ref<SyncedBuilding>& building, int level) {
    const Ref<CityBuildingViewModel> model = CityBuildingViewModel::Get(building, false, true);
    // At level 4 of at most 10, a target of 5 gives an opener, while 4 (already reached) and 11
    // (out of reach) give none.
    if (!model || model->level >= level || level > model->max_level)
        return {};
    // The function holds the model, so it can be called after this scope ends, and reads its
    // values only on opening.
    return [model] { BuildingUtils::showUpgradeBuilding(model->toValue()); };
}

} // namespace veldrane
