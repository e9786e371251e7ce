/*
 * Feeds march records through the client's sync path and checks what the army model makes of them:
 * which updates it takes, which toasts it raises, which late marches it asks the server about, and
 * how it counts slots, units and speedups. The tests write records under keys like "1.4", let the
 * client's clock run, then read back the model, the toast list or the requests that reached the
 * scripted server. The later tests turn to arithmetic: march times from unit speed, bonus and tile
 * debuff, the share of a path inside the wonder's circle, and the shared tile distance.
 */
#include "base/Json.h"
#include "framework/ui/widgets/Toasts.h"
#include "game/city/City.h"
#include "game/military/marches/Army.h"
#include "game/military/marches/ArmyUnit.h"
#include "game/military/marches/WorldMapArmy.h"
#include "game/military/marches/maths/MarchMaths.h"
#include "game/military/troops/Unit.h"
#include "game/rules/bonuses/NamedBonus.h"
#include "game/world/PublicWorldController.h"
#include "game/world/WorldUtils.h"
#include "game/world/controllers/WorldSceneUtils.h"
#include "game/world/model/UserPrivateTile.h"
#include "game/world/model/WorldMapLocation.h"
#include "platform/app/ServerTime.h"
#include "platform/gfx/TextureCache.h"
#include "support/PlainPlayer.h"
#include "support/Records.h"
#include "support/TestClient.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fmt/core.h>

namespace veldrane {
namespace {

namespace type = WorldMapArmyGlobals::type;

class ArmyModel : public testing::Test {
protected:
    ArmyModel() {
        syncPlainPlayer(100);
        // The numbers feed the sums below: ten spears make 30 power and 20 gathering, horses are
        // faster but have no gather rate, and the ram's speed of 0 is there for the division by
        // speed.
        defineSheet("Unit", R"([
            {"id": 1, "uid": "spear", "type": 0, "tier": 1, "location": "barracks", "speed": 20, "power": 3,
             "gather_rate": 2},
            {"id": 2, "uid": "horse", "type": 1, "tier": 2, "location": "barracks", "speed": 30, "power": 5},
            {"id": 3, "uid": "ram", "type": 3, "tier": 1, "location": "barracks", "speed": 0}])");
    }

    static void syncArmy(std::string_view key, const Value& fields) { syncRecord("army", key, fields); }
    static Ref<Army> army(std::string_view key) { return Army::Get(std::string(key)); }
    // Gives the untranslated title keys in the list's own order, so the tests can compare the
    // whole history of toasts and not just the latest one.
    static std::vector<std::string> toastTitles() {
        std::vector<std::string> titles;
        for (const Toast& toast : Toasts::getToasts())
            titles.push_back(toast.unlocalized_title);
        return titles;
    }
    // Sets starts and ends but not dest_time; the tests of overdue marches write dest_time
    // themselves.
    static Value leg(std::string_view state, double starts, double ends) {
        return {{"type", type::ATTACK}, {"state", state}, {"starts", starts}, {"ends", ends}};
    }

    // As a member it is built before the constructor's body runs, so the player and the unit sheet
    // are synced into an existing client.
    TestClient client{{.game = true}};
};

// An update with the same start is the same leg, and the earlier of the two ends stays: t + 100
// against t + 150 gives t + 100, against t + 50 gives t + 50. A different start opens a new leg
// with its own end. A returning march refuses an update with times that would send it out again,
// but takes a state that comes without times and keeps its old end.
TEST_F(ArmyModel, UpdatesMoveAMarchOnButNeverBackAndKeepTheEarlierEndOfALeg) {
    struct Case {
        std::string_view name;
        Value before;
        Value update;
        std::string_view state;
        double ends;
    };
    // Read once, so that two legs meant to start together have exactly equal start values.
    const double t = serverTime() + 1000;
    const Case cases[] = {
        {"same leg, later end", leg("advancing", t, t + 100), leg("advancing", t, t + 150), "advancing", t + 100},
        {"same leg, earlier end", leg("advancing", t, t + 100), leg("advancing", t, t + 50), "advancing", t + 50},
        {"new leg", leg("advancing", t, t + 100), leg("advancing", t + 50, t + 150), "advancing", t + 150},
        {"arrives", leg("advancing", t, t + 100), leg("busy", t + 100, t + 200), "busy", t + 200},
        {"back from returning", leg("returning", t, t + 100), leg("busy", t + 100, t + 200), "returning", t + 100},
        {"returning to advancing", leg("returning", t, t + 100), leg("advancing", t, t + 90), "returning", t + 100},
        {"forming without times",
         {{"type", "attack"}, {"state", "forming"}},
         leg("advancing", t, t + 80),
         "advancing",
         t + 80},
        {"forming with times", leg("forming", t, t + 10), leg("advancing", t, t + 80), "forming", t + 10},
        {"update without times", leg("returning", t, t + 100), {{"state", "busy"}}, "busy", t + 100},
    };
    int id = 1;
    for (const Case& c : cases) {
        // A fresh key for each case, since a record left by an earlier case would take part in the
        // merge.
        const std::string key = "1." + std::to_string(id++);
        syncArmy(key, c.before);
        syncArmy(key, c.update);
        EXPECT_EQ(army(key)->state(), c.state) << c.name;
        EXPECT_EQ(army(key)->ends(), c.ends) << c.name;
    }
}

TEST_F(ArmyModel, EachLegRaisesTheToastOfTheStateItWasSetInAndAReturnDeletedEarlyStillGetsOne) {
    const double now = serverTime();
    syncArmy("1.4", leg("advancing", now, now + 5));
    // The leg's end moves to busy before its timer fires: the arrival toast still comes from the advancing leg's
    // timer, replaced by the busy leg's.
    client.advance(6);
    EXPECT_EQ(toastTitles(), std::vector<std::string>{"toasts_23_title"});
    EXPECT_TRUE(army("1.4")->toastShown());

    // The new leg clears the shown flag, which is what lets the same march raise another toast. It
    // is deleted at about now + 7, well before its end at now + 20, and the toast is still owed.
    syncArmy("1.4", leg("returning", now + 6, now + 20));
    EXPECT_FALSE(army("1.4")->toastShown());
    deleteRecord("army", "1.4");
    client.advance(1);
    EXPECT_EQ(toastTitles(), (std::vector<std::string>{"toasts_23_title", "toasts_returning_march_title"}));

    // One whose timer fired gets no second toast when it is deleted.
    syncArmy("1.5", {{"type", type::SCOUT}, {"state", "returning"}, {"starts", now}, {"ends", now + 2}});
    // The clock has already run about 7 seconds past `now`, so this leg's end at now + 2 lay
    // behind it when the record came in. Its toast goes up all the same.
    client.advance(3);
    deleteRecord("army", "1.5");
    client.advance(1);
    EXPECT_EQ(toastTitles().back(), "toast_scout_return_title");
    // The check of the last title shows that the toast came, this count that the deletion did not
    // add another.
    EXPECT_EQ(std::ranges::count(toastTitles(), "toast_scout_return_title"), 1);

    // A war march raises nothing, but counts as shown.
    syncArmy("1.6", {{"type", type::WAR}, {"state", "returning"}});
    // Called directly, since this record has no times from which a timer could be set.
    army("1.6")->showToast();
    EXPECT_TRUE(army("1.6")->toastShown());
    EXPECT_EQ(std::ranges::count(toastTitles(), "toast_war_title"), 0);
}

/// Every toast that a march raises shows a picture of the sample's art, never the placeholder of a missing one.
TEST_F(ArmyModel, EachMarchToastShowsAPictureOfItsOwn) {
    struct Case {
        std::string_view type;
        std::string_view state;
    };
    const Case cases[] = {{type::ATTACK, "advancing"},  {type::TRADE, "advancing"},     {type::SCOUT, "advancing"},
                          {type::RALLY, "advancing"},   {type::REINFORCE, "advancing"}, {type::WAR, "advancing"},
                          {type::MISSILE, "advancing"}, {type::SCOUT, "returning"},     {type::ATTACK, "returning"}};
    int id = 10;
    for (const Case& c : cases) {
        SCOPED_TRACE(fmt::format("{} {}", c.type, c.state));
        const std::string key = "1." + std::to_string(id++);
        syncArmy(key, {{"type", c.type}, {"state", c.state}, {"dest_name", "Ashford"}});
        // Toasts of the earlier cases stay in the list, so the check is for growth by one and not
        // for a fixed size.
        const std::size_t before = Toasts::getToasts().size();
        army(key)->showToast();
        // Must stop the test on failure: back() would otherwise read an earlier case's toast, or
        // an empty list.
        ASSERT_EQ(Toasts::getToasts().size(), before + 1);
        const std::string image = Toasts::getToasts().back().image_name;
        EXPECT_TRUE(gfx::TextureCache::GetInstance().get(image)->isValid()) << image;
    }
}

/// A rally member's march arrives at the rally point, waits there for the rally to set out, stands in its battle and
/// comes home: its arrival is told once, and the wait and the battle tell nothing.
TEST_F(ArmyModel, ARallyIsToldOnceForItsArrivalWhateverLegsFollow) {
    // Each leg from now, over within the second, so that every toast raised is still showing or waiting.
    const auto leg = [](std::string_view type, std::string_view state) {
        // The time is read anew on each call, so every leg has a later start than the one before
        // and counts as a new leg, even when busy follows busy.
        const double now = serverTime();
        return Value{{"type", type}, {"state", state}, {"starts", now}, {"ends", now + 0.4}, {"dest_name", "Ashford"}};
    };
    for (const std::string_view state : {"advancing", "busy", "busy"}) {
        // The same key throughout: the three legs are updates of one march, not three marches.
        syncArmy("1.7", leg(type::RALLY, state));
        client.advance(0.5);
    }
    EXPECT_EQ(toastTitles(), std::vector<std::string>{"toast_rally_title"});
    syncArmy("1.7", leg(type::RALLY, "returning"));
    client.advance(0.5);
    EXPECT_EQ(toastTitles(), (std::vector<std::string>{"toast_rally_title", "toasts_returning_march_title"}));
}

// Late means more than a moment: a returning march 1 second past its dest_time is left alone, one
// 3 seconds past it is asked about.
TEST_F(ArmyModel, OnlyOverdueReturningMarchesAreResyncedInOneRequest) {
    const double now = serverTime();
    Army::checkStuckMarches();
    syncArmy("1.7", {{"type", "attack"}, {"state", "returning"}, {"dest_time", now - 1}});
    Army::checkStuckMarches();
    client.frames(2);
    EXPECT_EQ(client.server().count("march/resync_armies"), 0);

    syncArmy("1.8", {{"type", "attack"}, {"state", "returning"}, {"dest_time", now - 3}});
    // Thirty seconds late but advancing, so it must not be named in the request: lateness counts
    // for marches on their way home.
    syncArmy("1.9", {{"type", "attack"}, {"state", "advancing"}, {"dest_time", now - 30}});
    Army::checkStuckMarches();
    client.frames(2);
    // The record that came in overdue also asks by itself; every request names only the overdue one.
    ASSERT_GE(client.server().count("march/resync_armies"), 1);
    // The count is read once before the loop, so taking and answering requests cannot change how
    // many are checked. The "[8]" is the army's part of the key "1.8", without the city's.
    for (int each = client.server().count("march/resync_armies"); each > 0; --each) {
        ScriptedRequest& request = client.server().next("march/resync_armies");
        EXPECT_EQ(request.params["armies"], "[8]");
        request.answer();
    }
}

// Here nobody calls checkStuckMarches: the march has to notice by itself, as the clock runs, that
// it is late.
TEST_F(ArmyModel, AReturningMarchThreeSecondsLateIsResyncedOnce) {
    const double now = serverTime();
    syncArmy("1.12", {{"type", "attack"},
                      {"state", "returning"},
                      {"starts", now},
                      {"ends", now + 1},
                      {"start_time", now},
                      {"dest_time", now + 1}});
    // The march is due at now + 1, so this is 2.5 seconds late and still within the grace. One
    // more second makes it 3.5, and the request goes out.
    client.advance(3.5);
    EXPECT_EQ(client.server().count("march/resync_armies"), 0);
    client.advance(1);
    ASSERT_EQ(client.server().count("march/resync_armies"), 1);
    EXPECT_EQ(client.server().last("march/resync_armies").params["armies"], "[12]");
    // The request is left unanswered on purpose of the check: ten more seconds must not bring a
    // second one for the same march.
    client.advance(10);
    EXPECT_EQ(client.server().count("march/resync_armies"), 1);
}

// Both updates name tile 40 and the same advancing leg. The first meets a returning record and is
// refused, so it must leave no trace on the tile; the second creates a new record and marks it.
TEST_F(ArmyModel, TheFlagOfAPrivateTileIsSetOnlyForAnUpdateThatIsTaken) {
    syncRecord("UserPrivateTile", "40", {{"type", "rtc"}, {"province_id", 1}, {"chunk_id", 2}, {"tile_id", 9}});
    const double t = serverTime() + 100;
    syncArmy("1.3", leg("returning", t, t + 50));
    Value refused = leg("advancing", t, t + 40);
    refused.set("user_private_tile_id", 40);
    syncArmy("1.3", refused);
    EXPECT_FALSE(UserPrivateTile::Get(40)->hasIncomingMarch());

    Value taken = leg("advancing", t, t + 40);
    taken.set("user_private_tile_id", 40);
    syncArmy("1.11", taken);
    EXPECT_TRUE(UserPrivateTile::Get(40)->hasIncomingMarch());
}

TEST_F(ArmyModel, RecordsKnowTheirOwnersHeroesAndNames) {
    syncArmy("12.345", {{"type", "attack"}, {"state", "advancing"}});
    const Ref<Army> march = army("12.345");
    // An owner is the class name followed by the whole key. Another class with the same key is
    // refused, and so is a longer key that merely begins with this one.
    EXPECT_TRUE(march->isModelOwner("Army12.345"));
    EXPECT_FALSE(march->isModelOwner("CityBuilding12.345"));
    EXPECT_FALSE(march->isModelOwner("Army12.3456"));
    EXPECT_EQ(Army::getKey(*march), "12.345");
    // The synced record holds just type and state; the sender's name and user id are filled in on
    // the client.
    EXPECT_EQ(march->text("from_name"_k), "Wren");
    EXPECT_EQ(march->integer64("user_id"_k), 1);
    EXPECT_EQ(WorldMapArmy::getKey(*march), WorldMapArmy::generateKey(1, 1, 12, 345));
    EXPECT_FALSE(march->getHero());

    // Sends the state alone. The type from the first sync stays in the record, and the displayed
    // action needs both.
    syncArmy("12.345", {{"state", "busy"}});
    EXPECT_EQ(march->getDisplayAction(), "armies_type_attacking");
    // Mind the two prefixes: the hero march uses army_type_marching, the encamp march below
    // armies_type_marching. They are separate text keys.
    syncArmy("12.346", {{"type", type::HERO}, {"state", "busy"}});
    EXPECT_EQ(army("12.346")->getDisplayAction(), "army_type_marching");
    syncArmy("12.347", {{"type", type::ENCAMP}, {"state", "advancing"}});
    EXPECT_EQ(army("12.347")->getDisplayAction(), "armies_type_marching");
    // A march that has reached its resource says that it gathers there, not that it still marches.
    syncArmy("12.348", {{"type", type::GATHER}, {"state", "busy"}});
    EXPECT_EQ(army("12.348")->getDisplayAction(), "armies_type_gathering");
}

TEST_F(ArmyModel, MarchSlotsAndOwnedCountsFollowTheTypes) {
    // The player's city stands on 1:2:3.
    const Value home = {{"dest_province_id", 1}, {"dest_chunk_id", 2}, {"dest_tile_id", 3}, {"state", "advancing"}};
    // Works on a deep copy, so that the type and tile of one march do not carry over into the
    // next. The default tile 3 is the city's own.
    const auto march = [&](std::string_view key, std::string_view kind, int tile = 3) {
        Value fields = deepCopy(home);
        fields.set("type", kind);
        fields.set("dest_tile_id", tile);
        syncArmy(key, fields);
    };
    march("1.1", type::LINEUP_REINFORCE);
    march("1.2", type::LINEUP_REINFORCE, 4);
    march("1.3", type::WAR);
    march("1.4", type::MISSILE);
    march("1.5", "donate");
    march("2.6", type::ATTACK, 9);
    // Without a city the counts cover both: 3 slots are 2 of city 1 and 1 of city 2. Likewise the
    // 5 owned armies are 4 and 1, although six marches were synced, so one of city 1 is not
    // counted as owned.
    EXPECT_EQ(Army::getNumberOfOccupiedMarchSlots(), 3);
    EXPECT_EQ(Army::getNumberOfOccupiedMarchSlots(1), 2);
    EXPECT_EQ(Army::getNumberOfOwnedArmies(), 5);
    EXPECT_EQ(Army::getNumberOfOwnedArmies(1, type::MISSILE), 1);
    EXPECT_EQ(Army::getNumberOfOwnedArmies(2), 1);
    // Four marches go to this tile, 1.1, 1.3, 1.4 and 1.5, and three of them count as attacking
    // it.
    EXPECT_EQ(Army::GetSoloAttackingArmyCountToTile(1, 2, 3), 3);
    // Asks by army id without a city: 6 is found through the key 2.6, and 7 does not exist until
    // further down.
    EXPECT_TRUE(Army::isReal(6));
    EXPECT_FALSE(Army::isReal(7));

    EXPECT_TRUE(Army::isOffensiveType(type::REINFORCE));
    EXPECT_FALSE(Army::isOffensiveType("donate"));
    EXPECT_TRUE(Army::isArmyOwned("donate"));
    EXPECT_FALSE(Army::isRecallable(type::RALLY));
    EXPECT_TRUE(Army::isRecallable(type::ENCAMP));
    EXPECT_TRUE(Army::IsRallyMarch(type::IN_WAR_COMBAT));
    EXPECT_TRUE(Army::HasHero(type::HERO_MARKET));
    // A user id beyond 32 bits has to survive the trip into the key and back.
    const WorldMapArmy::KeyParts parts = WorldMapArmy::splitKey(WorldMapArmy::generateKey(100000000000001, 2, 3, 4));
    EXPECT_EQ(parts.user_id, 100000000000001);
    EXPECT_EQ(parts.army_id, 4);

    // A renamed hero goes to the map with every march but those fighting where they stand.
    march("1.7", type::IN_COMBAT);
    std::vector<std::string> resent;
    // Added after all seven marches were synced, so it records just what updateArmyNames sends. It
    // is declared after the vector its callback writes to and is therefore destroyed first.
    const Connection listening =
        WorldSceneUtils::GetPublicWorldController().addArmyDataListener([&](const std::string& key, const Value&) {
            resent.push_back(WorldMapArmy::splitKey(key).army_id == 7 ? "fighting" : key);
        });
    WorldSceneUtils::GetPublicWorldController().updateArmyNames();
    // Seven marches less the one in combat.
    EXPECT_EQ(resent.size(), 6u);
    EXPECT_EQ(std::ranges::count(resent, "fighting"), 0);
}

TEST_F(ArmyModel, UnitsOfAFormingArmyAreNotThePlayersAndLeaveTheIndexWhenDeleted) {
    syncArmy("1.2", {{"type", "attack"}, {"state", "forming"}});
    syncRecord("army_unit", "1.2.1", {{"unit_count", 10}});
    syncRecord("army_unit", "1.2.2", {{"unit_count", 4}});
    // While the army is forming, its units still count as nothing here: no power and none owned.
    // The same records count as soon as the army's state moves on, without being synced again.
    EXPECT_EQ(ArmyUnit::Get("1.2.1")->getPower(), 0);
    EXPECT_EQ(ArmyUnit::CountAllOwned(), 0);
    syncArmy("1.2", {{"state", "advancing"}});
    // 10 spears at power 3 make 30. The gather rate of 20 below is 10 spears at 2, the 4 horses
    // adding nothing.
    EXPECT_EQ(ArmyUnit::Get("1.2.1")->getPower(), 30);
    EXPECT_EQ(ArmyUnit::CountAllOwned(), 14);
    EXPECT_EQ(Army::Get("1.2")->getGatherRate(), 20);
    ASSERT_TRUE(Army::Get("1.2")->getArmyUnits());
    EXPECT_EQ(Army::Get("1.2")->getArmyUnits()->size(), 2u);

    deleteRecord("army_unit", "1.2.1");
    ASSERT_EQ(ArmyUnit::GetByArmy("1.2")->size(), 1u);
    EXPECT_EQ(ArmyUnit::GetByArmy("1.2")->front()->unit_id(), 2);
    // An army without units gives a null pointer, not an empty list, so callers must check before
    // they use it.
    EXPECT_EQ(ArmyUnit::GetByArmy("9.9"), nullptr);
}

TEST_F(ArmyModel, SpeedupsAreLimitedOnlyOnTheWayOutOfALimitedType) {
    EXPECT_TRUE(Army::HasMoreSpeedupQuota("advancing", type::ATTACK, 5));
    setFeature("LimitArmySpeedupFeature");
    // The feature alone limits nothing: no limit bonus is known yet, so 5 used speedups still
    // pass.
    EXPECT_TRUE(Army::HasMoreSpeedupQuota("advancing", type::ATTACK, 5));
    defineSheet("NamedBonus", R"([{"id": 1, "uid": "attack_speedup_limit"}])");
    syncCityBonuses({{"attack_speedup_limit", 2}});
    // The limit is 2 and the used number must stay below it: 0 and 1 leave room for another, 2
    // does not.
    for (const double used : {0.0, 1.0})
        EXPECT_TRUE(Army::HasMoreSpeedupQuota("advancing", type::ATTACK, used)) << used;
    EXPECT_FALSE(Army::HasMoreSpeedupQuota("advancing", type::ATTACK, 2));
    // An unknown number of used speedups does not block, and neither does any number on the way
    // home.
    EXPECT_TRUE(Army::HasMoreSpeedupQuota("advancing", type::ATTACK, std::nullopt));
    EXPECT_TRUE(Army::HasMoreSpeedupQuota("returning", type::ATTACK, 9));

    syncArmy("1.1", {{"type", type::MISSILE}, {"state", "advancing"}});
    // Refused although its record names no used speedups, unlike the attack below, which has
    // reached the limit of 2.
    EXPECT_FALSE(Army::Get("1.1")->canSpeedup());
    syncArmy("1.2", {{"type", type::ATTACK}, {"state", "advancing"}, {"speedup_used", 2}});
    EXPECT_FALSE(Army::Get("1.2")->canSpeedup());
}

TEST_F(ArmyModel, ReturningMarchesPastTheirTimeDoNotKeepTheTruceAway) {
    client.allowLog("Skipping Army.");
    const double now = serverTime();
    syncArmy("1.1", {{"type", type::ATTACK}, {"state", "returning"}, {"dest_time", now - 3}});
    EXPECT_FALSE(Army::Get("1.1")->canPreventTruce());
    // Asked twice because the message is logged on each call, which the count of 2 confirms.
    EXPECT_FALSE(Army::Get("1.1")->canPreventTruce());
    EXPECT_EQ(client.countLogged("destination time is in the past"), 2);
    // This one is still on its way out, so it is the trade type and not a passed time that makes
    // it harmless to the truce.
    syncArmy("1.2", {{"type", type::TRADE}, {"state", "advancing"}});
    EXPECT_FALSE(Army::Get("1.2")->canPreventTruce());
}

// March times.

TEST_F(ArmyModel, MarchTimesAreCeilingsAtTheSlowestUnitAndNeverDivideByZero) {
    const Fields tile(Value{{"province_id", 1}, {"chunk_id", 2}, {"tile_id", 13}});
    const double distance = WorldMapLocation::GetDistanceBetweenLocations(LocationParts{1, 2, 13}, {1, 2, 3});
    // The expected seconds below are all built on this distance, so the test stops if it is not
    // 10.
    ASSERT_EQ(distance, 10);
    const MockBonusSource none({});
    struct Case {
        std::string_view name;
        std::map<std::string, int> allocations;
        std::string_view type;
        bool attackIntended;
        double seconds;
    };
    // Time is distance * 150 / speed. With spears and horses the slower 20 decides: 1500 / 20 =
    // 75, where horses alone take 50. A speed of 0 or an unknown unit counts as speed 1 and takes
    // 1500, and an allocation of zero units takes no time at all.
    const Case cases[] = {
        {"nothing sent", {{"1", 0}}, type::ATTACK, false, 0},
        {"slowest unit", {{"1", 5}, {"2", 9}}, type::ATTACK, false, 10 * 150 / 20.0},
        {"cavalry alone", {{"2", 9}}, type::ENCAMP, true, 10 * 150 / 30.0},
        {"no speed at all", {{"3", 2}}, type::ATTACK, false, 10 * 150},
        {"unknown unit", {{"77", 2}}, type::ATTACK, false, 10 * 150},
    };
    for (const Case& c : cases) {
        const Army::MarchDetails details = Army::GetMarchDetails(c.type, c.attackIntended, none, tile, c.allocations);
        EXPECT_EQ(details.march_time, c.seconds) << c.name;
        EXPECT_EQ(details.time_before_bonuses, c.seconds) << c.name;
        EXPECT_EQ(details.march_bonus, 0) << c.name;
    }
    EXPECT_EQ(MarchMaths::Duration(10, 0, 0, 1), 1500);
    EXPECT_EQ(MarchMaths::Duration(10, -4, 0, 1), 1500);
    EXPECT_EQ(MarchMaths::Duration(10, 30, 0, 1), 50);
    // 1500 / 30 = 50, times 3, divided by 1 + 0.5, makes 100. The next line shows the rounding:
    // 50.0005 becomes 51.
    EXPECT_EQ(MarchMaths::Duration(10, 30, 0.5, 3), 100);
    EXPECT_EQ(MarchMaths::Duration(10.0001, 30, 0, 1), 51);

    // Trade and scout marches take their speed from a constant and not from the units sent, so the
    // spears' 20 plays no part.
    setConstant("ARMY", "TRADE_MARCH_SPEED", "50");
    EXPECT_EQ(Army::GetBaseMarchSpeedBy(type::TRADE, {{"1", 5}}), 50);
    setConstant("ARMY", "SCOUT_MARCH_SPEED", "0");
    EXPECT_EQ(Army::GetBaseMarchSpeedBy(type::SCOUT, {{"1", 5}}), 1)
        << "an unusable constant marches at the least speed";
    EXPECT_EQ(Army::GetMarchTileDynamicDebuff(tile, type::ATTACK, nullptr, false), 0);
}

TEST_F(ArmyModel, ATileSlowsTheMarchKindsAndUnitTypesThatItsDebuffRowsName) {
    // The debuff is found in steps: the tile names "mud", its NamedBonus row names the target
    // "attacking_foot", and that row names the march kind and the unit type. Both must match, so
    // gathering spears and attacking horses are not slowed.
    defineSheet("TroopMarchTarget", R"([{"uid": "attacking_foot", "army_type": "attack", "type": "infantry"}])");
    defineSheet("NamedBonus",
                R"([{"uid": "mud", "target": "tile_march_debuff", "formula": "multiplicative",
                     "target_params": "attacking_foot"}])");
    const Fields tile(Value{{"province_id", 1},
                            {"chunk_id", 2},
                            {"tile_id", 13},
                            {"march_debuff_dynamic_bonuses", Value{{"mud", 1}}},
                            {"march_debuff_static_bonuses", Value{{"calm", 0}}}});
    struct Case {
        const char* name;
        std::string_view type;
        int unit;
        bool dynamicOnly;
        double debuff;
    };
    const Case cases[] = {
        {"attacking infantry", type::ATTACK, 1, false, 1},
        {"attacking infantry, dynamic only", type::ATTACK, 1, true, 1},
        {"gathering infantry", type::GATHER, 1, false, 0},
        {"attacking ranged", type::ATTACK, 2, false, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Army::GetMarchTileDynamicDebuff(tile, c.type, Unit::Get(c.unit), c.dynamicOnly), c.debuff) << c.name;

    const MockBonusSource none({});
    // An encamp march with an attack intended counts as an attack here, so the mud applies. A
    // debuff of 1 becomes a factor of 0.5 on the speed: 75 / 0.5 = 150, while time_before_bonuses
    // stays at 75.
    const Army::MarchDetails slowed = Army::GetMarchDetails(type::ENCAMP, true, none, tile, {{"1", 5}});
    EXPECT_EQ(slowed.march_time, 150);
    EXPECT_EQ(slowed.time_before_bonuses, 75);
    EXPECT_EQ(slowed.march_debuff, 0.5);
}

TEST_F(ArmyModel, AMarchBonusSpeedsUpOnlyTheKindsItNames) {
    const Fields tile(Value{{"province_id", 1}, {"chunk_id", 2}, {"tile_id", 13}});
    const MockBonusSource bonuses({{"attack_march_bonus", 1}});
    const Army::MarchDetails attack = Army::GetMarchDetails(type::ENCAMP, true, bonuses, tile, {{"1", 5}});
    // A bonus of 1 doubles the speed: 75 / 2 = 37.5, rounded up to 38.
    EXPECT_EQ(attack.march_time, 38);
    EXPECT_EQ(attack.time_before_bonuses, 75);
    EXPECT_EQ(attack.march_bonus, 1);
    // The same march without the attack intention gets nothing from an attack bonus.
    const Army::MarchDetails encamp = Army::GetMarchDetails(type::ENCAMP, false, bonuses, tile, {{"1", 5}});
    EXPECT_EQ(encamp.march_time, 75);
}

TEST_F(ArmyModel, TheWonderAreaShareFollowsTheMarchThroughTheCircle) {
    using namespace MarchMaths;
    const auto at = [](int x, int y) { return getWorldXYCoords({x, y}); };
    struct Case {
        std::string_view name;
        WorldPoint start;
        WorldPoint end;
        double share;
        double begin;
    };
    // The wonder stands at (0, 20) with a radius of 3 tiles; march distances are taken as 10.
    const WorldPoint wonder = at(0, 20);
    // The share is the stretch inside the circle over the distance handed in, not over the points'
    // own distance. Straight through the middle covers 2 * 3 tiles, so 6 / 10 = 0.6. From one tile
    // beside the wonder outward leaves 3 - 1 = 2 tiles, so 0.2. A start on the rim heading away
    // has no share.
    const Case cases[] = {
        {"same tile", at(0, 10), at(0, 10), 0, 0},
        {"passes far away", at(10, 0), at(10, 40), 0, 0},
        {"points away", at(0, 17), at(0, 0), 0, 0},
        {"inside to inside", at(0, 19), at(0, 21), 1, 0},
        {"straight through", at(0, 10), at(0, 30), 0.6, 0.7},
        {"starts inside, leaves", at(0, 21), at(0, 30), 0.2, 0},
        {"enters and stops short of the wonder", at(0, 10), at(0, 19), 0.2, 0.8},
    };
    for (const Case& c : cases) {
        const AreaShare share = ShareInArea(c.start, c.end, wonder, 3, 10);
        EXPECT_NEAR(share.share, c.share, 1e-9) << c.name;
        EXPECT_NEAR(share.begin, c.begin, 1e-9) << c.name;
    }
    // A distance of 0 gives no share instead of a division by zero.
    EXPECT_EQ(ShareInArea(at(0, 10), at(0, 30), wonder, 3, 0).share, 0);

    // Through the record, with the province's wonder and the clamp. A province not loaded yet stands in with the first
    // province's data, whose wonder is at the default place; an id that names no province has none.
    setConstant("WORLD", "WONDER_MAP_AREA", "3");
    // Five rows north of the wonder to five rows south of it, over a distance said to be 1.
    const Value march = {{"from_province_id", 7}, {"from_chunk_id", 5}, {"from_tile_id", 57},
                         {"dest_province_id", 7}, {"dest_chunk_id", 5}, {"dest_tile_id", 217},
                         {"state", "advancing"},  {"march_distance", 1}};
    Value nowhere = deepCopy(march);
    nowhere.set("from_province_id", 0);
    EXPECT_EQ(Army::GetPortionOfWonderArea(Fields(nowhere)).share, 0);
    EXPECT_EQ(Army::GetPortionOfWonderArea(Fields(march)).share, 1);
    syncRecord("Province", "7", {{"wonder_chunk_id", 5}, {"wonder_tile_id", 137}});
    EXPECT_EQ(Army::GetPortionOfWonderArea(Fields(march)).share, 1);
    // The path crosses the full circle, 6 tiles over a distance of 1, so the raw share is far
    // above 1. The function without the underscore clamps it, which is why the checks above see
    // exactly 1.
    EXPECT_GT(Army::_GetPortionOfWonderArea(Fields(march)).share, 1);
}

TEST_F(ArmyModel, TheSharedDistanceIsTheWorldMapsDistance) {
    // The targets run from the next tile in the same chunk to tiles in chunks 1, 4, 6 and 9, so
    // the grid has to join up across chunk borders. The two distances must agree exactly, without
    // a tolerance.
    const LocationParts from{1, 5, 137};
    for (const LocationParts to : {LocationParts{1, 5, 138}, LocationParts{1, 1, 1}, LocationParts{1, 9, 256},
                                   LocationParts{1, 4, 17}, LocationParts{1, 6, 200}}) {
        const auto grid = [](const LocationParts& p) {
            return MarchMaths::GridOf(p.chunk_id, p.tile_id, 3, WorldUtils::CHUNK_TILES_WIDTH,
                                      WorldUtils::CHUNK_TILES_HEIGHT);
        };
        EXPECT_EQ(MarchMaths::TileDistance(grid(from), grid(to)),
                  WorldMapLocation::GetDistanceBetweenLocations(from, to))
            << to.chunk_id << "." << to.tile_id;
    }
}

} // namespace
} // namespace veldrane
