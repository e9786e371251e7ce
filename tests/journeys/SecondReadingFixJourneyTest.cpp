#include "framework/engine/Localizator.h"
#include "framework/net/NetSession.h"
#include "framework/scene/SceneManager.h"
#include "framework/scene/navigation/DocumentStack.h"
#include "framework/ui/documents/DocumentController.h"
#include "framework/ui/widgets/Popup.h"
#include "game/alliance/AllianceController.h"
#include "game/alliance/war/AllianceWar.h"
#include "game/alliance/war/AllianceWarController.h"
#include "game/buildings/model/SyncedBuilding.h"
#include "game/city/City.h"
#include "game/city/Empire.h"
#include "game/cityscene/CityScene.h"
#include "game/hud/NavigationBarUtil.h"
#include "game/hud/UINavMenu.h"
#include "game/military/marches/Army.h"
#include "game/military/marches/WorldMapArmyGlobals.h"
#include "game/military/marches/formation/FormationDocument.h"
#include "game/military/marches/formation/FormationScene.h"
#include "game/military/marches/rallies/RallyMarchDelegates.h"
#include "game/world/WorldMapTile.h"
#include "game/world/WorldScene.h"
#include "platform/rml/Element.h"
#include "support/CityTaps.h"
#include "support/Journey.h"
#include "support/Meetings.h"
#include "support/SandboxProcess.h"
#include "support/Screen.h"
#include "support/WorldTaps.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <optional>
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

bool hasArmy(std::string_view type) {
    return std::ranges::any_of(Army::GetAll(), [&](const Ref<Army>& army) { return army->type() == type; });
}

/// Sends half the troops of the first kind from the open formation, without a hero.
bool sendFromTheFormation(Journey& journey, std::string_view type) {
    Screen& screen = journey.screen;
    if (!journey.client.runUntil([&] { return screen.isOpen(FormationScene::kDocument); }, kPatience))
        return false;
    const Ref<FormationDocument> formation =
        DocumentController::Of<FormationDocument>(screen.document(FormationScene::kDocument));
    if (!formation)
        return false;
    formation->allocate(1, std::floor(City::current()->countForUnit(1) / 2));
    if (!(formation->allocated(1) > 0))
        return false;
    screen.tap("send_btn");
    return journey.client.runUntil(
        [&] {
            if (screen.isVisible("send_anyway_btn"))
                screen.tap("send_anyway_btn");
            return hasArmy(type) && !screen.isOpen(FormationScene::kDocument);
        },
        kPatience);
}

/// A city of a bot on the player's map, nearest the player's own.
std::optional<WorldMapTileData> botCityNear(const TileLocation& home, std::int64_t leader, std::int64_t member) {
    std::optional<WorldMapTileData> nearest;
    double best = 0;
    for (const auto& [id, tile] : WorldScene::GetInstance()->getWorldTiles()) {
        const WorldMapTileData& data = tile->data;
        if (WorldMapTileData::GetTileType(data) != WorldMapTileData::Type::City || data.user_id() == leader ||
            data.user_id() == member || data.user_id() == 0)
            continue;
        const TileLocation place = data.location();
        const double away = std::hypot(place.tile_id - home.tile_id, place.chunk_id - home.chunk_id);
        if (!nearest || away < best) {
            nearest = data;
            best = away;
        }
    }
    return nearest;
}

/// The entry of the city's timer bar that wears that icon, or nothing.
Ref<rml::Element> timerEntry(const Screen& screen, std::string_view image) {
    for (int row = 1; row <= 12; ++row) {
        const Ref<rml::Element> entry = screen.find("timer_" + std::to_string(row));
        const Ref<rml::Element> icon = entry ? entry->GetElementById("timer_icon") : nullptr;
        if (icon && icon->GetAttribute("src") == image)
            return entry;
    }
    return nullptr;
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

/// The rally that a member has joined stands in the member's timer bar. Its entry's cancel button has nothing of its
/// own to cancel: a tap only logs so, and the rally, the member's place and march in it stay.
TEST(SecondReadingFixJourney, TheCancelOfAJoinedRallysTimerEntryCancelsNothing) {
    Journey leaderJourney;
    ASSERT_TRUE(leaderJourney.reachGame());
    Journey memberJourney(leaderJourney.sandbox);
    ASSERT_TRUE(memberJourney.reachGame());
    SandboxProcess& sandbox = leaderJourney.sandbox;
    leaderJourney.client.activate();
    const TileLocation leaderHome = cityPlace();
    const std::int64_t leaderId = NetSession::GetCurrent().getUserId();
    memberJourney.client.activate();
    const std::int64_t memberId = NetSession::GetCurrent().getUserId();
    const std::string memberName = Empire::current()->getName();

    ASSERT_TRUE(backHome(leaderJourney));
    ASSERT_TRUE(foundAlliance(leaderJourney.client, leaderJourney.screen, "Tide Wardens", "TDW"));
    ASSERT_TRUE(backHome(memberJourney));
    ASSERT_TRUE(joinAllianceByTag(memberJourney.client, memberJourney.screen, "tdw"));

    // The leader calls a rally on a bot's city; the kingdom's time stands, so that it stays gathering.
    ASSERT_TRUE(backHome(leaderJourney));
    ASSERT_TRUE(seesCityOnTheMap(leaderJourney, leaderHome, leaderId));
    const std::optional<WorldMapTileData> target = botCityNear(leaderHome, leaderId, memberId);
    ASSERT_TRUE(target);
    sandbox.holdClock();
    RallyStartMarchDelegate::Open(WorldScene::GetInstance()->getController().get(), *target);
    ASSERT_TRUE(sendFromTheFormation(leaderJourney, WorldMapArmyGlobals::type::WAR));

    // The member joins it from the rally's page.
    ASSERT_TRUE(backHome(memberJourney));
    Screen& screen = memberJourney.screen;
    UINavMenu::GetInstance().loadAllianceUI();
    ASSERT_TRUE(showsSoon(memberJourney.client, screen, "tab_wars"));
    screen.tap("tab_wars");
    const auto rally = [] {
        const AllianceWarController::WarList wars = AllianceWarController::GetInstance().getAttackList();
        return wars.empty() ? nullptr : wars.front();
    };
    ASSERT_TRUE(memberJourney.client.runUntil([&] { return rally() != nullptr; }, kPatience));
    const std::string row = "war_" + std::to_string(rally()->getAllianceId()) + "_" + std::to_string(rally()->war_id());
    ASSERT_TRUE(memberJourney.client.runUntil([&] { return screen.isUncovered(row); }, kPatience));
    screen.tap(row);
    ASSERT_TRUE(memberJourney.client.runUntil([&] { return screen.isUncovered("join_rally"); }, kPatience));
    screen.tap("join_rally");
    ASSERT_TRUE(sendFromTheFormation(memberJourney, WorldMapArmyGlobals::type::RALLY));
    const std::string warKey = rally()->war_key();

    // In the city the joined rally has its entry, with a cancel button beside its view button.
    ASSERT_TRUE(backHome(memberJourney));
    ASSERT_TRUE(memberJourney.client.runUntil([&] { return timerEntry(screen, "war_icon.png") != nullptr; }, kPatience))
        << "the rally's entry in the member's timer bar";
    const Ref<rml::Element> cancel = timerEntry(screen, "war_icon.png")->GetElementById("timer_cancel");
    ASSERT_TRUE(cancel);
    ASSERT_TRUE(memberJourney.client.settle());
    screen.shoot("fix_rally_timer_entry");
    const auto requested = sandbox.requests().size();
    memberJourney.client.expectLog("CityTimerBase.member.cancel needs to be overridden");
    // Both clients hear the one log.
    leaderJourney.client.allowLog("CityTimerBase.member.cancel needs to be overridden");
    screen.tap(cancel);
    ASSERT_TRUE(memberJourney.client.settle());
    EXPECT_TRUE(memberJourney.client.logged("CityTimerBase.member.cancel needs to be overridden"));
    EXPECT_EQ(sandbox.requests().size(), requested) << "nothing is asked of the kingdom";
    EXPECT_TRUE(timerEntry(screen, "war_icon.png")) << "the entry stays";
    EXPECT_TRUE(hasArmy(WorldMapArmyGlobals::type::RALLY)) << "the member's march to the rally goes on";
    ASSERT_TRUE(rally());
    EXPECT_EQ(rally()->war_key(), warKey);
    EXPECT_TRUE(rally()->hasSlotOfEmpireName(memberName)) << "the member keeps its place";
}

} // namespace veldrane
