/*
 * Exercises City as a view over synced records: each test syncs rows or definitions, sometimes
 * switches a feature on, and reads the totals, limits and states that City derives from them.
 * Amounts are often chosen as distinct digits or powers of two, so a sum shows which rows went
 * into it. Record keys begin with the city's id, and several queries answer for the current city
 * whichever city is asked. Time matters for sieges, queues and ticks, so those tests move the
 * client's clock between reads.
 */
#include "CityFixture.h"
#include "base/Json.h"
#include "game/buildings/model/SyncedBuilding.h"
#include "game/city/CityConstants.h"
#include "game/city/CityController.h"
#include "game/military/heroes/Hero.h"
#include "game/military/troops/TroopOrders.h"
#include "game/research/EmpireResearch.h"
#include "game/world/WorldMapTileData.h"

namespace veldrane {
namespace {

class CityTest : public CityFixture {
protected:
    // The two units differ in location, tier and power, so that a filter on one of these picks out
    // exactly one of them.
    void defineUnits() {
        defineSheet("Unit", R"([{"id": 1, "uid": "unit_spear", "location": "barracks", "tier": 1, "power": 2},
                                {"id": 2, "uid": "unit_pit", "location": "wall", "tier": 2, "power": 1}])");
    }
};

// A second city does not take over when it arrives, and here it does not step in after the first
// is deleted either: current() is then empty and the empire's level is 0.
TEST_F(CityTest, TheFirstCityIsCurrentUntilItIsDeleted) {
    syncRecord("city", "2", {{"name", "Second"}});
    EXPECT_EQ(City::current(), city);

    int ticks = 0;
    const Connection ticking = city->addTickListener([&] { ++ticks; });
    client.advance(2.5);
    deleteRecord("city", "1");
    // The test still holds the deleted city, yet its listener must hear no further tick, so the
    // count stays at the two from the first 2.5 s.
    client.advance(2);
    EXPECT_EQ(ticks, 2);
    EXPECT_FALSE(City::current());
    EXPECT_EQ(Empire::getLevel(), 0);
}

TEST_F(CityTest, AnnouncesOnlyRealChangesOfProvinceAndLandingHero) {
    using namespace CityConstants;
    observe({CITY_TELEPORTED_PROVINCE_NOTIFICATION, CITY_SET_LANDINGPAGE_HERO_NOTIFICATION});
    syncRecord("city", "1",
               {{"map", {{"province_id", "1"}, {"chunk_id", 2}, {"tile_id", 9}}}, {"landing_page_hero_id", "7"}});
    // The same hero as a number instead of a string is no change, so ids must be compared by value
    // and not by type.
    syncRecord("city", "1", {{"landing_page_hero_id", 7}});
    EXPECT_EQ(posted, Texts());

    syncRecord("city", "1", {{"map", {{"province_id", 2}}}, {"landing_page_hero_id", 8}});
    EXPECT_THAT(posted,
                testing::ElementsAre(CITY_TELEPORTED_PROVINCE_NOTIFICATION, CITY_SET_LANDINGPAGE_HERO_NOTIFICATION));
    EXPECT_FALSE(city->isInHomeProvince());
}

// The event is matched by city id, which may come as a string or a number. The second event names
// another city and must leave this name alone.
TEST_F(CityTest, TakesOnlyItsOwnNewName) {
    client.server().pushEvent("EVENT_CITY_NAME_CHANGED", {{"id", "1"}, {"name", "Mine"}});
    client.server().pushEvent("EVENT_CITY_NAME_CHANGED", {{"id", 2}, {"name", "Other"}});
    client.frame();
    EXPECT_EQ(city->name(), "Mine");
}

TEST_F(CityTest, IsBesiegedAndThenInvaded) {
    // An invasion time alone does not make a siege; the feature has to be on as well.
    syncRecord("city", "1", {{"next_invasion_ts", kNow + 28800}});
    EXPECT_FALSE(city->isBesieged());
    setFeature("CityInvasionFeature");
    EXPECT_TRUE(city->isBesieged());
    EXPECT_FALSE(city->isInvaded());

    syncCityBonuses({{"breach_duration", 30}, {"besiege_duration", 25}});
    // getBesiegedTime() is a point in time, not a length: with these bonuses it lies 20 s before
    // the invasion.
    EXPECT_EQ(city->getBesiegedTime(), kNow + 28800 - 20);
    // The clock lands exactly on next_invasion_ts, the moment at which besieged ends and invaded
    // begins.
    client.skip(28800);
    EXPECT_FALSE(city->isBesieged());
    EXPECT_TRUE(city->isInvaded());
}

// The city's section and its unlocked level lead to an invasion uid and a gate uid, and the level
// of the gate building then picks the row among the invasion's levels. A gate at level 2 takes the
// second row, size 20. With no section set there is no definition at all.
TEST_F(CityTest, TheGateLevelPicksTheInvasion) {
    defineSheet("CitySectionDef",
                R"([{"id": 4, "levels": [{"invasion_uid": "raid", "gate_uid": "building_u_wall"}]}])");
    defineSheet("CityInvasionDef", R"([{"uid": "raid", "levels": [{"size": 10}, {"size": 20}]}])");
    EXPECT_FALSE(city->getCurrentCityInvasionLevelDef());
    syncRecord("city", "1", {{"city_sections_id", 4}, {"unlocked_section", 1}});
    EXPECT_EQ(city->getCurrentCityInvasionLevelDef().value().number("size"), 10);
    syncBuilding(2, "building_u_wall", 2);
    EXPECT_EQ(city->getCurrentCityInvasionLevelDef().value().number("size"), 20);

    client.expectLog("CitySection Level 3 does not exist");
    EXPECT_FALSE(city->getCurrentCitySectionLevelDef(3));
}

// An upgrade leaves the building standing at its present level, while a first construction is
// counted but not finished. Slot 21 at level 3 therefore beats slot 22, whose level 5 is still
// being built.
TEST_F(CityTest, ABuildingUnderItsFirstConstructionDoesNotStandYet) {
    syncBuilding(21, kFarm, 3, {{"action", "upgrade"}, {"starts", kNow - 9}, {"ends", kNow + 500}});
    syncBuilding(22, kFarm, 5, {{"action", "build"}, {"starts", kNow}, {"ends", kNow + 900}});
    EXPECT_EQ(city->countForBuilding(kFarm), 2);
    EXPECT_EQ(city->finishedCountForBuilding(kFarm), 1);
    EXPECT_EQ(city->getHighestLevelBuildingWithUID(kFarm).building->slot(), 21);
    // The flag asks for the earliest (true) or the latest (false) time: slot 21 ends first, at 500
    // s against 900 s, and slot 22 started last.
    EXPECT_EQ(city->getBuildingInProgressBy(City::BuildingTime::Ends, true)->slot(), 21);
    EXPECT_EQ(city->getBuildingInProgressBy(City::BuildingTime::Starts, false)->slot(), 22);
    // The lowest free slot is chosen, so 23 comes after 21 and 22, and 21 is offered again once
    // its building is gone.
    EXPECT_EQ(city->findEmptySlot(kFarm), 23);

    // A tile expansion counts towards the highest level too: its 4 exceeds the finished farm's 3.
    syncRecord("EmpireTileExpansion", "1", {{"tile_expansion_uid", kFarm}, {"level", 4}});
    EXPECT_EQ(city->highestLevelForBuilding(kFarm), 4);
    deleteRecord("building", "1.21");
    EXPECT_EQ(city->getBuildingsSortedByName().size(), 1u);
    EXPECT_EQ(city->findEmptySlot(kFarm), 21);
}

TEST_F(CityTest, TheBuildQueueFollowsBonusAndGateAfterAShortDelay) {
    syncBuilding(21, kFarm, 1, {{"action", "upgrade"}, {"starts", kNow}, {"ends", kNow + 500}});
    syncCityBonuses({{"building_queue", 3}});
    // Without the feature a single running job fills the queue, whatever the bonus says.
    EXPECT_TRUE(city->isBuildQueueFull(true));
    setFeature("BuildQueueIconFeature");
    // The bonus of 3 is cut to two places. The full state lags behind this limit and turns false
    // within the next 2.1 s.
    EXPECT_EQ(city->getBuildingQueueMax(), 2);
    EXPECT_TRUE(city->isBuildQueueFull());
    client.advance(2.1);
    EXPECT_FALSE(city->isBuildQueueFull());
}

// Every source has its own decimal place, so a missing or doubled one shows in the sum. The
// province part is max(5, 3) + max(10, 20) = 25; empire, city and first tile add 100 + 1000 +
// 10000 for 11125. The second tile's 7 stays out, and the active hero brings 100000 more.
TEST_F(CityTest, AddsUpBonusesButTakesTheLargerOfEachProvincePair) {
    syncRecords(R"({"provincebonus": {"1": {"b": 5}}, "empireprovincebonus": {"1": {"b": 3}},
                    "homeprovincebonus": {"1": {"b": 10}}, "empirehomeprovincebonus": {"1": {"b": 20}},
                    "empirebonus": {"1": {"b": 100}}, "citybonus": {"1": {"b": "1000"}},
                    "tilebonus": {"1.2.3": {"b": 10000}, "1.2.4": {"b": 7}},
                    "hero": {"4": {"status": 0, "is_active": 1}}, "herobonus": {"4": {"b": 100000}}})");
    EXPECT_EQ(City::GetProvinceBonus("b"), 25);
    EXPECT_EQ(city->getCityBonus("b"), 11125);
    EXPECT_EQ(city->getHeroBonus("b"), 111125);

    defineRow("NamedBonus", {{"uid", "b"}, {"target", "build_time"}, {"formula", "percentage"}});
    // Defining the name as a percentage on build_time takes it out of the hero total, which is why
    // the same records now give 0.
    EXPECT_EQ(city->getHeroBonus("b"), 0);
    // A captured hero no longer contributes, so the value falls back to the city's 11125.
    syncRecord("hero", "4", {{"status", Hero::CAPTURED}});
    EXPECT_EQ(city->getBonusValue("b"), 11125);
}

TEST_F(CityTest, TheAltarRaisesTroopBonuses) {
    Value bonuses{{"troop_attack_bonus", 0.2},
                  {"altar_attack_additive_bonus", 0.05},
                  {"altar_attack_bonus", 0.5},
                  {"death_row_attack_bonus", 0.1}};
    // The deep copy keeps the set() below from reaching the record that was already synced.
    syncCityBonuses(deepCopy(bonuses));
    // Without the buff the additive parts count: 0.2 + 0.05 + 0.1 = 0.35. The active buff adds
    // half of the base 0.2, which makes 0.45.
    EXPECT_DOUBLE_EQ(city->getCityBonus("troop_attack_bonus"), 0.35);
    bonuses.set("altar_buff_active", 1);
    syncCityBonuses(bonuses);
    EXPECT_DOUBLE_EQ(city->getCityBonus("troop_attack_bonus"), 0.45);
}

TEST_F(CityTest, MarchSizesDependOnTypeAndTarget) {
    syncCityBonuses({{"march_size", 100}, {"march_size_bonus", 0.25}, {"rally_march_size_bonus", 20}, {"siege", 7}});
    // A war march adds the rally size before the percentage: (100 + 20) * 1.25 = 150. Either flag
    // leaves the rally part out, giving 100 * 1.25 = 125.
    EXPECT_EQ(city->getTroopMarchMax("war"), 150);
    EXPECT_EQ(city->getTroopMarchMax("war", true), 125);
    EXPECT_EQ(city->getTroopMarchMax("war", false, true), 125);

    defineRow("DeploymentGroup",
              {{"uid", "foot"}, {"ms_base", "march_size"}, {"ms_bonus", "march_size_bonus"}, {"ms_coliseum", "siege"}});
    const WorldMapTileData wonder(Value{{"overlay", WorldMapTileObject::kObjectWonder}, {"province_id", 9}});
    EXPECT_EQ(city->getMarchMax(&wonder, "foot", {}), 125);
    syncRecord("Province", "9", {{"status", 7}});
    // With the province in status 7 the siege bonus is added after the percentage, 125 + 7 = 132;
    // taken before it, the result would be 133.75. A group without a definition can send nobody.
    EXPECT_EQ(city->getMarchMax(&wonder, "foot", {}), 132);
    EXPECT_EQ(city->getMarchMax(&wonder, "unknown", {}), 0);
}

TEST_F(CityTest, OnlyOwnRegularResearchFillsTheQueue) {
    defineSheet(
        "Research",
        R"([{"id": 1, "uid": "r1"}, {"id": 2, "uid": "r2", "scope": "alliance"}, {"id": 3, "uid": "r3", "type": 1}])");
    // Later ids end earlier, so an order by end time differs from the order of the ids. Id 4 has
    // no definition.
    for (const int id : {1, 2, 3, 4})
        syncRecord("research", std::to_string(id), {{"ends", kNow + 500 - id}, {"completion_time", kNow + 500 - id}});
    EXPECT_EQ(city->numResearchInProgress(), 1);
    // The alliance research 2 is left out of the count above but not here. Of the rows considered
    // it ends first, while 3 (another type) and 4 (undefined) are passed over although they end
    // sooner.
    EXPECT_EQ(city->getFirstResearchInProgress()->research_id(), 2);
    EXPECT_FALSE(city->getResearchInProgressByUID("r2"));
    EXPECT_TRUE(city->isResearchBusy());

    setFeature("SecondResearchQueueFeature");
    EXPECT_TRUE(city->isResearchQueueFull());
    // With the second queue feature, busy is asked per type: the regular kind reads as free, the
    // ability training kind as busy. The bonus of 5 still yields no more than two queues.
    EXPECT_FALSE(city->isResearchBusy());
    EXPECT_TRUE(city->isResearchBusy(Research::kRESEARCH_ABILITY_TRAINING));
    syncCityBonuses({{"research_queue", 5}});
    EXPECT_EQ(city->getResearchQueueMax(), 2);
}

TEST_F(CityTest, ExplainsWhatIsClosed) {
    EXPECT_FALSE(city->inSpecialEvent(true));
    // Without an item that opens the second research queue there is nothing to offer.
    defineSheet("FavorItem", "[]");
    EXPECT_FALSE(City::UseResearchQueueItem());
    EXPECT_FALSE(screen.isOpen("error_popup.rml"));
    city->openAcademy();
    // The popup's text can be read after the next frame.
    client.frame();
    EXPECT_EQ(screen.text("title"), "Academy Needed");
}

TEST_F(CityTest, CountsTroopsWhereverTheyAre) {
    defineUnits();
    syncRecords(
        R"({"city_unit": {"1.1": {"unit_count": 1, "injured_count": 2, "in_heal_count": 4}, "1.2": {"unit_count": 500}},
        "army": {"1.5": {"type": "attack", "state": "advancing"}, "1.6": {"type": "war", "state": "busy"}},
        "army_unit": {"1.5.1": {"unit_count": 8}, "1.6.1": {"unit_count": 900}},
        "training": {"1.0.9": {"unit_id": 1, "count": 16, "starts": 1, "ends": 2},
                     "1.1.2": {"unit_id": 1, "count": 900, "starts": 2, "ends": 2}},
        "ConvertingOrder": {"1.1.0": {"dst_unit_id": 1, "count": 32, "starts": 1, "ends": 2}}})");
    // Each counted place holds a power of two: idle 1, injured 2, healing 4, marching 8, training
    // 16, converting 32, together 63. The 900 of the war army and the 900 in an order that starts
    // and ends at the same moment are left out.
    EXPECT_EQ(city->countAllTroopsWithFilters({{"tier", 1}}), 63);
    EXPECT_EQ(city->countAllTroopsWithFilters({}, {.idle = true}), 501);
    EXPECT_EQ(city->countForAllUnit("wall"), 500);
    // Power takes the idle and marching troops, not those injured, healing, training or
    // converting.
    EXPECT_EQ(city->getPower(), 2 * (1 + 8) + 500);
    EXPECT_EQ(city->numTrainingInProgress(), 1);

    setFeature("OneTimerPerBuildingFeature");
    // The queue row ties building slot 9 to the training order through its model key, so slot 10
    // finds nothing.
    syncRecord("CityBuildingQueue", "1.9", {{"model_key", "TrainingOrder.1.0.9"}});
    EXPECT_TRUE(city->getTrainOrHealAtLocation(0, 9));
    EXPECT_FALSE(city->getTrainOrHealAtLocation(0, 10));

    city->syncMarch();
    const Value sent = client.server().next("march/sync_march").json("units");
    EXPECT_EQ(json::encode(sent["city_units"]["1"]), R"({"unit_count":1,"injured_count":2,"in_heal_count":4})");
    // Unlike the count above, the march sync does report the war army.
    EXPECT_EQ(json::encode(sent["army_units"]["6"]), R"({"army_units":{"1":900},"type":"war","state":"busy"})");
}

TEST_F(CityTest, AnyCityCountsTheTroopsAndFindsTheOrdersOfTheCurrentOne) {
    defineUnits();
    syncRecords(R"({"city": {"2": {"name": "Second"}},
        "city_unit": {"1.1": {"unit_count": 5}, "2.1": {"unit_count": 70}},
        "training": {"1.0.9": {"unit_id": 1, "count": 16, "starts": 1, "ends": 2},
                     "2.0.4": {"unit_id": 1, "count": 300, "starts": 1, "ends": 2}},
        "healing": {"1": {"location": 2, "starts": 1, "ends": 2}, "2": {"location": 2, "starts": 1, "ends": 2}},
        "ConvertingOrder": {"2.1.0": {"dst_unit_id": 1, "count": 32, "starts": 1, "ends": 2}}})");
    const Ref<City> other = City::Get(2);
    ASSERT_TRUE(other);

    // City 2 is asked, but the 5 idle and 16 training troops belong to city 1; its own 70 and 300
    // are not in the sum.
    EXPECT_EQ(other->countAllTroopsWithFilters(), 5 + 16);
    EXPECT_EQ(other->countAllTroopsWithFilters({}, {.idle = true}), 5);
    EXPECT_EQ(other->getInTrainingUnitCount(), 16);
    EXPECT_EQ(other->getTrainOrHealAtLocation(0).get(), SyncedTraining::Get("1.0.9").get());
    EXPECT_EQ(other->getTrainOrHealAtLocation(2).get(), SyncedHealing::Get("1").get());
    // What stands at a place of the city itself stays the city's own.
    EXPECT_EQ(other->getTrainInProgressAtLocation(0), SyncedTraining::Get("2.0.4"));
    EXPECT_EQ(other->getHealInProgress(), SyncedHealing::Get("2"));

    deleteRecord("city", "1");
    // The totals do not fall back to the city's own rows when there is no current city.
    EXPECT_EQ(other->countAllTroopsWithFilters(), 0);
    EXPECT_FALSE(other->getTrainOrHealAtLocation(0));
}

// Rows may name a city or a definition that is not known. They must not break the tick, and
// lookups by an unknown uid answer with 0, or with -1 for the building limit.
TEST_F(CityTest, SurvivesRowsWithoutACityOrADefinition) {
    syncRecords(
        R"({"CityResource": {"7.1": {"amount": 5}, "1.99": {"amount": 5}}, "city_unit": {"7.1": {}, "1.99": {"unit_count": 3}},
                    "building": {"7.1": {"building_id": 1, "level": 1}}, "citybuff": {"7.1": {"status": 1}, "1.99": {}}})");
    client.advance(1.5);
    client.expectLog("static data for unit ID 99");
    client.expectLog("No building data for nothing");
    EXPECT_EQ(city->countAllTroopsWithFilters(), 0);
    EXPECT_EQ(city->getBuildingLimit("nothing"), -1);
    EXPECT_EQ(city->getResourceByUID("nothing") + city->getIncome("nothing") + city->getUpkeep("nothing"), 0);

    syncRecords(R"({"city": {"7": {"province_id": 1}}, "CityResource": {"7.1": {"amount": 7200}},
                    "citybuff": {"7.1": {"end_time": "9e9"}}})");
    client.advance(1.5);
    EXPECT_EQ(City::Get(7)->getResource("food"), 0);
}

// Left out arguments are still sent, as empty JSON maps. The request goes out in the first frame,
// and the promise has its value in the frame after the answer.
TEST_F(CityTest, TrainingSendsEmptyMapsForWhatIsLeftOut) {
    const Promise<> trained = CityController::TrainUnits({.unit_id = 3, .train_count = 20});
    client.frame();
    ScriptedRequest& request = client.server().next("city/train_units");
    EXPECT_EQ(request.params["instant_train_costs_json"], "{}");
    EXPECT_EQ(request.params["hero_slot_ids_to_hero_ids"], "{}");
    request.answer(5);
    client.frame();
    ASSERT_TRUE(trained.value());
    EXPECT_EQ(*trained.value(), 5);
}

} // namespace
} // namespace veldrane
