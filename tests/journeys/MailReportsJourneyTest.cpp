/*
 * Drives one or two game clients against a shared sandbox server and checks the mail report that
 * follows each event: a raised shield, a trade caravan, a missile that hits or misses, a hero
 * released. The tests share one shape: prepare saved records in the sandbox, trigger the event
 * through the interface, a net request or a sandbox command, wait for its effect, then open the
 * report by its localised subject and compare its texts. Where something travels, the sandbox
 * clock is held and moved by hand, so that steps can happen before an arrival. Static accessors
 * such as User::current() and Army::GetAll() follow the active client, so a test activates a
 * player's client before acting or waiting as that player.
 */
#include "framework/core/format/TimeFormatter.h"
#include "framework/data/User.h"
#include "framework/engine/Localizator.h"
#include "framework/net/NetController.h"
#include "framework/scene/SceneManager.h"
#include "framework/scene/navigation/DocumentStack.h"
#include "game/city/City.h"
#include "game/city/buffs/Buff.h"
#include "game/items/catalogue/FavorItem.h"
#include "game/items/catalogue/use/ItemUse.h"
#include "game/items/icons/ItemComponents.h"
#include "game/military/marches/Army.h"
#include "game/world/TileLocation.h"
#include "game/world/WorldCoordinates.h"
#include "game/world/WorldMapTile.h"
#include "game/world/WorldScene.h"
#include "game/world/WorldUtils.h"
#include "platform/app/ServerTime.h"
#include "support/Journey.h"
#include "support/Meetings.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>

namespace veldrane {
namespace {

// Passed as the limit to each runUntil below, so that a condition which does not come about ends
// the wait and fails the check around it.
constexpr double kPatience = TestClient::kPatience;
/// Where the journey puts each player's market.
constexpr const char* kMarketSlot = "1.12";
// The building_id written into the market slot's record; the slot string above is that record's
// key.
constexpr int kMarket = 13;

/// The texts that the report's page shows, none of them a text key left unlocalised.
void expectNoRawKeys(const Screen& screen, std::initializer_list<std::string_view> ids) {
    // The checks are EXPECTs, so one bad label does not hide the others. An unlocalised key such
    // as "tradereport_heading" is caught because it contains "report_"; a key without that piece,
    // such as "cur_wood_name", would pass, and for that reason the goods and troops are compared
    // separately.
    for (const std::string_view id : ids) {
        const std::string shown = screen.text(id);
        EXPECT_FALSE(shown.empty()) << id;
        EXPECT_EQ(shown.find("report_"), std::string::npos) << id << " reads " << shown;
    }
}

// Gives the first army of the active client, or null when it has none, so it serves both as a
// value and as a condition to wait on. It does not check that there is just one army: the tests
// keep to a single march at a time.
Ref<Army> onlyArmy() {
    const std::vector<Ref<Army>> armies = Army::GetAll();
    return armies.empty() ? nullptr : armies.front();
}

// Presses back at most four times, letting the client run after each press and stopping as soon as
// the document has closed. The remaining navigation documents are then closed whatever the
// outcome, so that the next openReport starts without leftovers.
void leaveReport(Journey& journey, const std::string& document) {
    for (int i = 0; i < 4 && journey.screen.isOpen(document); ++i) {
        journey.screen.pressBack();
        journey.client.advance(0.5);
    }
    closeAllNavDocuments();
}

/// A player raises a peace shield from the combat items: the kingdom files a report of it, whose row tells for how long
/// and whose page names the item and when the shield ends.
/// Where the player's city stands, as the sandbox keeps it.
std::optional<TileLocation> cityOf(const SandboxProcess& sandbox, std::int64_t userId) {
    // Reads the server's saved records and not a client's copy, so it works for either player
    // whichever client is active. Records with a province_id of zero or less are passed over, and
    // the first one left gives the location.
    for (const auto& [key, record] : sandbox.savedPlayer(userId)["records"]["city"].fields())
        if (record["map"]["province_id"].integer() > 0)
            return TileLocation{.province_id = record["map"]["province_id"].integer(),
                                .chunk_id = record["map"]["chunk_id"].integer(),
                                .tile_id = record["map"]["tile_id"].integer()};
    // Reached when no city record has a place on the map; callers assert on the result before
    // using its fields.
    return std::nullopt;
}

TEST(MailReportsJourney, APeaceShieldRaisedFromTheItemsIsReported) {
    Journey journey;
    ASSERT_TRUE(journey.reachGame());
    const FavorItem* truce = FavorItem::GetByUID("pi_truce_8h");
    ASSERT_TRUE(truce);
    // The count before use is the baseline for the wait below, which expects exactly one item
    // fewer.
    const double before = truce->getCount();
    ASSERT_GE(before, 1);
    for (const char* id : {"nav_items", "my_items_tab", "combat_tab"}) {
        ASSERT_TRUE(showsSoon(journey.client, journey.screen, id)) << id;
        journey.screen.tap(id);
        journey.client.advance(0.5);
    }
    const std::string button = "use_btn_pi_truce_8h";
    // The row may lie outside the part of the table that is built, so the list is dragged until
    // the button exists. The first five drags go one way and the other fifteen the opposite way,
    // which covers the list wherever it stood at the start.
    for (int drag = 0; drag < 20 && !journey.screen.find(button); ++drag) {
        journey.screen.drag("store_table", {0, drag < 5 ? 300.0f : -300.0f});
        journey.client.advance(0.5);
    }
    journey.screen.tap(button);
    // The item's count and the buff are waited for separately, since both must reach the client
    // before the shield counts as raised.
    ASSERT_TRUE(journey.client.runUntil([&] { return truce->getCount() == before - 1; }, kPatience));
    ASSERT_TRUE(journey.client.runUntil([] { return Buff::HasActiveBuff("buff_truce"); }, kPatience));
    closeAllNavDocuments();

    // The subject is composed from the same text keys as the report, with the count 8 and the unit
    // for hours, and is then used to find the mail. The literal comparison after it proves that
    // the placeholders were really filled in, which a comparison between two localised strings
    // could not show.
    const std::string subject = localize("peaceshieldreport_subject",
                                         {{"count", 8}, {"time_unit_text", localize("peaceshieldreport_unit_hours")}});
    EXPECT_EQ(subject, "Shielded for 8 hours");
    ASSERT_TRUE(openReport(journey.client, journey.screen, subject, "peace_shield_report.rml"));
    Screen& screen = journey.screen;
    EXPECT_EQ(screen.text("report_title"), localize("peaceshieldreport_heading"));
    EXPECT_EQ(screen.text("from_label"), localize("peaceshieldreport_title"));
    EXPECT_EQ(screen.text("subject_label"), subject);
    EXPECT_TRUE(screen.isVisible("shield_item_block"));
    const std::optional<std::string> itemTitle = ComItemTitle::GetTitle("pi_truce_8h", std::nullopt, 1);
    ASSERT_TRUE(itemTitle);
    EXPECT_EQ(screen.text("shield_item"), *itemTitle);
    // Guards against a title that merely echoes the item's identifier, which the equality above
    // would accept on both sides.
    EXPECT_EQ(itemTitle->find("pi_truce"), std::string::npos) << "the item by its name";
    EXPECT_TRUE(screen.text("shield_end").starts_with("Lasts until ")) << screen.text("shield_end");
    expectNoRawKeys(screen, {"report_title", "from_label", "subject_label", "body_label", "shield_item", "shield_end"});
    journey.client.frames(3);
    screen.shoot("mail_report_peace_shield");
    leaveReport(journey, "peace_shield_report.rml");
}

/// A member sends another wood by caravan: when it arrives the sender's report tells whom it reached, and the member's
/// who sent it, each with the goods and the other's city. A second caravan, whose member leaves the alliance on its
/// way, turns back with its goods, and the sender's report says so.
TEST(MailReportsJourney, ACaravanIsReportedToItsSenderAndToTheMember) {
    Journey first;
    ASSERT_TRUE(first.reachGame());
    // Taken before the second journey starts, because from then on User::current() is the other
    // player.
    const std::int64_t sender = User::current()->id();
    ASSERT_TRUE(foundAlliance(first.client, first.screen, "Wagoners", "WGN"));
    closeAllNavDocuments();
    // Built on the first journey's sandbox, so both clients play in one kingdom, and first.sandbox
    // can read and change the records of either player.
    Journey second(first.sandbox);
    ASSERT_TRUE(second.reachGame());
    const std::int64_t member = User::current()->id();
    // The alliance was founded with the tag "WGN" and is joined here as "wgn", so this step also
    // relies on the tag being matched without regard to case.
    ASSERT_TRUE(joinAllianceByTag(second.client, second.screen, "wgn"));
    closeAllNavDocuments();
    const std::string senderName = first.sandbox.savedPlayer(sender)["records"]["empire"]["1"]["name"].text();
    const std::string memberName = first.sandbox.savedPlayer(member)["records"]["empire"]["1"]["name"].text();

    first.client.activate();
    // Gives the sender what a trade needs without playing up to it: a level 1 market that is
    // already unlocked, and a resource amount of 9,000 * 3600 = 32,400,000.
    first.sandbox.setRecords(
        sender, {{"building", {{kMarketSlot, {{"building_id", kMarket}, {"level", 1}, {"unlock_time", 0}}}}},
                 {"CityResource", {{"1.2", {{"amount", 9'000 * 3600}}}}}});
    // Waiting for the cap of 5000 shows that the client has taken in the new market. Both loads
    // sent later, 1000 and 500, fit under it.
    ASSERT_TRUE(first.client.runUntil([] { return City::current()->getTradeCapForTier(1) == 5000; }, kPatience));
    // What the trade page sends for the wood chosen on it.
    const auto sendWood = [&](int amount) {
        // The callback writes to this local by reference, so the lambda waits for the answer
        // before it returns. The resources travel as JSON text inside a string: an amount of 1000
        // gives {"cur_wood": 1000}. Waiting for the army as well ensures that the march has
        // reached the client.
        bool answered = false;
        NetController::GetInstance().netRequest(
            {.controller = "march",
             .action = "trade",
             .params = {{"member_id", member}, {"resources", "{\"cur_wood\": " + std::to_string(amount) + "}"}},
             .callback = [&](const Value&) { answered = true; }});
        EXPECT_TRUE(first.client.runUntil([&] { return answered && onlyArmy(); }, kPatience));
    };
    // The clock is held before the caravan leaves, and the returned time is the starting point for
    // working out how far to move it.
    const double sentAt = first.sandbox.holdClock();
    sendWood(1000);
    // The check inside sendWood is an EXPECT and does not stop the test, so this one does, before
    // dest_time() is called on a null army.
    ASSERT_TRUE(onlyArmy());
    // Moves the clock one past the arrival. With sentAt 1000 and a dest_time of 1060 the step is
    // 60 + 1, which leaves the clock at 1061. The max keeps the step from going backwards if the
    // arrival has already passed.
    first.sandbox.advanceClock(std::max(0.0, onlyArmy()->dest_time() - sentAt) + 1);
    ASSERT_TRUE(first.client.runUntil([] { return onlyArmy() && onlyArmy()->isReturning(); }, kPatience));
    // On the way back the same army has a new dest_time. advanceClock(0) reads the held clock
    // without moving it, so the step is measured from the present time and not from sentAt, which
    // is out of date by now.
    first.sandbox.advanceClock(std::max(0.0, onlyArmy()->dest_time() - first.sandbox.advanceClock(0)) + 1);
    // The army leaves the list when the caravan is home, which also clears the way for onlyArmy()
    // to mean the second caravan later.
    ASSERT_TRUE(first.client.runUntil([] { return !onlyArmy(); }, kPatience));

    const std::string delivered = localize("tradereport_title_delivered", {{"name", memberName}});
    ASSERT_TRUE(openReport(first.client, first.screen, delivered, "trading_resources_email.rml"));
    Screen& screen = first.screen;
    EXPECT_EQ(screen.text("report_title"), localize("tradereport_heading"));
    EXPECT_EQ(screen.text("report_status"), localize("tradereport_status_delivered"));
    EXPECT_EQ(screen.text("partner_label"), localize("tradereport_partner_to"));
    EXPECT_EQ(screen.text("partner_name"), memberName);
    EXPECT_TRUE(screen.isVisible("partner_goto")) << "the member's city, to go to";
    // Looks for the amount with its thousands separator together with the resource's localised
    // name, as a part of the goods text, so other wording around it does not matter.
    EXPECT_NE(screen.text("goods").find("1,000 " + localize("cur_wood_name")), std::string::npos)
        << screen.text("goods");
    expectNoRawKeys(screen, {"report_title", "report_status", "from_label", "subject_label", "body_label",
                             "partner_label", "partner_location", "goods"});
    first.client.frames(3);
    screen.shoot("mail_report_trade_delivered");
    leaveReport(first, "trading_resources_email.rml");

    // From here the static accessors and the mail belong to the member, whose report names the
    // sender as the partner and uses the "received" texts for the same goods.
    second.client.activate();
    const std::string received = localize("tradereport_title_received", {{"name", senderName}});
    ASSERT_TRUE(openReport(second.client, second.screen, received, "trading_resources_email.rml"));
    EXPECT_EQ(second.screen.text("report_status"), localize("tradereport_status_received"));
    EXPECT_EQ(second.screen.text("partner_label"), localize("tradereport_partner_from"));
    EXPECT_EQ(second.screen.text("partner_name"), senderName);
    EXPECT_NE(second.screen.text("goods").find("1,000 " + localize("cur_wood_name")), std::string::npos);
    expectNoRawKeys(second.screen, {"report_status", "from_label", "subject_label", "body_label", "goods"});
    second.client.frames(3);
    second.screen.shoot("mail_report_trade_received");
    leaveReport(second, "trading_resources_email.rml");

    // The second caravan sets out, and the member leaves the alliance before it comes.
    first.client.activate();
    // The clock is still held from the first caravan, so reading it gives the second one's
    // departure time.
    const double again = first.sandbox.advanceClock(0);
    sendWood(500);
    ASSERT_TRUE(onlyArmy());
    // Kept in a local because the next line switches to the member's client, where onlyArmy()
    // would no longer look at the sender's marches.
    const double arrives = onlyArmy()->dest_time();
    second.client.activate();
    bool left = false;
    // The clock stands still while the member leaves, so the departure from the alliance is sure
    // to come before the caravan arrives.
    NetController::GetInstance().netRequest(
        {.controller = "alliance", .action = "leave_alliance", .callback = [&](const Value&) { left = true; }});
    ASSERT_TRUE(second.client.runUntil([&] { return left; }, kPatience));
    first.client.activate();
    // Brings the caravan to its destination after the member has left. It must then show as
    // returning, as in the delivered case; the report opened further down is what tells the two
    // apart.
    first.sandbox.advanceClock(std::max(0.0, arrives - again) + 1);
    ASSERT_TRUE(first.client.runUntil([] { return onlyArmy() && onlyArmy()->isReturning(); }, kPatience));
    first.sandbox.advanceClock(std::max(0.0, onlyArmy()->dest_time() - first.sandbox.advanceClock(0)) + 1);
    ASSERT_TRUE(first.client.runUntil([] { return !onlyArmy(); }, kPatience));
    // Released once both legs are done, so that time runs normally for the rest of the test.
    first.sandbox.holdClock(false);
    const std::string returned = localize("tradereport_title_returned", {{"name", memberName}});
    ASSERT_TRUE(openReport(first.client, first.screen, returned, "trading_resources_email.rml"));
    EXPECT_EQ(screen.text("report_status"), localize("tradereport_status_returned"));
    EXPECT_EQ(screen.text("partner_name"), memberName);
    // The whole load of 500 is expected back, in contrast to the first caravan, whose goods stayed
    // with the member.
    EXPECT_NE(screen.text("goods").find("500 " + localize("cur_wood_name")), std::string::npos) << screen.text("goods");
    EXPECT_EQ(screen.text("body_label"), localize("tradereport_body_returned"));
    first.client.frames(3);
    screen.shoot("mail_report_trade_returned");
    // The report's "go to" takes the sender to the member's city on the map.
    const std::optional<TileLocation> city = cityOf(first.sandbox, member);
    ASSERT_TRUE(city) << "the member has a city on the map";
    EXPECT_EQ(screen.text("partner_location"),
              WorldUtils::getCoordinateString(city->province_id, city->chunk_id, city->tile_id));
    screen.tap("partner_goto");
    // The scene change and the camera's move take time, so the condition is polled. The world or
    // its centre tile may still be null in between, hence the checks before the fields are read.
    // All three parts of the location must match.
    ASSERT_TRUE(first.client.runUntil(
        [&] {
            const Ref<WorldScene> world = WorldScene::GetInstance();
            const Ref<WorldMapTile> centre = world ? world->getCenterTile() : nullptr;
            return SceneManager::GetInstance().getActiveSceneName() == "Field" && centre &&
                   centre->province_id == city->province_id && centre->chunk_id == city->chunk_id &&
                   centre->tile_id == city->tile_id;
        },
        kPatience))
        << "the map shows the member's city";
}

/// A player's missile at another player's city: its owner is warned at the launch and told of the troops lost when it
/// lands, and the launcher is told what it killed.
TEST(MailReportsJourney, AMissileAtAPlayersCityWarnsItsOwnerAndReportsTheStrikeToBothSides) {
    Journey first;
    ASSERT_TRUE(first.reachGame());
    const std::int64_t launcher = User::current()->id();
    Journey second(first.sandbox);
    ASSERT_TRUE(second.reachGame());
    const std::int64_t target = User::current()->id();
    // No missile falls on a new player under its shield.
    setNewPlayerShield(first.sandbox, target, false);
    const std::string launcherName = first.sandbox.savedPlayer(launcher)["records"]["empire"]["1"]["name"].text();
    const std::string targetName = first.sandbox.savedPlayer(target)["records"]["empire"]["1"]["name"].text();
    const std::optional<TileLocation> from = cityOf(first.sandbox, launcher);
    const std::optional<TileLocation> city = cityOf(first.sandbox, target);
    // Both locations are dereferenced from here on, in the records, the launch request and the
    // expected coordinates.
    ASSERT_TRUE(from && city);
    // The target's city holds 100 swordsmen; the strike missile kills half of them at most.
    first.sandbox.setRecords(target, {{"city_unit", {{"1.1", {{"unit_count", 100}}}}}});
    // Puts a missile in the launcher's slot 1, the slot that the launch request names, with both
    // of its timestamps at 0 and the launcher's own city as its place.
    first.sandbox.setRecords(launcher, {{"EmpireMissile",
                                         {{"1",
                                           {{"missile_id", 1},
                                            {"state", 1},
                                            {"prepare_ts", 0},
                                            {"ready_ts", 0},
                                            {"province_id", from->province_id},
                                            {"chunk_id", from->chunk_id},
                                            {"tile_id", from->tile_id}}}}}});

    first.client.activate();
    // Holding the clock before the launch keeps the missile in flight while the other client opens
    // and reads the warning. The time is kept to work out the step to the landing.
    const double launchedAt = first.sandbox.holdClock();
    // What the silo's aim sends once the target is confirmed.
    bool answered = false;
    NetController::GetInstance().netRequest({.controller = "missile",
                                             .action = "launch",
                                             .params = {{"slot_id", 1},
                                                        {"province_id", city->province_id},
                                                        {"chunk_id", city->chunk_id},
                                                        {"tile_id", city->tile_id}},
                                             .callback = [&](const Value&) { answered = true; }});
    ASSERT_TRUE(first.client.runUntil([&] { return answered && onlyArmy(); }, kPatience)) << "the missile flies";
    // Read while the launcher's client is active. It is used twice: for the arrival time that the
    // warning should show, and for moving the clock to the landing.
    const double lands = onlyArmy()->dest_time();

    second.client.activate();
    const std::string warned = localize("missiletargetedreport_title", {{"name", launcherName}});
    ASSERT_TRUE(openReport(second.client, second.screen, warned, "missile_targeted_report.rml"));
    EXPECT_EQ(second.screen.text("report_title"), localize("missiletargetedreport_heading"));
    EXPECT_EQ(second.screen.text("launcher_name"), launcherName);
    EXPECT_EQ(second.screen.text("missile_name"), localize("missile_pve_attack_1_name"));
    EXPECT_EQ(second.screen.text("from_location"),
              WorldUtils::getCoordinateString(from->province_id, from->chunk_id, from->tile_id));
    // The target's page must show the same moment as the launcher's army holds, so this compares
    // the two players' views of one flight.
    EXPECT_EQ(second.screen.text("arrival"),
              localize("missiletargetedreport_arrival", {{"time", TimeFormatter::FormatLocalizedTimestampStr(lands)}}));
    expectNoRawKeys(second.screen, {"report_title", "from_label", "subject_label", "body_label", "arrival"});
    second.client.frames(3);
    second.screen.shoot("mail_report_missile_targeted");
    leaveReport(second, "missile_targeted_report.rml");

    first.client.activate();
    first.sandbox.advanceClock(std::max(0.0, lands - launchedAt) + 1);
    // A missile has no return leg, so its army simply disappears at the landing, and there is no
    // second clock step as there is for a caravan.
    ASSERT_TRUE(first.client.runUntil([] { return !onlyArmy(); }, kPatience)) << "the missile lands";
    first.sandbox.holdClock(false);
    const std::string struck = localize("missilereport_title", {{"name", targetName}});
    ASSERT_TRUE(openReport(first.client, first.screen, struck, "v_missile_report.rml"));
    // Half of the 100 swordsmen is 50. The same line is looked for in the reports of both sides,
    // so they must agree on the loss.
    const std::string lostLine = localize("unit_swordsman_name") + ": 50";
    EXPECT_EQ(first.screen.text("target_name"), targetName);
    EXPECT_NE(first.screen.text("troops").find(lostLine), std::string::npos) << first.screen.text("troops");
    EXPECT_EQ(first.screen.text("target_location"),
              WorldUtils::getCoordinateString(city->province_id, city->chunk_id, city->tile_id));
    expectNoRawKeys(first.screen, {"report_title", "from_label", "subject_label", "body_label", "troops"});
    first.client.frames(3);
    first.screen.shoot("mail_report_missile_struck");
    leaveReport(first, "v_missile_report.rml");

    second.client.activate();
    const std::string hit = localize("missilehitreport_title", {{"name", launcherName}});
    ASSERT_TRUE(openReport(second.client, second.screen, hit, "missile_hit_report.rml"));
    EXPECT_EQ(second.screen.text("report_title"), localize("missilehitreport_heading"));
    EXPECT_NE(second.screen.text("troops").find(lostLine), std::string::npos) << second.screen.text("troops");
    // Checks the saved record as well as the mail: 100 - 50 leaves 50 in the city.
    EXPECT_EQ(first.sandbox.savedPlayer(target)["records"]["city_unit"]["1.1"]["unit_count"].integer(), 50)
        << "the troops that the report counts are gone";
    expectNoRawKeys(second.screen, {"report_title", "from_label", "subject_label", "body_label", "troops"});
    second.client.frames(3);
    second.screen.shoot("mail_report_missile_hit");
    // The launcher's city, to go to.
    second.screen.tap("from_goto");
    ASSERT_TRUE(second.client.runUntil(
        [&] {
            const Ref<WorldScene> world = WorldScene::GetInstance();
            const Ref<WorldMapTile> centre = world ? world->getCenterTile() : nullptr;
            return SceneManager::GetInstance().getActiveSceneName() == "Field" && centre &&
                   centre->province_id == from->province_id && centre->chunk_id == from->chunk_id &&
                   centre->tile_id == from->tile_id;
        },
        kPatience))
        << "the map shows the launcher's city";
}

/// A player's missile at another player's city, whose owner takes the warning and moves the city away with a random
/// teleport before the missile lands: it strikes nothing, and each side's report says that it missed, naming the other
/// side and the tile it came down on.
TEST(MailReportsJourney, AMissileWhoseTargetMovedAwayMissesAndBothSidesAreTold) {
    Journey first;
    ASSERT_TRUE(first.reachGame());
    const std::int64_t launcher = User::current()->id();
    Journey second(first.sandbox);
    ASSERT_TRUE(second.reachGame());
    const std::int64_t target = User::current()->id();
    // No missile falls on a new player under its shield.
    setNewPlayerShield(first.sandbox, target, false);
    const std::string launcherName = first.sandbox.savedPlayer(launcher)["records"]["empire"]["1"]["name"].text();
    const std::string targetName = first.sandbox.savedPlayer(target)["records"]["empire"]["1"]["name"].text();
    const std::optional<TileLocation> from = cityOf(first.sandbox, launcher);
    const std::optional<TileLocation> city = cityOf(first.sandbox, target);
    ASSERT_TRUE(from && city);
    // The 100 swordsmen are there to show a miss: the count must still be 100 after the missile
    // comes down.
    first.sandbox.setRecords(target, {{"city_unit", {{"1.1", {{"unit_count", 100}}}}}});
    first.sandbox.setRecords(launcher, {{"EmpireMissile",
                                         {{"1",
                                           {{"missile_id", 1},
                                            {"state", 1},
                                            {"prepare_ts", 0},
                                            {"ready_ts", 0},
                                            {"province_id", from->province_id},
                                            {"chunk_id", from->chunk_id},
                                            {"tile_id", from->tile_id}}}}}});

    first.client.activate();
    // With the clock held, the owner can move the city at leisure and still be ahead of the
    // landing.
    const double launchedAt = first.sandbox.holdClock();
    bool answered = false;
    NetController::GetInstance().netRequest({.controller = "missile",
                                             .action = "launch",
                                             .params = {{"slot_id", 1},
                                                        {"province_id", city->province_id},
                                                        {"chunk_id", city->chunk_id},
                                                        {"tile_id", city->tile_id}},
                                             .callback = [&](const Value&) { answered = true; }});
    ASSERT_TRUE(first.client.runUntil([&] { return answered && onlyArmy(); }, kPatience)) << "the missile flies";
    // Saved before the switch to the target's client, since the army belongs to the launcher's.
    const double lands = onlyArmy()->dest_time();

    // Warned, the target's owner uses the random teleport that every new empire holds.
    second.client.activate();
    const FavorItem* teleport = FavorItem::GetByUID("pi_random_teleport");
    ASSERT_TRUE(teleport);
    ASSERT_GE(teleport->getCount(), 1);
    // Asks for the item's use directly, without going through the item pages; a confirmation may
    // still come up and is answered in the wait below.
    ItemUse::requestUse(teleport->id(), false, {});
    // Compares the saved location with the tile that was aimed at. A difference in any one of the
    // three parts counts as moved; a city with no location for the moment does not, so the wait
    // goes on until it has been placed again.
    const auto moved = [&] {
        const std::optional<TileLocation> now = cityOf(first.sandbox, target);
        return now && !(now->province_id == city->province_id && now->chunk_id == city->chunk_id &&
                        now->tile_id == city->tile_id);
    };
    ASSERT_TRUE(second.client.runUntil(
        [&] {
            // The dialog may appear some time after the request, so each poll looks for the button
            // and taps it when it is there, then tests for the move.
            if (second.screen.isVisible("ok"))
                second.screen.tap("ok");
            return moved();
        },
        kPatience))
        << "the city leaves its tile";

    first.client.activate();
    first.sandbox.advanceClock(std::max(0.0, lands - launchedAt) + 1);
    ASSERT_TRUE(first.client.runUntil([] { return !onlyArmy(); }, kPatience)) << "the missile comes down";
    first.sandbox.holdClock(false);
    EXPECT_EQ(first.sandbox.savedPlayer(target)["records"]["city_unit"]["1.1"]["unit_count"].integer(), 100)
        << "no troops were struck";
    // Built from the location read before the teleport. The variable is deliberately not read
    // again, since both reports must name the tile that was aimed at and not the city's new one.
    const std::string aimedAt = WorldUtils::getCoordinateString(city->province_id, city->chunk_id, city->tile_id);
    ASSERT_TRUE(openReport(first.client, first.screen, localize("missilecancelreport_title", {{"name", targetName}}),
                           "v_missile_cancel_report.rml"));
    EXPECT_EQ(first.screen.text("report_title"), localize("missilecancelreport_heading"));
    EXPECT_EQ(first.screen.text("other_label"), localize("missilereport_target"));
    EXPECT_EQ(first.screen.text("other_name"), targetName);
    EXPECT_EQ(first.screen.text("missile_name"), localize("missile_pve_attack_1_name"));
    EXPECT_EQ(first.screen.text("target_location"), aimedAt);
    expectNoRawKeys(first.screen, {"report_title", "from_label", "subject_label", "body_label", "other_label"});
    first.client.frames(3);
    first.screen.shoot("mail_report_missile_missed");
    leaveReport(first, "v_missile_cancel_report.rml");

    second.client.activate();
    // The two sides share one page document but have different subjects and labels: the launcher's
    // names the target, and this one names the launcher.
    ASSERT_TRUE(openReport(second.client, second.screen,
                           localize("missilecancelreport_target_title", {{"name", launcherName}}),
                           "v_missile_cancel_report.rml"));
    EXPECT_EQ(second.screen.text("other_label"), localize("missilereport_launcher"));
    EXPECT_EQ(second.screen.text("other_name"), launcherName);
    EXPECT_EQ(second.screen.text("target_location"), aimedAt);
    expectNoRawKeys(second.screen, {"report_title", "from_label", "subject_label", "body_label", "other_label"});
    second.client.frames(3);
    second.screen.shoot("mail_report_missile_missed_target");
    // The tile it came down on, to go to.
    second.screen.tap("target_goto");
    // The expected centre is the old tile, which the city has left, so a link that led to the
    // city's present place would fail here.
    ASSERT_TRUE(second.client.runUntil(
        [&] {
            const Ref<WorldScene> world = WorldScene::GetInstance();
            const Ref<WorldMapTile> centre = world ? world->getCenterTile() : nullptr;
            return SceneManager::GetInstance().getActiveSceneName() == "Field" && centre &&
                   centre->province_id == city->province_id && centre->chunk_id == city->chunk_id &&
                   centre->tile_id == city->tile_id;
        },
        kPatience))
        << "the map shows where the missile came down";
}

/// A bot that holds the player's hero in its prison lets it go on one of its turns, and the player is told by mail.
TEST(MailReportsJourney, AHeroThatABotLetsGoIsReportedToItsOwner) {
    Journey journey;
    ASSERT_TRUE(journey.reachGame());
    const std::int64_t user = User::current()->id();
    constexpr std::int64_t kBot = 1'000'001;
    // Read up front because the test depends on this bot existing in the kingdom and on its name,
    // which the report must show as the captor.
    const Value bot = journey.sandbox.savedPlayer(kBot);
    ASSERT_TRUE(bot.isPresent()) << "the kingdom has its first bot";
    const std::string botName = bot["records"]["empire"]["1"]["name"].text();
    const std::string ownName = journey.sandbox.savedPlayer(user)["records"]["empire"]["1"]["name"].text();
    // The stored name is a text key: it is written back unchanged into the prison record, and
    // localised when compared with the page.
    const std::string heroName = journey.sandbox.savedPlayer(user)["records"]["hero"]["1"]["name"].text();
    ASSERT_FALSE(heroName.empty()) << "a new player has a hero";
    // Fetches the saved record at each call, so the loop below sees the result of the turn just
    // played. Here 1 stands for imprisoned, 2 for executed and 0 for free.
    const auto status = [&] { return journey.sandbox.savedPlayer(user)["records"]["hero"]["1"]["status"].integer(); };
    // The bot's raid carried the player's first hero off to its prison.
    const auto imprison = [&] {
        journey.sandbox.setRecords(user, {{"hero", {{"1", {{"status", 1}, {"captor_name", botName}}}}}});
        journey.sandbox.setRecords(kBot,
                                   {{"captured_hero",
                                     {{"1." + std::to_string(user) + ".1.1",
                                       {{"name", heroName}, {"owner", Value{{"name", ownName}}}, {"army_id", 0}}}}}});
    };
    imprison();
    // The bot's turns at its prison go on until it lets the hero go; a turn that executes the hero instead is undone.
    journey.sandbox.kingdom({{"bots_act_on_players", true}});
    // What the bot does on a turn varies, so up to 60 turns are played until the status is 0. For
    // example, statuses of 1, then 2, then 0 mean a turn that kept the hero, an execution that is
    // undone by imprisoning again, and a release that ends the loop.
    for (int turn = 0; turn < 60 && status() != 0; ++turn) {
        journey.sandbox.kingdom({{"act", kBot}, {"move", "hero_raid"}});
        if (status() == 2)
            imprison();
    }
    // The switch is on just for the loop, so the bots' own actions do not add to the player's mail
    // while the report is being read.
    journey.sandbox.kingdom({{"bots_act_on_players", false}});
    // Tells a release from a loop that ran out of turns, which would leave the hero imprisoned and
    // no report to open.
    ASSERT_EQ(status(), 0) << "the bot let the hero go";

    ASSERT_TRUE(
        openReport(journey.client, journey.screen, localize("heroreleasedreport_title"), "release_hero_report.rml"));
    Screen& screen = journey.screen;
    EXPECT_EQ(screen.text("report_title"), localize("heroreleasedreport_heading"));
    EXPECT_EQ(screen.text("hero_name"), localize(heroName));
    EXPECT_EQ(screen.text("captor_name"), botName);
    EXPECT_EQ(screen.text("subject_label"), localize("heroreleasedreport_subject", {{"name", botName}}));
    expectNoRawKeys(screen, {"report_title", "from_label", "subject_label", "body_label", "hero_name"});
    journey.client.frames(3);
    screen.shoot("mail_report_hero_released");
}

} // namespace
} // namespace veldrane
