#include "framework/engine/Localizator.h"
#include "framework/net/NetSession.h"
#include "framework/scene/SceneManager.h"
#include "framework/scene/navigation/DocumentStack.h"
#include "framework/ui/widgets/Popup.h"
#include "game/alliance/AllianceController.h"
#include "game/buildings/model/SyncedBuilding.h"
#include "game/city/City.h"
#include "game/city/Empire.h"
#include "game/cityscene/CityScene.h"
#include "game/hud/NavigationBarUtil.h"
#include "game/hud/UINavMenu.h"
#include "game/military/marches/Army.h"
#include "game/military/marches/WorldMapArmyGlobals.h"
#include "game/military/marches/formation/FormationScene.h"
#include "game/world/WorldMapTile.h"
#include "game/world/WorldScene.h"
#include "support/CityTaps.h"
#include "support/Journey.h"
#include "support/Meetings.h"
#include "support/WorldTaps.h"

#include <gtest/gtest.h>

#include <string>

namespace veldrane {
namespace {

constexpr double kPatience = 60;

bool backHome(Journey& journey) {
    journey.client.activate();
    Popup::CloseAll();
    closeAllNavDocuments();
    if (SceneManager::GetInstance().getActiveSceneName() != "City")
        NavigationBarUtil::EnterCityScene();
    return journey.client.runUntil([] { return SceneManager::GetInstance().getActiveSceneName() == "City"; },
                                   kPatience);
}

/// Raises an embassy on the first free town plot, paid outright from its page; answers whether it stands.
bool raiseAnEmbassy(Journey& journey) {
    if (!backHome(journey))
        return false;
    int plot = 0;
    for (int slot = 11; slot <= 18 && plot == 0; ++slot)
        if (!City::current()->getBuildingAtSlot(slot))
            plot = slot;
    if (plot == 0)
        return false;
    CityScene::GetInstance()->moveToTarget(plot, 0.5);
    journey.client.advance(1);
    const std::string uid = "building_c_urban_embassy";
    if (!journey.client.runUntil(
            [&] {
                if (journey.screen.isVisible(uid))
                    return true;
                if (!journey.screen.isOpen("build_list.rml"))
                    tapSlot(journey.client, plot);
                journey.client.advance(0.5);
                return false;
            },
            kPatience))
        return false;
    journey.screen.tap(uid);
    if (!showsSoon(journey.client, journey.screen, "instant_btn"))
        return false;
    journey.screen.tap("instant_btn");
    return journey.client.runUntil(
        [&] {
            const Ref<SyncedBuilding> embassy = City::current()->getBuildingAtSlot(plot);
            return embassy && embassy->uid() == uid && embassy->getLevel() == 1 && !embassy->ends();
        },
        kPatience);
}

bool hasReinforcement() {
    for (const Ref<Army>& army : Army::GetAll())
        if (army->type() == WorldMapArmyGlobals::type::REINFORCE)
            return true;
    return false;
}

} // namespace

/// A member choosing troops to reinforce the leader's city is sent out of the alliance meanwhile: the formation
/// closes, back to the map, and nothing marches.
TEST(SecondReadingFixJourney, AMemberSentOutOfTheAllianceLosesTheReinforcementBeingChosen) {
    Journey leaderJourney;
    ASSERT_TRUE(leaderJourney.reachGame());
    Journey memberJourney(leaderJourney.sandbox);
    ASSERT_TRUE(memberJourney.reachGame());
    leaderJourney.client.activate();
    const TileLocation leaderHome = cityPlace();
    const std::int64_t leaderId = NetSession::GetCurrent().getUserId();
    memberJourney.client.activate();
    const std::int64_t memberId = NetSession::GetCurrent().getUserId();

    ASSERT_TRUE(backHome(leaderJourney));
    ASSERT_TRUE(foundAlliance(leaderJourney.client, leaderJourney.screen, "Lantern Keepers", "LNT"));
    ASSERT_TRUE(raiseAnEmbassy(leaderJourney)) << "the leader's city has room for reinforcements";
    ASSERT_TRUE(backHome(memberJourney));
    ASSERT_TRUE(joinAllianceByTag(memberJourney.client, memberJourney.screen, "lnt"));

    // The member opens the reinforce formation on the leader's city from the map.
    ASSERT_TRUE(backHome(memberJourney));
    ASSERT_TRUE(seesCityOnTheMap(memberJourney, leaderHome, leaderId));
    const Ref<WorldMapTile> city =
        WorldScene::GetInstance()->getWorldTileById(leaderHome.province_id, leaderHome.chunk_id, leaderHome.tile_id);
    ASSERT_TRUE(city);
    tapTile(memberJourney.client, *city);
    memberJourney.client.advance(0.5);
    ASSERT_NO_FATAL_FAILURE(tapRadialButton(memberJourney.client, localize("radial_reinforce")));
    ASSERT_TRUE(showsSoon(memberJourney.client, memberJourney.screen, "reinforce_btn"));
    memberJourney.screen.tap("reinforce_btn");
    ASSERT_TRUE(memberJourney.client.runUntil([&] { return memberJourney.screen.isOpen(FormationScene::kDocument); },
                                              kPatience));
    memberJourney.screen.shoot("fix_reinforce_formation_open");

    // The leader sends the member out from the member list.
    ASSERT_TRUE(backHome(leaderJourney));
    Screen& screen = leaderJourney.screen;
    UINavMenu::GetInstance().loadAllianceUI();
    ASSERT_TRUE(showsSoon(leaderJourney.client, screen, "tab_members"));
    screen.tap("tab_members");
    const std::string row = "member_" + std::to_string(memberId);
    ASSERT_TRUE(showsSoon(leaderJourney.client, screen, row + "/manage_button"));
    screen.tap(row + "/manage_button");
    ASSERT_TRUE(showsSoon(leaderJourney.client, screen, row + "/kick"));
    screen.tap(row + "/kick");
    ASSERT_TRUE(leaderJourney.client.runUntil([&] { return screen.isOpen("alliance_kick_member.rml"); }, kPatience));
    ASSERT_TRUE(showsSoon(leaderJourney.client, screen, "kick"));
    screen.tap("kick");
    ASSERT_TRUE(leaderJourney.client.runUntil([&] { return screen.find(row) == nullptr; }, kPatience));

    // On the member's side the formation closes by itself, back to the map, and no troops leave.
    memberJourney.client.activate();
    ASSERT_TRUE(memberJourney.client.runUntil(
        [&] {
            return !AllianceController::GetInstance().hasAlliance() &&
                   !memberJourney.screen.isOpen(FormationScene::kDocument) &&
                   SceneManager::GetInstance().getActiveSceneName() == WorldScene::GetName();
        },
        kPatience))
        << "the member is on " << SceneManager::GetInstance().getActiveSceneName().value_or("nothing");
    memberJourney.screen.shoot("fix_reinforce_formation_closed");
    EXPECT_FALSE(hasReinforcement());
}

} // namespace veldrane
