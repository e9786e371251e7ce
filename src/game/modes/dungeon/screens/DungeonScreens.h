#pragma once

#include "base/Ref.h"

#include <string>
#include <vector>

/// The documents of a dungeon run: its HUD and its popups.
namespace veldrane {

class DocumentController;
class DungeonPotionIcon;
class DungeonScene;

namespace DungeonScreens {

/// Starts the potion icons that the page holds, which stop with it.
std::vector<Ref<DungeonPotionIcon>> startPotionIcons(DocumentController& page, const Ref<DungeonScene>& scene);

/// Where the player's pet slots stand, in the player's words: outside an alliance, in one whose research has given
/// none yet, with slots free or with every slot taken.
std::string petSlotsHint();

void RegisterHud();
void RegisterInventory();
void RegisterPopups();

} // namespace DungeonScreens
} // namespace veldrane
