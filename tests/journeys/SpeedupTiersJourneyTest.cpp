/*
 * Drives a running client against a sandbox kingdom to check which speed-ups a piece of work
 * offers and accepts. A test plants records for the player, waits until the client has them,
 * starts the work, then compares what the popup list offers with what the kingdom answers when an
 * unoffered item is sent directly. Siege work is also sped up by a tap, to see the item spent.
 * offered() reads the list by scrolling it, busyTimerButton() finds the way into it for healing
 * and marches, and useSpeedup() goes past the list to the network. Client state trails the
 * sandbox, so steps are joined by runUntil waits.
 */
#include "framework/data/User.h"
#include "framework/net/Net.h"
#include "framework/net/NetController.h"
#include "framework/scene/SceneManager.h"
#include "framework/scene/navigation/DocumentStack.h"
#include "framework/ui/widgets/Popup.h"
#include "game/buildings/actions/BuildingActions.h"
#include "game/buildings/model/SyncedBuilding.h"
#include "game/buildings/screens/BuildingDocuments.h"
#include "game/city/City.h"
#include "game/items/catalogue/FavorItem.h"
#include "game/military/marches/Army.h"
#include "game/military/marches/ArmyUnit.h"
#include "game/military/marches/FormationScreen.h"
#include "game/military/marches/WorldMapArmyGlobals.h"
#include "game/military/marches/formation/FormationDocument.h"
#include "game/military/marches/formation/FormationScene.h"
#include "game/military/troops/TroopOrders.h"
#include "game/world/WorldScene.h"
#include "game/world/controllers/WorldController.h"
#include "platform/app/ServerTime.h"
#include "platform/rml/Element.h"
#include "sandbox/game/GameServer.h"
#include "support/Journey.h"
#include "support/Meetings.h"

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <optional>
#include <set>
#include <string>

namespace veldrane {
namespace {

// The slots and the unit are tied to record keys that the tests write out as text: "1.11" is slot
// 11 of city 1, and "1.6" under city_unit is unit 6 of city 1. Change a number here and those keys
// must change with it.
constexpr int kBarracksSlot = 11;
constexpr int kHospitalSlot = 12;
constexpr int kBarracksId = 9;
constexpr int kHospitalId = 10;
constexpr int kBallista = 6;
constexpr int kBarracksLocation = 0;
constexpr std::string_view kSiegeSpeedup = "pi_siege_speedup_60m";
constexpr std::string_view kHourSpeedup = "pi_speedup_60m";
constexpr std::string_view kList = "favor_tableview_popup.rml";
constexpr std::string_view kSiegeHorn = "pi_siege_march_speedup_half";
constexpr std::string_view kHorn = "pi_march_speedup_half";
constexpr std::int64_t kBot = sandbox::GameServer::kFirstBotId;

// The building is fetched anew on each call, so a wait sees it as it stands on that pass. The
// waits for the barracks and the hospital test the result for null before they read from it, since
// planted records take time to reach the client.
Ref<SyncedBuilding> at(int slot) {
    return City::current()->getBuildingAtSlot(slot);
}

double owned(std::string_view uid) {
    return FavorItem::GetByUID(uid)->getCount();
}

// Null means that nothing is being trained. The siege test starts a single order, so the first in
// the list is the ballista's.
Ref<SyncedTraining> training() {
    const std::vector<Ref<SyncedTraining>> orders = City::current()->getTrainInProgress();
    return orders.empty() ? nullptr : orders.front();
}

// Walks the tree depth first and cuts the prefix from each matching id: "use_btn_pi_speedup_60m"
// gives "pi_speedup_60m". A null element, as when the list is not found, adds nothing. The set
// folds repeats, so offered() can call this after each drag over rows it has already read.
void collectOffers(const Ref<rml::Element>& element, std::set<std::string>& uids) {
    if (!element)
        return;
    constexpr std::string_view kUse = "use_btn_";
    if (const std::string id = element->GetId(); id.starts_with(kUse))
        uids.insert(id.substr(kUse.size()));
    for (std::size_t child = 0; child < element->GetNumChildren(); ++child)
        collectOffers(element->GetChild(child), uids);
}

/// The items that the open list offers to use, from its top to its foot.
std::set<std::string> offered(TestClient& client, Screen& screen) {
    std::set<std::string> uids;
    // The loop ends at the first drag that brings no new item, with 30 passes as the ceiling. The
    // first pass is exempt: a list still empty would count 0 before and 0 after, and it gets one
    // drag and a short advance before the second look. The list is left scrolled, not back at its
    // top, so callers that go on to tap a row use showsSoon() first.
    for (int drag = 0; drag < 30; ++drag) {
        const std::size_t before = uids.size();
        collectOffers(screen.find("store_table"), uids);
        if (drag > 0 && uids.size() == before)
            break;
        screen.drag("store_table", {0, -300.0f});
        client.advance(0.3);
    }
    return uids;
}

/// The kingdom's refusal of a speed-up that the test sends itself, or empty when it took it.
std::optional<std::string> useSpeedup(TestClient& client, const std::string& action, const Value& params) {
    // The two fields are kept apart because a request that was taken and one not yet answered both
    // leave the refusal empty.
    struct Answer {
        bool came = false;
        std::optional<std::string> refusal;
    };
    // Both callbacks share ownership, so an answer that comes after the wait below has given up
    // still writes to live memory.
    const auto answer = std::make_shared<Answer>();
    NetController::GetInstance().netRequest({.controller = "speedup_inventory",
                                             .action = action,
                                             .params = params,
                                             .callback = [answer](const Value&) { answer->came = true; },
                                             ._onError =
                                                 [answer](const NetError& error) {
                                                     answer->came = true;
                                                     answer->refusal = error.error;
                                                 },
                                             ._noqueue = true,
                                             ._silent = true});
    // A missing answer fails the test here without stopping it, and the function then returns an
    // empty refusal. Callers test whether the optional holds a value, not its text, so a refusal
    // with an empty message would still count as one.
    EXPECT_TRUE(client.runUntil([&] { return answer->came; }));
    return answer->refusal;
}

/// The button of the one timer of the bar that counts running work, as against a queue left idle.
std::optional<std::string> busyTimerButton(Screen& screen) {
    // A row "timer_7" gives the button "timer_button_7". With two busy rows the variable would
    // hold the later one, perhaps for the wrong work, so the rows are counted and the result is
    // empty unless there is exactly one. Callers ask for it inside a wait, where empty just means
    // another pass.
    std::optional<std::string> button;
    int busy = 0;
    for (const Ref<rml::Element>& entry : screen.visibleWithClass("timer")) {
        const Ref<rml::Element> row = entry->GetParentNode();
        const std::string id = row ? row->GetId() : std::string();
        if (row->IsClassSet("idle") || !id.starts_with("timer_"))
            continue;
        ++busy;
        button = "timer_button_" + id.substr(std::string_view("timer_").size());
    }
    return busy == 1 ? button : std::nullopt;
}

// A failed ASSERT leaves only the function it stands in, and that function must return void.
// Callers therefore wrap this in ASSERT_NO_FATAL_FAILURE, which carries the stop up to the test.
void closeEverything(TestClient& client) {
    Popup::CloseAll();
    closeAllNavDocuments();
    ASSERT_TRUE(client.settle());
}

/// Siege engines are trained under a tier of speed-ups of their own: the training's button in the timer bar wears the
/// tier's look, its list offers the siege speed-ups alone, and the kingdom takes nothing else for it. The hospital's
/// work has no tier: its list leaves the siege speed-ups out, and the kingdom refuses them there.
TEST(SpeedupTiersJourney, SiegeTrainingTakesSiegeSpeedupsAloneAndHealingTakesNone) {
    Journey journey;
    ASSERT_TRUE(journey.reachGame());
    TestClient& client = journey.client;
    Screen& screen = journey.screen;
    const std::int64_t userId = User::current()->id();

    journey.sandbox.setRecords(userId,
                               {{"building",
                                 {{"1.11", {{"building_id", kBarracksId}, {"level", 3}, {"unlock_time", 0}}},
                                  {"1.12", {{"building_id", kHospitalId}, {"level", 1}, {"unlock_time", 0}}}}}});
    // The records are written on the sandbox's side and the client learns of them later. Opening
    // the barracks' page before then could find no building in the slot.
    ASSERT_TRUE(client.runUntil([] {
        return at(kBarracksSlot) && at(kBarracksSlot)->getLevel() == 3 && at(kHospitalSlot) &&
               at(kHospitalSlot)->isValid();
    }));

    BuildingDocuments::TryShow("building_c_urban_barracks");
    ASSERT_TRUE(showsSoon(client, screen, "unit_ballista"));
    screen.tap("unit_ballista");
    client.frame();
    // A tap that a loaded machine let fall while the page still settled is made again once no answer is awaited.
    auto lastTap = std::chrono::steady_clock::now() - std::chrono::seconds(10);
    // The predicate acts as well as looks. It checks for an order first, then taps only if no
    // request is pending, more than five real seconds have passed since the last tap, and the
    // button shows. lastTap starts ten seconds back, so the first tap is not held up. The pending
    // check keeps a slow answer from leading to a second order.
    ASSERT_TRUE(client.runUntil([&] {
        if (training())
            return true;
        if (NetController::GetInstance().pendingCount() == 0 &&
            std::chrono::steady_clock::now() - lastTap > std::chrono::seconds(5) && screen.isVisible("train_btn")) {
            screen.find("train_count")->SetValue("1");
            screen.find("train_count")->DispatchEvent("change");
            client.frame();
            screen.tap("train_btn");
            lastTap = std::chrono::steady_clock::now();
        }
        return false;
    }));
    ASSERT_EQ(training()->unit_id(), kBallista);
    ASSERT_NO_FATAL_FAILURE(closeEverything(client));

    ASSERT_TRUE(client.runUntil([&] { return !screen.visibleWithClass("tier_siege_btn").empty(); }))
        << "the siege training's speed-up wears its tier's look";
    screen.tap(screen.visibleWithClass("tier_siege_btn").front());
    ASSERT_TRUE(client.runUntil([&] { return screen.isVisible("use_btn_" + std::string(kSiegeSpeedup)); }));
    // The list is read to its foot because an item that is merely out of view would otherwise pass
    // for one that is not offered.
    const std::set<std::string> forTraining = offered(client, screen);
    EXPECT_TRUE(forTraining.contains(std::string(kSiegeSpeedup)));
    EXPECT_FALSE(forTraining.contains(std::string(kHourSpeedup))) << "a speed-up of no tier does not apply";
    screen.shoot("speedup_tier_training_list");

    // The speed-up of no tier, sent all the same, is refused and stays with the player.
    const double hours = owned(kHourSpeedup);
    // Training is named by two targets, the barracks' location and its slot. The healing request
    // further down gives a location alone, and the building request a slot alone.
    const Value trainingTarget{{"item_id", FavorItem::GetByUID(kHourSpeedup)->id()},
                               {"speedup_type", "Training"},
                               {"speedup_target", kBarracksLocation},
                               {"speedup_target_2", kBarracksSlot},
                               {"amount", 1},
                               {"buy", false}};
    EXPECT_TRUE(useSpeedup(client, "use_speedup_item", trainingTarget)) << "refused";
    EXPECT_EQ(owned(kHourSpeedup), hours);
    EXPECT_TRUE(training());

    // The siege speed-up takes the hour off and the ballista stands in the city.
    const double siege = owned(kSiegeSpeedup);
    ASSERT_TRUE(showsSoon(client, screen, "use_btn_" + std::string(kSiegeSpeedup)));
    screen.tap("use_btn_" + std::string(kSiegeSpeedup));
    ASSERT_TRUE(client.runUntil([] { return City::current()->countForUnit(kBallista) >= 1; }));
    // The spent item is waited for on its own, as it need not show on the same pass as the new
    // unit. A count of exactly one less shows that one tap used one item.
    EXPECT_TRUE(client.runUntil([&] { return owned(kSiegeSpeedup) == siege - 1; }));
    ASSERT_NO_FATAL_FAILURE(closeEverything(client));

    // The hospital heals four of the wounded; its speed-ups leave the siege ones out.
    BuildingDocuments::TryShow("building_c_urban_hospital");
    ASSERT_TRUE(showsSoon(client, screen, "heal_slider_1"));
    screen.find("heal_slider_1")->SetValue("4");
    screen.find("heal_slider_1")->DispatchEvent("change");
    client.frame();
    screen.tap("heal_btn");
    ASSERT_TRUE(client.runUntil([] { return bool(City::current()->getHealInProgress()); }));
    ASSERT_NO_FATAL_FAILURE(closeEverything(client));
    // The ballista's training has ended by now, so healing is the one busy row and
    // busyTimerButton() can name it. A search by tier class, as used for the training, would not
    // find a button that wears no tier.
    ASSERT_TRUE(client.runUntil([&] { return busyTimerButton(screen).has_value(); })) << screen.text("timers");
    const std::string healingButton = *busyTimerButton(screen);
    EXPECT_FALSE(screen.hasClass(healingButton, "tier_siege_btn"));
    screen.tap(healingButton);
    // An open popup may still be unfilled, and an empty list would let the check that siege
    // speed-ups are left out pass without meaning anything. The wait therefore asks for at least
    // one offer.
    ASSERT_TRUE(client.runUntil([&] { return screen.isOpen(kList) && !offered(client, screen).empty(); }));
    const std::set<std::string> forHealing = offered(client, screen);
    EXPECT_TRUE(forHealing.contains(std::string(kHourSpeedup)));
    EXPECT_FALSE(forHealing.contains(std::string(kSiegeSpeedup))) << "healing has no tier";

    const double siegeLeft = owned(kSiegeSpeedup);
    // This is the training's refusal turned round: there an item of no tier was sent to siege
    // work, here a siege item is sent to work of no tier. The target is read from the heal in
    // progress, which must still be running at this point.
    const Value healingTarget{{"item_id", FavorItem::GetByUID(kSiegeSpeedup)->id()},
                              {"speedup_type", "Healing"},
                              {"speedup_target", City::current()->getHealInProgress()->location()},
                              {"amount", 1},
                              {"buy", false}};
    EXPECT_TRUE(useSpeedup(client, "use_speedup_item", healingTarget)) << "refused";
    EXPECT_EQ(owned(kSiegeSpeedup), siegeLeft);
    EXPECT_TRUE(City::current()->getHealInProgress());
}

/// The barracks' third level is siege work: its upgrade, sped up from the barracks' page, offers the siege speed-ups
/// alone, and the kingdom takes them for it.
TEST(SpeedupTiersJourney, TheBarracksUpgradeToSiegeWorkTakesSiegeSpeedups) {
    Journey journey;
    ASSERT_TRUE(journey.reachGame());
    TestClient& client = journey.client;
    Screen& screen = journey.screen;
    const std::int64_t userId = User::current()->id();

    // The barracks is planted at level 2, one short of the siege level, so the upgrade started
    // below is the one that leads to level 3.
    journey.sandbox.setRecords(
        userId,
        {{"building",
          {{"1.1", {{"level", 3}}}, {"1.11", {{"building_id", kBarracksId}, {"level", 2}, {"unlock_time", 0}}}}}});
    ASSERT_TRUE(client.runUntil(
        [] { return at(1)->getLevel() == 3 && at(kBarracksSlot) && at(kBarracksSlot)->getLevel() == 2; }));
    const BuildingContext upgrade = BuildingUtils::GetCityBuildingContext(
        {.uid = at(kBarracksSlot)->uid(), .slot_id = kBarracksSlot, .building = at(kBarracksSlot)},
        BuildingUtils::kUpgrade);
    BuildingUtils::Upgrade(upgrade, {}, BuildingUtils::GetDefaultUpgradeCallbacks(upgrade));
    // The next step rewrites the sandbox's record of this upgrade. The wait therefore asks for
    // _expected to clear as well, not just for the building to show as in progress.
    ASSERT_TRUE(client.runUntil([] { return at(kBarracksSlot)->isInProgress() && !at(kBarracksSlot)->_expected(); }));
    // Half an hour of work, which a siege hour finishes.
    const double ends = journey.sandbox.advanceClock(0) + 1800;
    // Advancing the clock by 0 moves nothing and returns the kingdom's present time, so the end
    // lies 1800 seconds ahead of it. An hour's speed-up is worth 3600, so a single item covers
    // what is left. The wait that follows makes sure the client works from the new end before the
    // list is opened.
    journey.sandbox.setRecords(userId, {{"building", {{"1.11", {{"ends", ends}}}}}});
    ASSERT_TRUE(client.runUntil([&] { return at(kBarracksSlot)->ends() == ends; }));
    ASSERT_NO_FATAL_FAILURE(closeEverything(client));

    ASSERT_TRUE(client.runUntil([&] { return !screen.visibleWithClass("tier_siege_btn").empty(); }))
        << "the upgrade's speed-up wears its tier's look";
    // Here the list is reached from the building's own page. The timer bar's button is checked
    // just above for its look and is not tapped.
    BuildingDocuments::TryShow("building_c_urban_barracks");
    ASSERT_TRUE(showsSoon(client, screen, "speedup_btn"));
    screen.tap("speedup_btn");
    ASSERT_TRUE(client.runUntil([&] { return screen.isVisible("use_btn_" + std::string(kSiegeSpeedup)); }));
    const std::set<std::string> forUpgrade = offered(client, screen);
    EXPECT_TRUE(forUpgrade.contains(std::string(kSiegeSpeedup)));
    EXPECT_FALSE(forUpgrade.contains(std::string(kHourSpeedup)));
    screen.shoot("speedup_tier_building_list");

    const double hours = owned(kHourSpeedup);
    const Value buildingTarget{{"item_id", FavorItem::GetByUID(kHourSpeedup)->id()},
                               {"speedup_type", "Building"},
                               {"speedup_target", kBarracksSlot},
                               {"amount", 1},
                               {"buy", false}};
    EXPECT_TRUE(useSpeedup(client, "use_speedup_item", buildingTarget)) << "refused";
    EXPECT_EQ(owned(kHourSpeedup), hours);

    const double siege = owned(kSiegeSpeedup);
    ASSERT_TRUE(showsSoon(client, screen, "use_btn_" + std::string(kSiegeSpeedup)));
    screen.tap("use_btn_" + std::string(kSiegeSpeedup));
    // Level 3 can only come from the upgrade being finished, since the record was planted at 2 and
    // the later change to it touched nothing but its end.
    ASSERT_TRUE(client.runUntil([] { return at(kBarracksSlot)->getLevel() == 3; }));
    EXPECT_TRUE(client.runUntil([&] { return owned(kSiegeSpeedup) == siege - 1; }));
}

/// A march that hauls siege engines takes the siege horns alone: its speed-ups, opened from its row of the city's timer
/// bar, leave the common horn out, and the kingdom refuses it.
TEST(SpeedupTiersJourney, AMarchOfSiegeEnginesTakesTheSiegeHornAlone) {
    Journey journey;
    ASSERT_TRUE(journey.reachGame());
    TestClient& client = journey.client;
    Screen& screen = journey.screen;
    const std::int64_t userId = User::current()->id();

    journey.sandbox.setRecords(userId,
                               {{"city_unit", {{"1.6", {{"city_id", 1}, {"unit_id", kBallista}, {"unit_count", 5}}}}}});
    ASSERT_TRUE(client.runUntil([] { return City::current()->countForUnit(kBallista) == 5; }));
    // The march's target is the bot's home tile, read from the sandbox's saved state. Its city is
    // brought into view on the map before getTileData() is asked for the tile, because the
    // formation screen opens on that tile's data.
    const TileLocation botHome =
        TileLocation::From(Fields(journey.sandbox.savedPlayer(kBot)["records"]["city"]["1"]["map"]));
    ASSERT_TRUE(seesCityOnTheMap(journey, botHome, kBot));

    // The kingdom's time stands while the march is on its way, so that it is still out when its speed-ups open.
    journey.sandbox.holdClock();
    const WorldMapTileData tile = WorldScene::GetInstance()->getController()->getTileData(
        WorldMapLocation::IdFromParts(botHome.province_id, botHome.chunk_id, botHome.tile_id));
    FormationScreen::Open(tile, WorldMapArmyGlobals::type::ATTACK);
    ASSERT_TRUE(client.runUntil([&] { return screen.isOpen(FormationScene::kDocument); }));
    const Ref<FormationDocument> formation =
        DocumentController::Of<FormationDocument>(screen.document(FormationScene::kDocument));
    ASSERT_TRUE(formation);
    // The count is read back before sending. With no ballista allocated the march would haul no
    // siege engines, and the tier under test would not apply to it.
    formation->allocate(kBallista, 5);
    ASSERT_EQ(formation->allocated(kBallista), 5);
    screen.tap("send_btn");
    // No hero is added to the formation, so sending raises a warning first and the march leaves on
    // the second button.
    ASSERT_TRUE(client.runUntil([&] { return screen.isOpen("no_hero_warning_popup.rml"); }));
    screen.tap("send_anyway_btn");
    // The army is looked up on each call instead of being held, so the waits below follow what the
    // client has at that moment. The result is null while there is no attack, and as the test
    // sends one attack, the first match is the right one.
    const auto march = [] {
        for (const Ref<Army>& army : Army::GetAll())
            if (army->type() == WorldMapArmyGlobals::type::ATTACK)
                return army;
        return Ref<Army>();
    };
    // An army and its units are separate objects joined by army_id, so finding the army does not
    // mean that its units are there. The wait goes on until the ballista is found among them,
    // since what the march hauls is the point of the test.
    ASSERT_TRUE(client.runUntil([&] {
        if (!march())
            return false;
        for (const Ref<ArmyUnit>& units : ArmyUnit::GetAll())
            if (units->army_id() == march()->id() && units->unit_id() == kBallista)
                return true;
        return false;
    }));

    // Back in the city, the march's row of the timer bar opens its speed-ups.
    screen.tap("nav_scene");
    ASSERT_TRUE(client.runUntil([] { return SceneManager::GetInstance().getActiveSceneName() == "City"; }));
    ASSERT_NO_FATAL_FAILURE(closeEverything(client));
    // This test starts no training, healing or building work, so the march is the one busy row
    // that busyTimerButton() needs.
    ASSERT_TRUE(client.runUntil([&] { return busyTimerButton(screen).has_value(); })) << screen.text("timers");
    screen.tap(*busyTimerButton(screen));
    ASSERT_TRUE(client.runUntil([&] { return screen.isOpen(kList) && !offered(client, screen).empty(); }));
    const std::set<std::string> forMarch = offered(client, screen);
    EXPECT_TRUE(forMarch.contains(std::string(kSiegeHorn)));
    EXPECT_FALSE(forMarch.contains(std::string(kHorn))) << "the common horn does not move siege engines";
    screen.shoot("speedup_tier_march_list");

    const double horns = owned(kHorn);
    // The request names the army by a key made from its city's id and its own, while the item goes
    // by its plain id.
    const std::string armyKey = SyncedData::MakeKey(march()->city_id(), march()->id());
    EXPECT_TRUE(useSpeedup(client, "use_march_speedup",
                           {{"item_id", FavorItem::GetByUID(kHorn)->id()}, {"army_id", armyKey}, {"buy", false}}))
        << "refused";
    EXPECT_EQ(owned(kHorn), horns);

    // The arrival is noted after the common horn was refused and before the siege horn is used, so
    // a change can be put down to the siege horn.
    const double arrives = march()->dest_time();
    const double siegeHorns = owned(kSiegeHorn);
    ASSERT_TRUE(showsSoon(client, screen, "use_btn_" + std::string(kSiegeHorn)));
    screen.tap("use_btn_" + std::string(kSiegeHorn));
    // dest_time is a moment, not a countdown, so the passing of time does not lower it. The test
    // asks that the arrival moves earlier, not by how much, and checks march() for null on each
    // pass before reading it.
    ASSERT_TRUE(client.runUntil([&] { return march() && march()->dest_time() < arrives; }));
    EXPECT_TRUE(client.runUntil([&] { return owned(kSiegeHorn) == siegeHorns - 1; }));
}

} // namespace
} // namespace veldrane
