/*
 * Starts a tutorial slice when a building finishes an upgrade to the level the slice waits for.
 * The observer connected in the constructor reads uid and level from the notification and asks the
 * keyed store for slices under exactly that pair. Adding, triggering and removing build their key
 * in one place, so a slice is found again only while its building trigger reads the same as when
 * it was added.
 */
#include "game/tutorial/slices/BuildingLevelSliceHandler.h"

#include "game/buildings/actions/BuildingActions.h"
#include "game/tutorial/TutorialManager.h"
#include "game/tutorial/slices/TutorialSlice.h"
#include "platform/app/ZRNotificationCenter.h"

namespace veldrane {

BuildingLevelSliceHandler::BuildingLevelSliceHandler() {
    _upgrades = ZRNotificationCenter::GetInstance().addObserver(
        BuildingUtils::kBuildingUpgradeComplete, [this](const Notification& note) {
            const std::string uid = note.userInfo["uid"_k].text();
            // A notification without a level is tried as level 0.
            const int level = note.userInfo["level"_k].optionalInteger().value_or(0);
            tutorial_print("uid: %s, level: %s", uid, level);
            if (uid.empty())
                return;
            tutorial_print("Trying to trigger tutorial on building %s upgrade to level %s", uid, level);
            tryToTrigger(uid, level);
        });
}

std::string BuildingLevelSliceHandler::keyOf(std::string_view uid, int level) {
    // The separator keeps uid and level apart: "farm1" at level 2 and "farm" at level 12 would
    // both read "farm12" without it.
    return std::string(uid) + "\n" + std::to_string(level);
}

bool BuildingLevelSliceHandler::tryToAdd(const Ref<TutorialSlice>& slice) {
    if (slice->isBuildingLevelTriggered()) {
        tutorial_print("Adding Building Level slice: %s", slice->name());
        _slices.add(keyOf(slice->buildingTrigger()->uid, slice->buildingTrigger()->level), slice);
    }
    return true;
}

std::optional<bool> BuildingLevelSliceHandler::tryToTrigger(const std::string& uid, int level) {
    Ref<TutorialSlice> started;
    const std::optional<bool> result = _slices.trigger(keyOf(uid, level), &started);
    if (result == true) {
        tutorial_print("Tutorial triggered by building %s reaching level %s", uid, level);
        tutorial_print("Triggered building slice: %s on %s level %s, lua: %s", started->name(), uid, level,
                       started->lua());
    }
    return result;
}

void BuildingLevelSliceHandler::removeSlice(const Ref<TutorialSlice>& slice) {
    if (slice && slice->isBuildingLevelTriggered())
        _slices.remove(keyOf(slice->buildingTrigger()->uid, slice->buildingTrigger()->level), slice);
}

} // namespace veldrane
