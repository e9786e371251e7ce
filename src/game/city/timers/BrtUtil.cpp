/*
 * Decides which plot a tap on the timer bar leads to, and takes the camera there. While the build
 * queue is full the target is the shortest running job; otherwise the recommended build quests are
 * turned into a slot, either a free plot or a building to raise. Every route ends in moveAndOpen,
 * which moves the camera first and opens the plot when it has arrived. A missing scene or target
 * ends a request without any move.
 */
#include "game/city/timers/BrtUtil.h"

#include "base/Log.h"
#include "framework/data/GameFeatureProvince.h"
#include "game/buildings/model/Building.h"
#include "game/buildings/screens/BuildingRouting.h"
#include "game/buildings/screens/BuildingUiUtils.h"
#include "game/buildings/screens/CityBuildingViewModel.h"
#include "game/city/City.h"
#include "game/city/timers/BuildingCityTimer.h"
#include "game/city/timers/CityTimerManager.h"
#include "game/city/timers/FakeCityTimer.h"
#include "game/cityscene/CameraUtils.h"
#include "game/cityscene/CityScene.h"
#include "game/quests/HightLightController.h"
#include "game/quests/model/EmpireQuest.h"

#include <algorithm>

namespace veldrane::BrtUtil {

namespace {

constexpr std::string_view kBuildQuests = "quest_category_build";

// The build queue must stay first, since GotoNextBuilding takes its limit from the front entry.
// Its empty building uid means that it needs no building.
constexpr Queue kQueues[] = {
    {FakeCityTimer::BUILD, "action_build", "BuildQueueIconFeature", {}},
    {FakeCityTimer::RESEARCH, "action_research", "BuildingLab2", Building::kAcademyUid},
    {FakeCityTimer::TRAIN, "action_train", "BuildingHotel2", Building::kBarracksUid},
};

void openSlot(CityScene& scene, int slot) {
    const auto& buildings = City::current()->buildings;
    // A slot with no building, or one whose building has no view model, gets the list of what can
    // be built instead of a tap on the target.
    const auto found = buildings.find(slot);
    if (found != buildings.end() && CityBuildingViewModel::Get(found->second))
        scene.clickTarget(slot);
    else
        BuildingUtils::showBuildingList(slot);
}

void moveAndOpen(CityScene& scene, int slot, std::optional<double> maxSeconds) {
    const auto open = scene.guard([&scene, slot] { openSlot(scene, slot); });
    // The plot is opened through a timer started when the move ends, not directly inside the
    // camera's callback.
    scene.moveToTarget(slot, maxSeconds, [open] { make<ZRTimer>(open); });
}

constexpr std::string_view kCountPrefix = "count_";

/// A level of a kind is raised at that kind, or, where its next level waits for another building, at that one, as
/// the quest's own Go leads.
std::pair<std::string, double> levelToRaise(const std::string& uid, double level) {
    const Building* kind = Building::GetByUID(uid);
    const CameraUtils::BuildingToRaise target =
        kind ? CameraUtils::buildingToRaise(*kind) : CameraUtils::BuildingToRaise{};
    // The entry is kept as it is when the kind is unknown, when nothing else has to be raised
    // first, or when the other building does not stand in the city.
    if (!target.kind || target.kind == kind || !target.building)
        return {uid, level};
    // If a quest wants an academy at level 6 and that waits for a wall at level 5, the entry
    // becomes the wall with 5.
    return {std::string(target.kind->uid()), target.level};
}

/// A quest that asks for so many buildings of a kind is worked on at a free plot for one more while the city has
/// fewer; its other recommendations name a kind and the highest level that may still be raised.
std::optional<int> targetOf(const PackedQuest& quest) {
    if (quest.recommended_buildings.empty())
        return std::nullopt;
    CountMap levels;
    for (const auto& [key, number] : quest.recommended_buildings) {
        // With "count_farm" at 3 and two farms in the city, a free plot for a farm is returned at
        // once, ahead of any level entries. With three farms, or no plot free, the loop goes on to
        // the next entry.
        if (!key.starts_with(kCountPrefix)) {
            levels.insert(levelToRaise(key, number));
            continue;
        }
        const std::string_view uid = std::string_view(key).substr(kCountPrefix.size());
        const Building* kind = Building::GetByUID(uid);
        const Ref<City> city = City::current();
        if (kind && city && city->countForBuilding(uid) < number)
            if (const std::optional<int> plot = BuildingUtils::FindSlotToBuild(*kind))
                return plot;
    }
    const auto found = BuildingUiUtils::FindFirstBuilding(levels);
    return found ? std::optional(found->slot) : std::nullopt;
}

// The list must not be empty. GotoNextBuilding ensures this, as it calls here when the jobs reach
// a limit of at least 1.
int slotOfShortestJob(const CityTimerManager::TimerList& jobs) {
    const auto shortest = std::min_element(jobs.begin(), jobs.end(), [](const auto& a, const auto& b) {
        // Compares whole durations, not the time left: a job from 500 to 900 beats one from 0 to
        // 600, although it ends later.
        return a->end_time - a->start_time < b->end_time - b->start_time;
    });
    return shortest->as<BuildingCityTimer>()->building()->slot();
}

} // namespace

int Queue::get_max() const {
    return GameFeatureProvince::isActive(secondFeature) ? 2 : 1;
}

bool Queue::requirements_met() const {
    // Counts finished buildings, so one still going up for the first time does not open the queue.
    // Without a city, a queue that needs a building stays closed.
    return buildingUid.empty() || (City::current() && City::current()->finishedCountForBuilding(buildingUid) > 0);
}

std::span<const Queue> timer_map() {
    return kQueues;
}

void GotoNextBuilding() {
    if (!CityScene::GetInstance()) {
        log::warning("No valid city scene");
        return;
    }
    const auto jobs = CityTimerManager::GetTimersByType(BuildingCityTimer::kName);
    // With the second queue active the limit is 2, so a single job still leads to a
    // recommendation.
    const bool allBusy = std::ssize(jobs) >= timer_map().front().get_max();
    if (const auto slot = allBusy ? slotOfShortestJob(jobs) : GetNextRecommendedBuilding())
        GotoBuilding(slot);
    else
        log::warning("cannot find a building to go");
}

void GotoBuilding(std::optional<int> slot) {
    // A scene that sets no limit of its own gets CAMERA_MOVE_DURATION for the move.
    if (const Ref<CityScene> scene = CityScene::GetInstance(); scene && slot)
        moveAndOpen(*scene, *slot, scene->cameraMaxAnimationDuration.value_or(CAMERA_MOVE_DURATION));
}

void GotoFirstQuestBuilding() {
    const auto quest = EmpireQuest::GetFirstRecommendedQuestByCategory(kBuildQuests);
    const auto slot = quest ? targetOf(*quest) : std::nullopt;
    const Ref<CityScene> scene = CityScene::GetInstance();
    if (!scene || !slot)
        return;
    // The page that opens there marks the quest's building, as a tap on the plot that the quest bar points at does.
    if (GameFeatureProvince::isActive("RecommendedQuestFeature"))
        HightLightController::getInstance().setClickedQuest(quest->uid);
    // The quest is marked before the move because the page opens after it. The scene's limit is
    // passed on even when unset, without the default that GotoBuilding puts in.
    moveAndOpen(*scene, *slot, scene->cameraMaxAnimationDuration);
}

std::optional<int> GetNextRecommendedBuilding() {
    // Goes on past quests that yield no slot, unlike GotoFirstQuestBuilding, which gives up after
    // the first.
    for (const PackedQuest& quest : EmpireQuest::GetRecommendedQuestsByCategory(kBuildQuests)) {
        if (const auto slot = targetOf(quest))
            return slot;
    }
    return std::nullopt;
}

} // namespace veldrane::BrtUtil
