/*
 * Plays one or two sandboxed players through whole journeys and checks what the player is left
 * with: a reinforcement formation that closes when its alliance is lost, a rally entry whose
 * cancel does nothing, and a siege study that takes a siege speed-up. In the two-player tests both
 * journeys run on one sandbox, so what the leader does reaches the member. The game's singletons
 * speak for the client activated last, which is why each change of player goes through activate()
 * or backHome before City, NetSession or Army is read. The bool helpers report failure to the
 * caller's ASSERT_TRUE, while buyAnAcademy asserts by itself.
 */
#include "framework/engine/Localizator.h"
#include "framework/net/NetController.h"
#include "framework/net/NetSession.h"
#include "framework/scene/SceneManager.h"
#include "framework/scene/navigation/DocumentStack.h"
#include "framework/ui/documents/DocumentController.h"
#include "framework/ui/widgets/Popup.h"
#include "game/alliance/AllianceController.h"
#include "game/alliance/war/AllianceWar.h"
#include "game/alliance/war/AllianceWarController.h"
#include "game/buildings/actions/BuildingActions.h"
#include "game/buildings/model/SyncedBuilding.h"
#include "game/city/City.h"
#include "game/city/Empire.h"
#include "game/cityscene/CityScene.h"
#include "game/hud/NavigationBarUtil.h"
#include "game/hud/UINavMenu.h"
#include "game/items/catalogue/FavorItem.h"
#include "game/military/marches/Army.h"
#include "game/military/marches/WorldMapArmyGlobals.h"
#include "game/military/marches/formation/FormationDocument.h"
#include "game/military/marches/formation/FormationScene.h"
#include "game/military/marches/rallies/RallyMarchDelegates.h"
#include "game/progression/nodepage/NodeProgressionSceneController.h"
#include "game/research/EmpireResearch.h"
#include "game/research/scene/ResearchSceneController.h"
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

// Limit handed to runUntil in place of its default, for waits that span scene changes, purchases
// or news from the other player.
constexpr double kPatience = 60;

using STATE = NodeProgressionSceneController::STATE;

// Makes this journey's client the active one first, because the popup, document and scene calls
// that follow work on global state. It then clears what lies over the scene and answers whether
// the city came up within kPatience.
bool backHome(Journey& journey) {
    journey.client.activate();
    Popup::CloseAll();
    closeAllNavDocuments();
    // The scene name is optional, so having no active scene also compares unequal to "City" and
    // leads to entering the city. A player already there is left where they are.
    if (SceneManager::GetInstance().getActiveSceneName() != "City")
        NavigationBarUtil::EnterCityScene();
    return journey.client.runUntil([] { return SceneManager::GetInstance().getActiveSceneName() == "City"; },
                                   kPatience);
}

/// Raises an embassy on the first free town plot, paid outright from its page; answers whether it stands.
bool raiseAnEmbassy(Journey& journey) {
    if (!backHome(journey))
        return false;
    // Zero stands for "no plot found". The loop condition ends the search at the first free slot:
    // with 11 and 12 built and 13 free, plot becomes 13 and slot 14 is not looked at.
    int plot = 0;
    for (int slot = 11; slot <= 18 && plot == 0; ++slot)
        if (!City::current()->getBuildingAtSlot(slot))
            plot = slot;
    if (plot == 0)
        return false;
    // The scene is brought to the plot and given time to run before the loop below starts tapping
    // on it.
    CityScene::GetInstance()->moveToTarget(plot, 0.5);
    journey.client.advance(1);
    const std::string uid = "building_c_urban_embassy";
    if (!journey.client.runUntil(
            [&] {
                // The condition acts as well as asks: each pass taps the plot again until the
                // building list is open, so a tap that comes to nothing is repeated. Once the list
                // is open the plot is left alone, and the passes only wait for the embassy's entry
                // to show.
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
            // The record is fetched anew on each pass and may be null at first. A building that is
            // there but still has an end time does not count, so the caller gets an embassy that
            // is finished at level 1.
            const Ref<SyncedBuilding> embassy = City::current()->getBuildingAtSlot(plot);
            return embassy && embassy->uid() == uid && embassy->getLevel() == 1 && !embassy->ends();
        },
        kPatience);
}

// Army::GetAll answers for the active client, so the player in question must have been activated
// beforehand.
bool hasReinforcement() {
    for (const Ref<Army>& army : Army::GetAll())
        if (army->type() == WorldMapArmyGlobals::type::REINFORCE)
            return true;
    return false;
}

// Matches on the type alone, whatever the army's target or progress. The rally test relies on this
// twice: the leader's own march is of type WAR, the member's of type RALLY.
bool hasArmy(std::string_view type) {
    return std::ranges::any_of(Army::GetAll(), [&](const Ref<Army>& army) { return army->type() == type; });
}

/// Sends half the troops of the first kind from the open formation, without a hero.
bool sendFromTheFormation(Journey& journey, std::string_view type) {
    Screen& screen = journey.screen;
    // The formation may still be on its way when this is called, so its document is awaited before
    // its controller is looked up.
    if (!journey.client.runUntil([&] { return screen.isOpen(FormationScene::kDocument); }, kPatience))
        return false;
    const Ref<FormationDocument> formation =
        DocumentController::Of<FormationDocument>(screen.document(FormationScene::kDocument));
    if (!formation)
        return false;
    // Rounding down keeps the number whole: 25 troops send 12. A single troop gives 0, which the
    // check below turns into a failure instead of an empty march.
    formation->allocate(1, std::floor(City::current()->countForUnit(1) / 2));
    if (!(formation->allocated(1) > 0))
        return false;
    screen.tap("send_btn");
    return journey.client.runUntil(
        [&] {
            // The confirmation appears only in some cases, so it is answered inside the wait and
            // not demanded. Success needs both the army and the closed formation, so a march that
            // has begun under an open page is not yet enough.
            if (screen.isVisible("send_anyway_btn"))
                screen.tap("send_anyway_btn");
            return hasArmy(type) && !screen.isOpen(FormationScene::kDocument);
        },
        kPatience);
}

/// A city of a bot on the player's map, nearest the player's own.
std::optional<WorldMapTileData> botCityNear(const TileLocation& home, std::int64_t leader, std::int64_t member) {
    // Stays empty when no tile qualifies, which the caller has to check before using the result.
    // Only tiles that the world scene holds at this moment are compared, so the map must already
    // be showing the surroundings.
    std::optional<WorldMapTileData> nearest;
    double best = 0;
    for (const auto& [id, tile] : WorldScene::GetInstance()->getWorldTiles()) {
        const WorldMapTileData& data = tile->data;
        // Leaves out everything but cities, then both players' own cities and those without an
        // owner (user id 0), so that neither player becomes the rally's target.
        if (WorldMapTileData::GetTileType(data) != WorldMapTileData::Type::City || data.user_id() == leader ||
            data.user_id() == member || data.user_id() == 0)
            continue;
        const TileLocation place = data.location();
        // Straight-line distance counted in tile and chunk ids: a city 3 tiles and 4 chunks away
        // from home gives 5.
        const double away = std::hypot(place.tile_id - home.tile_id, place.chunk_id - home.chunk_id);
        // The first match is taken whatever best holds, since its starting 0 would otherwise beat
        // every city. The strict comparison keeps the earlier of two equally near ones.
        if (!nearest || away < best) {
            nearest = data;
            best = away;
        }
    }
    return nearest;
}

/// The entry of the city's timer bar that wears that icon, or nothing.
Ref<rml::Element> timerEntry(const Screen& screen, std::string_view image) {
    // A missing row is skipped and does not end the search, so gaps in the numbering do no harm.
    // The first entry whose icon has that exact source wins.
    for (int row = 1; row <= 12; ++row) {
        const Ref<rml::Element> entry = screen.find("timer_" + std::to_string(row));
        const Ref<rml::Element> icon = entry ? entry->GetElementById("timer_icon") : nullptr;
        if (icon && icon->GetAttribute("src") == image)
            return entry;
    }
    return nullptr;
}

/// Buys a stronghold level and an academy outright; the academy asks for a stronghold of level 2.
void buyAnAcademy(TestClient& client) {
    // Looks the slot up anew at every call, so the waits below see the current record and not one
    // fetched before the purchase. The assertions in this function only leave the function itself,
    // so a caller needs ASSERT_NO_FATAL_FAILURE to stop as well.
    const auto at = [](int slot) { return City::current()->getBuildingAtSlot(slot); };
    // The context takes its uid from the building already standing in slot 1, so that slot must
    // not be empty.
    BuildingUtils::UpgradeNow(BuildingUtils::GetCityBuildingContext(
                                  {.uid = at(1)->uid(), .slot_id = 1, .building = at(1)}, BuildingUtils::kUpgrade),
                              {{"cur_favor", 1}});
    // The new level alone is not enough: the instant action must also be over before the academy
    // is ordered.
    ASSERT_TRUE(client.runUntil([&] { return at(1)->getLevel() == 2 && !at(1)->inInstantAction(); }));
    BuildingUtils::BuildNow(BuildingUtils::GetCityBuildingContext({.uid = "building_c_urban_academy", .slot_id = 11},
                                                                  BuildingUtils::kBuild),
                            {{"cur_favor", 1}});
    // Slot 11 is empty until the academy's record arrives, so the null test has to come before the
    // others.
    ASSERT_TRUE(client.runUntil([] {
        const Ref<SyncedBuilding> academy = City::current()->getBuildingAtSlot(11);
        return academy && academy->isValid() && !academy->inInstantAction();
    }));
    ASSERT_TRUE(client.settle());
}

// Finds the research scene among the live controllers and gives null while it has not been opened,
// so callers can poll it inside runUntil.
Ref<ResearchSceneController> researchScene() {
    const auto live = NodeProgressionSceneController::Instances().find(ResearchSceneController::kSceneId);
    return live == NodeProgressionSceneController::Instances().end() ? nullptr
                                                                     : live->second.as<ResearchSceneController>();
}

/// The kingdom's refusal of a speed-up that the test sends itself, or nothing when it took it.
std::optional<std::string> refusalOfSpeedup(TestClient& client, const Value& params) {
    // Both callbacks write into these locals by reference, so the function waits for an answer
    // before it returns. The flag is separate from the refusal because an accepted request leaves
    // the refusal empty too.
    bool came = false;
    std::optional<std::string> refusal;
    NetController::GetInstance().netRequest({.controller = "speedup_inventory",
                                             .action = "use_speedup_item",
                                             .params = params,
                                             .callback = [&](const Value&) { came = true; },
                                             ._onError =
                                                 [&](const NetError& error) {
                                                     came = true;
                                                     refusal = error.error;
                                                 },
                                             ._noqueue = true,
                                             ._silent = true});
    // With no answer in time the expectation fails the test, while the returned value is empty
    // just as for an accepted request.
    EXPECT_TRUE(client.runUntil([&] { return came; }, kPatience));
    return refusal;
}

} // namespace

/// A member choosing troops to reinforce the leader's city is sent out of the alliance meanwhile: the formation
/// closes, back to the map, and nothing marches.
TEST(SecondReadingFixJourney, AMemberSentOutOfTheAllianceLosesTheReinforcementBeingChosen) {
    Journey leaderJourney;
    ASSERT_TRUE(leaderJourney.reachGame());
    // Built on the leader's sandbox, so that both players live in the same kingdom and can meet.
    Journey memberJourney(leaderJourney.sandbox);
    ASSERT_TRUE(memberJourney.reachGame());
    // The place and the id are read from the active client. Swapping the order of these lines
    // would give one player the other's values.
    leaderJourney.client.activate();
    const TileLocation leaderHome = cityPlace();
    const std::int64_t leaderId = NetSession::GetCurrent().getUserId();
    memberJourney.client.activate();
    const std::int64_t memberId = NetSession::GetCurrent().getUserId();

    ASSERT_TRUE(backHome(leaderJourney));
    ASSERT_TRUE(foundAlliance(leaderJourney.client, leaderJourney.screen, "Lantern Keepers", "LNT"));
    // The embassy has to stand before the member looks at the city, since it is what makes room
    // for the reinforcement.
    ASSERT_TRUE(raiseAnEmbassy(leaderJourney)) << "the leader's city has room for reinforcements";
    ASSERT_TRUE(backHome(memberJourney));
    // The alliance must exist before it can be joined. The tag is given in lower case here,
    // although it was founded as LNT.
    ASSERT_TRUE(joinAllianceByTag(memberJourney.client, memberJourney.screen, "lnt"));

    // The member opens the reinforce formation on the leader's city from the map.
    ASSERT_TRUE(backHome(memberJourney));
    ASSERT_TRUE(seesCityOnTheMap(memberJourney, leaderHome, leaderId));
    // The tile can be looked up now because the step before has brought the leader's city into the
    // member's map.
    const Ref<WorldMapTile> city =
        WorldScene::GetInstance()->getWorldTileById(leaderHome.province_id, leaderHome.chunk_id, leaderHome.tile_id);
    ASSERT_TRUE(city);
    tapTile(memberJourney.client, *city);
    memberJourney.client.advance(0.5);
    // The helper's own fatal assertions would otherwise only end the helper, and the test would go
    // on without the button having been tapped. The button is found by its localized label.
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
    // Each member's row has an id of its own and its buttons are addressed beneath it: user id 42
    // gives member_42, and the button is member_42/kick.
    const std::string row = "member_" + std::to_string(memberId);
    ASSERT_TRUE(showsSoon(leaderJourney.client, screen, row + "/manage_button"));
    screen.tap(row + "/manage_button");
    ASSERT_TRUE(showsSoon(leaderJourney.client, screen, row + "/kick"));
    screen.tap(row + "/kick");
    ASSERT_TRUE(leaderJourney.client.runUntil([&] { return screen.isOpen("alliance_kick_member.rml"); }, kPatience));
    ASSERT_TRUE(showsSoon(leaderJourney.client, screen, "kick"));
    screen.tap("kick");
    // The row's disappearance shows that the leader's side has taken the removal, so the test can
    // turn to the member.
    ASSERT_TRUE(leaderJourney.client.runUntil([&] { return screen.find(row) == nullptr; }, kPatience));

    // On the member's side the formation closes by itself, back to the map, and no troops leave.
    memberJourney.client.activate();
    ASSERT_TRUE(memberJourney.client.runUntil(
        [&] {
            // All three must hold in the same pass: membership gone, formation closed and map
            // showing. Nothing is tapped on the member's side, so the closing has to come from the
            // game itself.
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
    // Read while the member is active and kept for the end, where the rally's slots are searched
    // by this name.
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
    // Opens the war formation straight from the leader's world scene, which is why the leader must
    // still be on the map with a target in hand.
    RallyStartMarchDelegate::Open(WorldScene::GetInstance()->getController().get(), *target);
    ASSERT_TRUE(sendFromTheFormation(leaderJourney, WorldMapArmyGlobals::type::WAR));

    // The member joins it from the rally's page.
    ASSERT_TRUE(backHome(memberJourney));
    Screen& screen = memberJourney.screen;
    UINavMenu::GetInstance().loadAllianceUI();
    ASSERT_TRUE(showsSoon(memberJourney.client, screen, "tab_wars"));
    screen.tap("tab_wars");
    // Reads the war list afresh each time and gives its first rally, or null while the list is
    // empty. Later checks therefore see the present state and not a rally remembered from before
    // the tap.
    const auto rally = [] {
        const AllianceWarController::WarList wars = AllianceWarController::GetInstance().getAttackList();
        return wars.empty() ? nullptr : wars.front();
    };
    ASSERT_TRUE(memberJourney.client.runUntil([&] { return rally() != nullptr; }, kPatience));
    // The row's id joins the alliance id and the war id: alliance 7 with war 3 is war_7_3.
    const std::string row = "war_" + std::to_string(rally()->getAllianceId()) + "_" + std::to_string(rally()->war_id());
    ASSERT_TRUE(memberJourney.client.runUntil([&] { return screen.isUncovered(row); }, kPatience));
    screen.tap(row);
    ASSERT_TRUE(memberJourney.client.runUntil([&] { return screen.isUncovered("join_rally"); }, kPatience));
    screen.tap("join_rally");
    ASSERT_TRUE(sendFromTheFormation(memberJourney, WorldMapArmyGlobals::type::RALLY));
    // Kept so that the rally found after the tap can be shown to be this same one.
    const std::string warKey = rally()->war_key();

    // In the city the joined rally has its entry, with a cancel button beside its view button.
    ASSERT_TRUE(backHome(memberJourney));
    ASSERT_TRUE(memberJourney.client.runUntil([&] { return timerEntry(screen, "war_icon.png") != nullptr; }, kPatience))
        << "the rally's entry in the member's timer bar";
    const Ref<rml::Element> cancel = timerEntry(screen, "war_icon.png")->GetElementById("timer_cancel");
    ASSERT_TRUE(cancel);
    // Requests still under way from the journey so far must finish before they are counted, or
    // they would look like a result of the cancel tap.
    ASSERT_TRUE(memberJourney.client.settle());
    screen.shoot("fix_rally_timer_entry");
    const auto requested = sandbox.requests().size();
    // Announced ahead of the tap that brings the message about.
    memberJourney.client.expectLog("CityTimerBase.member.cancel needs to be overridden");
    // Both clients hear the one log.
    leaderJourney.client.allowLog("CityTimerBase.member.cancel needs to be overridden");
    screen.tap(cancel);
    // Gives the tap time to send something, so that an unchanged number of requests means that
    // nothing was asked.
    ASSERT_TRUE(memberJourney.client.settle());
    EXPECT_TRUE(memberJourney.client.logged("CityTimerBase.member.cancel needs to be overridden"));
    EXPECT_EQ(sandbox.requests().size(), requested) << "nothing is asked of the kingdom";
    EXPECT_TRUE(timerEntry(screen, "war_icon.png")) << "the entry stays";
    EXPECT_TRUE(hasArmy(WorldMapArmyGlobals::type::RALLY)) << "the member's march to the rally goes on";
    // A fatal check, because the two lines after it dereference the rally.
    ASSERT_TRUE(rally());
    EXPECT_EQ(rally()->war_key(), warKey);
    EXPECT_TRUE(rally()->hasSlotOfEmpireName(memberName)) << "the member keeps its place";
}

/// The first level of fortification is siege work: its bar over the academy's tree wears the siege tier's colour, the
/// kingdom refuses a common speed-up for it, and a siege speed-up from the bar's own button finishes it.
TEST(SecondReadingFixJourney, AFortificationStudyOfSiegeWorkWearsItsTierAndTakesSiegeSpeedupsAlone) {
    Journey journey;
    ASSERT_TRUE(journey.reachGame());
    TestClient& client = journey.client;
    Screen& screen = journey.screen;
    // Number under which the running study of research_c_fortify is found among the active
    // records, and the target named in the speed-up request.
    constexpr int kFortify = 2002;
    ASSERT_NO_FATAL_FAILURE(buyAnAcademy(client));
    Popup::CloseAll();
    // The kingdom's time stands, so that the study runs until a speed-up ends it.
    journey.sandbox.holdClock();
    City::current()->openAcademy("research_combat");
    ASSERT_TRUE(client.runUntil([] { return researchScene() && researchScene()->getState() == STATE::OPENED; }));
    ASSERT_TRUE(client.runUntil([&] { return bool(screen.find("research_c_fortify")); }));
    // Goes through the controller instead of a tap, so the topic need not be in view in the tree.
    researchScene()->onClickResearchTopic("research_c_fortify");
    ASSERT_TRUE(client.runUntil([&] { return screen.isOpen("v_research_popup_v3.rml"); }));
    screen.tap("details_btn");
    ASSERT_TRUE(client.runUntil([&] { return screen.isOpen("research_details.rml"); }));
    screen.tap("research_btn");
    // True only for a fortification record with an end time, so a record that carries none does
    // not count as a running study.
    const auto running = [] {
        return std::ranges::any_of(EmpireResearch::GetActive(), [](const Ref<EmpireResearch>& record) {
            return record->research_id() == kFortify && record->ends();
        });
    };
    ASSERT_TRUE(client.runUntil(running, kPatience)) << "the study runs";
    ASSERT_TRUE(client.settle());

    // The box can be present while hidden by its "hide" class, so being found is not enough. Null
    // stands for both a missing and a hidden bar.
    const auto bar = [&]() -> Ref<rml::Element> {
        const Ref<rml::Element> box = screen.find("research_timer_1");
        return box && !box->IsClassSet("hide") ? box : nullptr;
    };
    ASSERT_TRUE(client.runUntil([&] { return bar() != nullptr; }, kPatience)) << "the overlay's bar";
    const Ref<rml::Element> progress = bar()->GetElementById("time_progress");
    ASSERT_TRUE(progress);
    EXPECT_TRUE(progress->IsClassSet("tier_siege_bar")) << "the bar wears the siege tier";
    const Ref<rml::Element> speedup = bar()->GetElementById("timebar_speedup_btn");
    ASSERT_TRUE(speedup);
    EXPECT_TRUE(speedup->IsClassSet("tier_siege_btn"));
    screen.shoot("fix_siege_research_bar");

    // A common hour, sent all the same, is refused and stays with the player.
    const auto owned = [](std::string_view uid) { return FavorItem::GetByUID(uid)->getCount(); };
    // The player must own at least one such hour, or the refusal below could come from having none
    // instead of from its kind.
    const double hours = owned("pi_speedup_60m");
    ASSERT_GT(hours, 0);
    EXPECT_TRUE(refusalOfSpeedup(client, {{"item_id", FavorItem::GetByUID("pi_speedup_60m")->id()},
                                          {"speedup_type", "Research"},
                                          {"speedup_target", kFortify},
                                          {"amount", 1},
                                          {"buy", false}}))
        << "refused";
    // Count and study are both checked, so a refusal that still used up the item or ended the
    // study would show.
    EXPECT_EQ(owned("pi_speedup_60m"), hours);
    EXPECT_TRUE(running());

    // The bar's button lists the siege hour, which ends the study.
    const double siege = owned("pi_siege_speedup_60m");
    screen.tap(speedup);
    ASSERT_TRUE(showsSoon(client, screen, "use_btn_pi_siege_speedup_60m"));
    // Asked only once the siege hour's button shows, since on a list not yet filled the absence
    // would prove nothing.
    EXPECT_FALSE(screen.isVisible("use_btn_pi_speedup_60m")) << "the common hour is not offered";
    screen.tap("use_btn_pi_siege_speedup_60m");
    // The kingdom's clock is still held, so the study cannot have run out by itself: reaching
    // level 1 is the speed-up's doing.
    ASSERT_TRUE(client.runUntil([] { return EmpireResearch::GetLevel("research_c_fortify") == 1; }, kPatience));
    EXPECT_TRUE(client.runUntil([&] { return owned("pi_siege_speedup_60m") == siege - 1; }, kPatience));
}

} // namespace veldrane
