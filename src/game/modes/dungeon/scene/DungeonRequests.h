#pragma once

#include "base/Value.h"

#include <functional>
#include <optional>

namespace veldrane {

namespace rml {
class Element;
} // namespace rml

/// What a run asks of the dungeon controller. Each is callable without a scene, since documents, the fight and the
/// replies of earlier requests send them too; a reply finds the dungeon scene anew, so it does nothing to a scene
/// that the player has left. The locks that keep them one at a time are in `DungeonRunState`.
namespace DungeonRequests {

void requestRoomInfo(int direction);
void requestGoNextFloor();
void requestFinishDungeon(std::optional<bool> eventExpired = std::nullopt);
void RequestOnDungeonExpiry();
void requestDiscardItem(const Ref<rml::Element>& element, int slot, std::function<void()> callback = {},
                        std::function<void()> errCallback = {});
/// Always `dungeon`/`use_potion`, whoever asks: a caller gives only the parameters.
void RequestUsePotion(const Value& params);
void requestOpenChest();
void requestUseBoost();
/// Opens the popup that leaves the run or enters it again.
void ShowForceLeavePopup(const Value& forceLeave);
/// The run's summary, on whatever scene is active.
void ShowDungeonEndScreen(Value sumData);

} // namespace DungeonRequests

} // namespace veldrane
