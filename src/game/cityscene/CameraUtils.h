#pragma once

#include "base/Ref.h"

#include <string>
#include <string_view>

namespace veldrane {

class Building;
class MapScene;
class SyncedBuilding;

/// Takes the camera to the building that a quest is about.
namespace CameraUtils {

enum Status { kCameraToBuilding = 1, kCameraToEmptySlot, kNoEmptySlot, kNoBuilding, kNoCamera };

struct QuestStatus {
    Status status = kNoCamera;
    /// Where the camera can go.
    Weak<MapScene> scene = {};
    int slot = 0;
    /// When it cannot: the building's name, translated.
    std::string name = {};
};

/// The building that raising a kind comes down to now.
struct BuildingToRaise {
    const Building* kind = nullptr;
    /// The city's building of that kind; none when the city has none.
    Ref<SyncedBuilding> building = {};
    /// The level it is to reach.
    int level = 0;
};

/// The city's building of that kind, or, where its next level waits for a building that the city has below the level
/// asked, that one, and so on through what that one waits for.
BuildingToRaise buildingToRaise(const Building& kind);
/// Glides to the slot and points at it.
void camToSlot(const Ref<MapScene>& scene, int slot);
/// For a quest that is done at a building which stands already. For one that raises it (`toRaise`), a next level that
/// waits for another building leads on to that one.
QuestStatus processClickQuestRequireBuilding(const Ref<MapScene>& scene, std::string_view building_uid,
                                             bool toRaise = false);
/// For a quest that asks for so many buildings of a kind.
QuestStatus processClickSlotNeeded(const Ref<MapScene>& scene, std::string_view building_uid, int slot_needed);
/// Moves the camera, or tells the player why not.
void panToQuest(const QuestStatus& questStatus);

} // namespace CameraUtils

} // namespace veldrane
