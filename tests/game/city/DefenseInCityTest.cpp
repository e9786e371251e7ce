/*
 * Checks in the real city scene that invaders and the invasion alert are held back while another
 * document covers the city, and that both appear once the player returns.
 */
#include "../cityscene/CitySceneFixture.h"
#include "framework/scene/navigation/DocumentStack.h"
#include "game/buildings/menu/BuildingOverlays.h"
#include "game/city/defense/CityInvasionPopupManager.h"
#include "game/city/screens/CityDestinations.h"
#include "game/hud/GameAppDelegate.h"

namespace veldrane {
namespace {

using DefenseInCity = CitySceneFixture;

TEST_F(DefenseInCity, InvadersAndTheirAlertWaitUntilThePlayerIsBackInTheCity) {
    g_appDelegate();
    pushDocument("item_store2.rml");
    client.advance(1);
    CityInvasionPopupManager::QueueInvaders({at(21)});
    CityInvasionPopupManager::QueueAlert({});
    // A whole second passes, so the wait is due to the covering document and not to a missing
    // frame.
    client.advance(1);
    EXPECT_FALSE(BuildingDocuments::GetBuildingPointer(21));
    EXPECT_FALSE(CityInvasionPopupManager::IsShowing());

    bool arrived = false;
    make<CityViewGotoDestination>()->go("CityViewGotoDestination", {}, [&] { arrived = true; });
    // The callback has run by the time go() returns, but the alert may take longer.
    EXPECT_TRUE(arrived);
    EXPECT_TRUE(client.advanceUntil(CityInvasionPopupManager::IsShowing));
    EXPECT_TRUE(BuildingDocuments::GetBuildingPointer(21));
}

} // namespace
} // namespace veldrane
