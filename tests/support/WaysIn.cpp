/*
 * Keeps a fixed table that pairs a readable name with a plain function for each way in, and hands
 * it out as a span. Nothing opens until a caller picks an entry and calls its `go`.
 */
#include "support/WaysIn.h"

#include "framework/scene/SceneManager.h"
#include "framework/scene/navigation/DocumentStack.h"
#include "game/buildings/screens/BuildingDocuments.h"
#include "game/events/GameEvents.h"
#include "game/hud/UINavMenu.h"
#include "game/social/chat/screens/ChatScene.h"
#include "game/store/SalesGotoDestination.h"
#include "game/store/chests/SpenderRewardHotkey.h"
#include "game/world/provinces/realm/ProvinceScene.h"

namespace veldrane {
namespace {

// Returns nothing, so a caller has to look at the game itself to learn whether the building
// opened.
void openBuilding(std::string_view uid) {
    BuildingDocuments::TryShow(uid, {}, {}, {{"skip_radial_menu", true}});
}

// The lambdas capture nothing, which lets them convert to the function pointer in `WayIn`; an
// entry that needs state has to fetch it when called.
constexpr WayIn kWaysIn[] = {
    {"world map", [] { UINavMenu::GetInstance().loadWorldScene(); }},
    {"realm overview", [] { SceneManager::GetInstance().setActiveScene(ProvinceScene::GetName()); }},
    {"alliance", [] { UINavMenu::GetInstance().loadAllianceUI(); }},
    {"mail", [] { UINavMenu::GetInstance().loadMail(); }},
    {"chat", [] { ChatScene::Open(); }},
    {"events", [] { GameEvents::openEventListPage({{"province_id", 1}}); }},
    {"quests", [] { UINavMenu::GetInstance().loadQuests(); }},
    {"items", [] { UINavMenu::GetInstance().loadItems(); }},
    {"more menu", [] { UINavMenu::GetInstance().loadMoreMenu(); }},
    {"store", [] { SalesGotoDestination::OpenGoldStore(Value::map()); }},
    {"chests", [] { SpenderRewardHotkey::getInstance().showChestPopup(); }},
    {"treasury", [] { openBuilding("building_u_treasury"); }},
    {"crafting", [] { pushDocument("crafting_equipment.rml", Value::map()); }},
    {"prize caves", [] { openBuilding("building_u_dungeon"); }},
    {"alliance cave", [] { openBuilding("building_u_alliance_dungeon"); }},
    {"casino", [] { openBuilding("building_u_casino"); }},
    {"dungeon", [] { openBuilding("building_u_explorer_dungeon"); }},
};

} // namespace

// The span points into static storage, so it may be kept for the whole run.
std::span<const WayIn> waysIn() {
    return kWaysIn;
}

} // namespace veldrane
