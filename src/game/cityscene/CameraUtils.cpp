#include "game/cityscene/CameraUtils.h"

#include "base/Numbers.h"
#include "framework/data/StaticData.h"
#include "framework/engine/Localizator.h"
#include "framework/ui/widgets/CommonPopups.h"
#include "game/buildings/model/Building.h"
#include "game/buildings/model/SyncedBuilding.h"
#include "game/city/City.h"
#include "game/cityscene/CityScene.h"
#include "game/tutorial/ITargetControl.h"
#include "game/tutorial/TutorialManager.h"

namespace veldrane::CameraUtils {

namespace {

constexpr double kGlideSeconds = 1;
/// How far the way to a building may lead through the buildings that its level waits for, a guard against sheets
/// whose requirements go round in a ring.
constexpr int kMostRequirementHops = 8;

void highlightAsTarget(MapScene& scene, ITargetControl& control, int slot) {
    const auto onClick = scene.guard([&control, slot] {
        control.setupArrowForSlot(slot, false);
        control.cancelTargetHighlight(slot);
    });
    const auto onArrive = scene.guard([&control, slot] {
        if (TutorialManager::getInstance().isActive())
            return;
        control.setupArrowForSlot(slot, true);
        control.quest_bar_building_slot = slot;
    });
    control.highlightTarget(slot, onClick, kGlideSeconds, true, onArrive);
}

QuestStatus refusal(Status status, const Building& kind) {
    return {.status = status, .name = localize(kind.getName())};
}

struct Locking {
    const Building* kind = nullptr;
    double level = 0;
};

/// The first building that the level of that kind asks for and the city lacks at the level asked, with that level; none
/// when the level waits for no building.
Locking lockingBuilding(const Building& kind, int level) {
    for (const auto& [uid, count] : kind.getRequirements(level)) {
        const Building* needed = Building::GetByUID(uid);
        if (needed && needed != &kind && !StaticData::RequireAll({{uid, count}}))
            return {needed, count};
    }
    return {};
}

Ref<SyncedBuilding> buildingOf(const City& city, const Building& kind) {
    const HighestBuilding highest = city.getHighestLevelBuildingWithUID(kind.uid());
    return highest ? highest.building : city.getBuildingThatBecomesUID(kind.uid());
}

void showNotice(std::string_view textKey, const std::string& name) {
    CommonPopups::Ok({.description = {textKey, {{"name", name}}}});
}

} // namespace

void camToSlot(const Ref<MapScene>& scene, int slot) {
    if (!scene)
        return;
    if (auto* control = dynamic_cast<ITargetControl*>(scene.get())) {
        highlightAsTarget(*scene, *control, slot);
        return;
    }
    if (const Ref<CityScene> ownCity = scene.as<CityScene>())
        ownCity->setQuestBarFlick(slot);
    scene->highlightBuilding(slot, [&map = *scene, slot] { map.warpCameraToSlot(slot); }, kGlideSeconds);
}

BuildingToRaise buildingToRaise(const Building& kind) {
    const Ref<City> city = City::current();
    if (!city)
        return {.kind = &kind};
    // A building whose next level waits for another's is no use to go to, whose Upgrade would only be grey: the way
    // leads on to the building it waits for, and so on, to the first that the player can raise.
    // One that the city does not have stops the way at the building that waits for it, whose page tells what it
    // waits for.
    std::optional<BuildingToRaise> waiting;
    BuildingToRaise next{.kind = &kind};
    for (int hops = 0;; ++hops) {
        const HighestBuilding highest = city->getHighestLevelBuildingWithUID(next.kind->uid());
        next.building = highest ? highest.building : city->getBuildingThatBecomesUID(next.kind->uid());
        if (!next.building)
            return waiting.value_or(next);
        if (!waiting)
            next.level = next.building->getLevel() + 1;
        const Locking locking = highest && hops < kMostRequirementHops
                                    ? lockingBuilding(*next.kind, next.building->getLevel() + 1)
                                    : Locking{};
        if (!locking.kind)
            return next;
        waiting = next;
        next = {.kind = locking.kind, .level = toInt(locking.level)};
    }
}

QuestStatus processClickQuestRequireBuilding(const Ref<MapScene>& scene, std::string_view building_uid, bool toRaise) {
    const Building* kind = scene ? Building::GetByUID(building_uid) : nullptr;
    const Ref<City> city = City::current();
    if (!kind || !city)
        return {};
    const BuildingToRaise target =
        toRaise ? buildingToRaise(*kind) : BuildingToRaise{.kind = kind, .building = buildingOf(*city, *kind)};
    if (!target.building)
        return refusal(kNoBuilding, *kind);
    return {.status = kCameraToBuilding, .scene = scene, .slot = target.building->slot()};
}

QuestStatus processClickSlotNeeded(const Ref<MapScene>& scene, std::string_view building_uid, int slot_needed) {
    const Building* kind = scene && slot_needed > 0 ? Building::GetByUID(building_uid) : nullptr;
    if (!kind)
        return {};

    const Ref<City> city = City::current();
    if (!city)
        return {};
    const int missing = slot_needed - city->countForBuilding(building_uid);
    if (missing <= 0) {
        tutorial_print("Quest is almost complete! Do nothing.");
        return {};
    }
    if (scene->getavailableSlotCount(kind->location()) < missing)
        return refusal(kNoEmptySlot, *kind);
    return {
        .status = kCameraToEmptySlot, .scene = scene, .slot = *scene->getavailableSlotBySlotLocation(kind->location())};
}

void panToQuest(const QuestStatus& questStatus) {
    switch (questStatus.status) {
    case kCameraToBuilding:
    case kCameraToEmptySlot: return camToSlot(questStatus.scene.lock(), questStatus.slot);
    case kNoEmptySlot: return showNotice("quest_no_empty_slot", questStatus.name);
    case kNoBuilding:
        // The translations have this key with the slip and the blank.
        return showNotice("quest_no_buiding ", questStatus.name);
    case kNoCamera: return;
    }
}

} // namespace veldrane::CameraUtils
