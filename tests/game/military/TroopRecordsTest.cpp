/*
 * Checks the troop rules of a running client against a small unit sheet: classification and
 * sorting, costs and times, training and healing that end on the clock, casualties, march lists,
 * group conversions and march-speed bonuses. A fixture loads a plain player and the sheet. The
 * tests then push synced records and bonuses into that state, advance the client's clock where
 * time matters, and read the outcome back through the city, the toasts and the unit classes.
 * Records and bonuses must be in place before the call that reads them, and the expected numbers
 * depend on the exact values in the sheet.
 */
#include "framework/engine/audio/Sounds.h"
#include "framework/ui/widgets/Toasts.h"
#include "game/city/City.h"
#include "game/military/troops/DeploymentGroup.h"
#include "game/military/troops/SyncedCityUnit.h"
#include "game/military/troops/TroopCapGroup.h"
#include "game/military/troops/TroopOrders.h"
#include "game/military/troops/TroopTier.h"
#include "game/military/troops/Unit.h"
#include "game/military/troops/targets/TroopCostTarget.h"
#include "game/military/troops/targets/TroopMarchTarget.h"
#include "game/rules/bonuses/NamedBonus.h"
#include "game/world/WorldMapTileData.h"
#include "platform/app/ServerTime.h"
#include "support/PlainPlayer.h"
#include "support/Records.h"
#include "support/TestClient.h"

#include <gtest/gtest.h>

#include <cmath>

namespace veldrane {
namespace {

// The client member is constructed before the constructor body runs, so the player and the sheet
// are loaded into a client that already exists.
class TroopRecords : public testing::Test {
protected:
    TroopRecords() {
        syncPlainPlayer(100);
        // The gaps in these rows matter as much as the values. The bow has no costs, the pit has
        // no heal time, and the wolf alone names a deployment group. Filling in such a column
        // changes what later tests expect.
        defineSheet("Unit", R"json([
            {"id": 1, "uid": "spear", "type": 0, "sub_type": "Regular", "tier": 1, "location": "barracks",
             "costs": {"cur_food": 4}, "upkeeps": {"cur_food": 0.34}, "cap_group": "troops", "image": "spear.svg",
             "name": "unit_swordsman_name", "training_time": 12.5, "heal_time": "6 / (1 + inf_heal_speed)"},
            {"id": 2, "uid": "bow", "type": 1, "sub_type": "Regular", "tier": 3, "location": "ran_barracks",
             "cap_group": "troops", "heal_time": 7},
            {"id": 3, "uid": "pit", "type": 4, "tier": 1, "location": "wall", "name": "trap_spikes_name"},
            {"id": 4, "uid": "guard", "type": 0, "sub_type": "Regular", "tier": 200, "location": "commanders_hall"},
            {"id": 5, "uid": "wolf", "type": 8, "tier": 2, "location": "beast_den", "deployment_group": "beast"},
            {"id": 6, "uid": "hired", "type": 2, "sub_type": "Regular", "tier": 5, "location": "merc_barracks"}])json");
    }

    // Titles are compared as unlocalized keys, in the order the toast list holds them, so the
    // expectations do not depend on a language.
    static std::vector<std::string> toastTitles() {
        std::vector<std::string> titles;
        for (const Toast& toast : Toasts::getToasts())
            titles.push_back(toast.unlocalized_title);
        return titles;
    }
    // Dereferences the current city, so it must not be called after a test has deleted the city
    // record.
    double idle(int unitId) const { return City::current()->countForUnit(unitId); }

    TestClient client{{.game = true}};
};

TEST_F(TroopRecords, DefinitionsClassifyAndOrderAsTheListsShowThem) {
    struct Case {
        int type;
        std::string_view name;
    };
    // Types 10 and -1 lie outside the named types and give an empty name instead of failing.
    for (const Case& each : {Case{3, "siege"}, Case{4, "defense"}, Case{7, "types"}, Case{10, ""}, Case{-1, ""}})
        EXPECT_EQ(Unit::getType(each.type), each.name) << each.type;

    const Unit& spear = *Unit::Get(1);
    const Unit& guard = *Unit::Get(4);
    const Unit& wolf = *Unit::Get(5);
    EXPECT_TRUE(guard.isOmniUnit());
    EXPECT_FALSE(spear.isOmniUnit());
    // The spear's row names no deployment group. The getter falls back to "troop", but the
    // membership check does not count that fallback, so the two calls disagree for the same unit.
    EXPECT_EQ(spear.getDeploymentGroup(), "troop");
    EXPECT_FALSE(spear.isInDeploymentGroup("troop"));
    EXPECT_TRUE(wolf.isInDeploymentGroup("beast"));
    // The sheet's "ran_barracks" maps to the ranged barracks id, while "beast_den" has no id and
    // gives an empty result that callers must check.
    EXPECT_EQ(Unit::Get(2)->getLocationId(), Unit::LocationId::RANGED_BARRACK);
    EXPECT_FALSE(wolf.getLocationId());
    EXPECT_EQ(spear.getHospitalQueueName(), "troop");
    EXPECT_FALSE(Unit::Get(3)->getHospitalQueueName());
    // Filters compare type as well as value: the number 1 matches tier 1, the string "1" does not.
    EXPECT_TRUE(Unit::PassesFilters(Value{{"tier", 1}}, &spear));
    EXPECT_FALSE(Unit::PassesFilters(Value{{"tier", "1"}}, &spear));

    // Beasts come first, then the commanders' hall, then the barracks, whatever the tiers.
    EXPECT_TRUE(Unit::GeneralSort(wolf, guard));
    EXPECT_TRUE(Unit::GeneralSort(guard, spear));
    EXPECT_FALSE(Unit::GeneralSort(spear, guard));
    // By tier the order is the reverse of the general sort for this pair: tier 200 goes before
    // tier 2.
    EXPECT_TRUE(Unit::TierSort(guard, wolf));
    EXPECT_EQ(Unit::GetMaxTier("barracks"), 1);
    EXPECT_EQ(Unit::GetMaxTier("merc_barracks"), 5);
    // No unit in the sheet trains in "cav_barracks", and the answer is then 1, not 0. Without a
    // location the maximum is taken over the whole sheet, which is the guard's 200.
    EXPECT_EQ(Unit::GetMaxTier("cav_barracks"), 1);
    EXPECT_EQ(Unit::GetMaxTier(), 200);
}

TEST_F(TroopRecords, CostsAndUpkeepRoundOnceTheCountIsIn) {
    syncCityBonuses({{"infantry_cost_reduction_t1", 0.15}});
    const Unit& spear = *Unit::Get(1);
    // One spear costs 4 * (1 - 0.15) = 3.4, and ten cost 34. Rounding each unit first would give 3
    // * 10 = 30, so the price of a batch must be rounded after multiplying.
    EXPECT_EQ(spear.getCosts(10).at("cur_food"), 34);
    // Each unit's cost is rounded to 3 first, so 34 food pays for 11.
    EXPECT_EQ(spear.getMaxTrainableCountByResource({{"food", 34}}), 11);
    // The bow has no costs, so no resource limits it. Both an infinite count and 0 are accepted as
    // the answer here.
    EXPECT_TRUE(std::isinf(Unit::Get(2)->getMaxTrainableCountByResource({{"food", 34}})) ||
                Unit::Get(2)->getMaxTrainableCountByResource({{"food", 34}}) == 0);
    // Upkeep follows the same order as the batch price: 0.34 * 10 = 3.4, rounded to 3. Rounding
    // one unit's 0.34 first would make the upkeep vanish.
    EXPECT_EQ(TroopCostTarget::ApplyUpkeepBonuses(*City::current(), 0.34, 10, spear, "food"), 3);
    // Time scales with the count and keeps its fraction per unit: 12.5 * 2 = 25.
    EXPECT_DOUBLE_EQ(spear.getTrainingTime(2), 25);
}

TEST_F(TroopRecords, WithoutACityCostsAndTimesAreTheSheetsOwn) {
    // From here on there is no current city, so bonuses have no source and the calls below must
    // cope with that.
    deleteRecord("city", "1");
    ASSERT_FALSE(City::current());
    const Unit& spear = *Unit::Get(1);
    // The sheet's 4 food times 10, with no reduction applied.
    EXPECT_EQ(spear.getCosts(10).at("cur_food"), 40);
    EXPECT_DOUBLE_EQ(spear.getTrainingTime(2), 25);
    // The spear's heal time is a formula over city bonuses, so without a city the result is empty
    // instead of a number.
    EXPECT_FALSE(spear.getHealTime());
}

TEST_F(TroopRecords, AHealTimeIsANumberOrAFormulaOfTheCitysBonuses) {
    EXPECT_DOUBLE_EQ(Unit::Get(1)->getHealTime().value_or(-1), 6) << "a bonus the city lacks counts 0";
    EXPECT_DOUBLE_EQ(Unit::Get(2)->getHealTime().value_or(-1), 7);
    EXPECT_FALSE(Unit::Get(3)->getHealTime()) << "no heal time at all";
    // With the bonus at 0.5 the formula gives 6 / (1 + 0.5) = 4. The bow's plain 7 stays as it is,
    // since a number in the sheet is not touched by the bonus.
    syncCityBonuses({{"inf_heal_speed", 0.5}});
    EXPECT_DOUBLE_EQ(Unit::Get(1)->getHealTime().value_or(-1), 4);
    EXPECT_DOUBLE_EQ(Unit::Get(2)->getHealTime().value_or(-1), 7);
}

TEST_F(TroopRecords, TrainingThatRunsOutToastsOnceAndShowsItsTroopsAtOnce) {
    syncRecord("city_unit", "1.1", {{"unit_count", 5}});
    // The order ends 30 seconds from now, so the first advance of 29 stops just short of it and
    // the next one of 2 passes it.
    syncRecord("training", "1.0.11",
               {{"unit_id", 1}, {"count", 20}, {"starts", serverTime()}, {"ends", serverTime() + 30}});
    client.advance(29);
    EXPECT_EQ(idle(1), 5);
    EXPECT_TRUE(toastTitles().empty());

    client.advance(2);
    // The 20 trained troops are added to the synced 5 as soon as the clock passes the end, before
    // the server has sent a new count.
    EXPECT_EQ(idle(1), 25);
    EXPECT_EQ(toastTitles(), std::vector<std::string>{"toasts_training_complete_title"});
    EXPECT_EQ(Toasts::getToasts().back().sound, SoundEntry(Sounds::trainingComplete));

    // The server's confirmation clears the order and raises the count in one sync. The client's
    // own addition must end with the order, otherwise the 20 would be counted twice and show as
    // 45.
    syncRecords(
        R"({"training": {"1.0.11": {"ends": false, "starts": false}}, "city_unit": {"1.1": {"unit_count": 25}}})");
    client.advance(1);
    EXPECT_EQ(idle(1), 25);
    EXPECT_EQ(toastTitles().size(), 1u);
}

TEST_F(TroopRecords, ACancelledOrEndedUnseenOrderToastsNothing) {
    syncRecord("training", "1.0.11",
               {{"unit_id", 1}, {"count", 20}, {"starts", serverTime()}, {"ends", serverTime() + 30}});
    // Cancelling sets the count to 0 and the end to false while the order is still running, so
    // there is no end left to announce.
    syncRecord("training", "1.0.11", {{"count", 0}, {"ends", false}});
    // This order had already ended one second before the client first saw it. It raises no toast,
    // and its 3 troops are not added to the idle count either.
    syncRecord("training", "1.7.12",
               {{"unit_id", 2}, {"count", 3}, {"starts", serverTime() - 9}, {"ends", serverTime() - 1}});
    // 40 seconds also pass the 30-second end that the cancelled order first had, which shows that
    // the old end no longer counts.
    client.advance(40);
    EXPECT_TRUE(toastTitles().empty());
    EXPECT_EQ(idle(1), 0);
    EXPECT_EQ(idle(2), 0);
}

TEST_F(TroopRecords, HealingEndsWhereItRan) {
    syncRecords(R"({"city_unit": {"1.1": {"unit_count": 1, "in_heal_count": 4, "injured_count": 2},
                                  "1.3": {"unit_count": 2, "in_heal_count": 6}}})");
    // Location 1 heals what stands on the wall. The pit's 2 + 6 makes 8 idle, while the spear's 4
    // in healing stay where they are and its idle count remains 1.
    syncRecord("healing", "1", {{"location", 1}, {"count", 6}, {"starts", serverTime()}, {"ends", serverTime() + 10}});
    client.advance(11);
    EXPECT_EQ(idle(3), 8);
    EXPECT_EQ(idle(1), 1);
    EXPECT_EQ(toastTitles(), std::vector<std::string>{"toasts_salvaging_complete_title"});
    EXPECT_EQ(Toasts::getToasts().back().image_name, "salvage_icon.png");

    // The same record now runs at location 2, which covers the spear: 1 + 4 = 5 idle. The 2
    // injured were never put into healing, so they remain injured.
    syncRecord("healing", "1", {{"location", 2}, {"count", 4}, {"starts", serverTime()}, {"ends", serverTime() + 10}});
    client.advance(11);
    EXPECT_EQ(idle(1), 5);
    EXPECT_EQ(City::current()->countForInjuredUnit(1), 2);
    EXPECT_EQ(toastTitles().back(), "toasts_hospital_complete_title");
}

TEST_F(TroopRecords, CasualtiesOfEveryBarracksKeepTheHospitalBusy) {
    // The bow belongs to the ranged barracks, not to the plain ones, and its injured still count
    // for the hospital. They do not count for the wall.
    syncRecord("city_unit", "1.2", {{"injured_count", 3}});
    EXPECT_TRUE(SyncedCityUnit::hasInHospitalUnit());
    EXPECT_FALSE(SyncedCityUnit::hasInWallUnit());
    // Both counts are set to 0, since a unit in healing occupies the hospital just as an injured
    // one does.
    syncRecord("city_unit", "1.2", {{"injured_count", 0}, {"in_heal_count", 0}});
    EXPECT_FALSE(SyncedCityUnit::hasInHospitalUnit());

    deleteRecord("city_unit", "1.2");
    EXPECT_FALSE(City::current()->getSyncedCityUnitById(2));
}

TEST_F(TroopRecords, TheMarchListTakesIdleTroopsAndTrapsOnlyWhenTheyMayMarch) {
    // Three of these records test a way to be left out: the bow has injured troops but no idle
    // ones, the pit is a trap, and unit 9 has no row in the sheet.
    syncRecords(R"({"city_unit": {"1.1": {"unit_count": 4}, "1.2": {"injured_count": 3},
                                  "1.3": {"unit_count": 2}, "1.9": {"unit_count": 7}}})");
    MarchableUnits list = SyncedCityUnit::buildUnitList(false);
    EXPECT_EQ(list.units, (std::map<int, double>{{1, 4}}));
    // The feature admits the pit's 2 idle traps. Unit 9 stays out even now, because the list needs
    // a definition as well as a count.
    setFeature("MobileTrapsFeature");
    list = SyncedCityUnit::buildUnitList(false);
    EXPECT_EQ(list.units, (std::map<int, double>{{1, 4}, {3, 2}}));
    ASSERT_EQ(list.tiered_units.size(), 2u);
    EXPECT_EQ(list.tiered_units.front()["id"].integer(), 1);
    EXPECT_TRUE(list.tiered_beasts.empty());
}

TEST_F(TroopRecords, GroupsConvertAndCountTheirTroops) {
    defineSheet("DeploymentGroup", R"([{"uid": "beast", "sort_order": 3, "location": "beast_den"},
                                       {"uid": "trap", "sort_order": 1, "amount_type": "number"},
                                       {"uid": "troop", "sort_order": 0}])");
    defineSheet("TroopCapGroup", R"([{"uid": "troops", "group_cap_bonus": "max_troop_count"}])");
    defineSheet("TroopTier",
                R"([{"uid": "tier_1", "tier": 1, "march_color_you": "1,2,3", "march_color_enemy": "9,x,9,9"}])");
    setConstant("BEAST", "INSTANT_HEAL_ITEM", "pi_beast_heal");
    syncCityBonuses({{"max_troop_count", 500}});
    syncRecords(R"({"city_unit": {"1.1": {"unit_count": 100, "injured_count": 20, "in_heal_count": 5},
                                  "1.2": {"unit_count": 1}}})");

    // Groups come in the order of sort_order, not in the order of the sheet's rows.
    EXPECT_EQ(DeploymentGroup::GetAllGroupUids(), (std::vector<std::string>{"troop", "trap", "beast"}));
    const DeploymentGroup& troop = *DeploymentGroup::GetByUID("troop");
    const DeploymentGroup& trap = *DeploymentGroup::GetByUID("trap");
    // Shares round up: 10% of 1234 is 123.4 and becomes 124, and 25% of 10 is 2.5 and becomes 3.
    EXPECT_EQ(troop.convertPercentageToNumber(10, 1234), 124);
    EXPECT_EQ(troop.convertPercentageToNumber(25, 10), 3);
    // The troop group hands the number back unchanged. The trap group, whose amount_type is
    // "number", does convert: 1 of 3 is 33.33, kept to two decimals.
    EXPECT_EQ(troop.convertNumberToPercentage(7, 3), 7);
    EXPECT_DOUBLE_EQ(trap.convertNumberToPercentage(1, 3), 33.33);
    EXPECT_EQ(DeploymentGroup::GetInstantHealItem("beast"), "pi_beast_heal");
    EXPECT_FALSE(DeploymentGroup::GetInstantHealItem("troop"));

    const TroopCapGroup::Info info = TroopCapGroup::GetInfoExcludingInjured("troops");
    EXPECT_EQ(info.capacity, 500);
    // Idle troops and those in healing count: 100 + 5 for the spear and 1 for the bow make 106.
    // The 20 injured are left out; with them it would be 126.
    EXPECT_EQ(info.count, 106);
    // The expected log line is announced before the call that writes it. An unknown group yields a
    // capacity of 0 instead of a failure.
    client.expectLog("no troop cap group with uid nothing");
    EXPECT_EQ(TroopCapGroup::GetInfo("nothing").capacity, 0);

    const std::optional<TroopTier::Entry> tier = TroopTier::GetByTier(1);
    ASSERT_TRUE(tier);
    // A colour with three parts gets 0 for the fourth, and a part that is not a number, like the
    // "x" below, is read as 0 while the others keep their places.
    EXPECT_EQ(tier->you, ColorB(1, 2, 3, 0));
    EXPECT_EQ(tier->enemy, ColorB(9, 0, 9, 9));
    EXPECT_FALSE(TroopTier::GetByTier(0));
    EXPECT_FALSE(TroopTier::GetByTier(7));
}

TEST_F(TroopRecords, SuperTroopsMarchByTheirOwnBonusesOnTheirOwnCopyOfTheList) {
    const MockBonusSource source({{"army_march_speed", 0.2}, {"super_march_speed", 0.5}});
    const Fields city(Value{{"overlay", WorldMapTileObject::kObjectCity}, {"super_troop_march_debuff", 1}});
    const ExtraBonuses general{{"army_march_speed", NamedBonusFormula::kPercentage}};

    ExtraBonuses spearsOwn = general;
    // An ordinary troop uses the general bonus, 100 * (1 + 0.2) = 120. Neither the super troops'
    // speed nor the tile's debuff applies, and its list keeps its single entry.
    EXPECT_DOUBLE_EQ(TroopMarchTarget::ApplyUnitBonuses(source, 100, "attack", city, spearsOwn, Unit::Get(1)), 120);
    EXPECT_EQ(spearsOwn.size(), 1u);

    // The general bonus goes, the super troops' own speed comes, and the tile's debuff halves it.
    ExtraBonuses hiredOwn = general;
    const Unit* hired = Unit::Get(6);
    // 100 * (1 + 0.5) / (1 + 1) = 75. The next two calls give the halves of that sum: the bonus
    // alone makes 150, the debuff alone 50.
    EXPECT_DOUBLE_EQ(TroopMarchTarget::ApplyUnitBonuses(source, 100, "attack", city, hiredOwn, hired), 75);
    EXPECT_DOUBLE_EQ(TroopMarchTarget::ApplyPositiveUnitBonuses(source, 100, "attack", city, hiredOwn, hired), 150);
    EXPECT_DOUBLE_EQ(TroopMarchTarget::ApplyNegativeUnitBonuses(source, 100, "attack", city, hiredOwn, hired), 50);
    // Calling again with a list that earlier calls have already received still gives 75, so
    // repeated use must not stack the bonuses.
    EXPECT_DOUBLE_EQ(TroopMarchTarget::ApplyUnitBonuses(source, 100, "attack", city, hiredOwn, hired), 75);

    const BonusParams withUnit = TroopMarchTarget::GetParams("attack", Unit::Get(1), city);
    EXPECT_EQ(withUnit["type"_k], "infantry");
    EXPECT_EQ(withUnit["tier"_k], 1);
    EXPECT_EQ(withUnit["destination"_k], "city");
    // Without a unit the march type fills the four keys that would otherwise describe the troop,
    // and tier becomes -1, which no row in the sheet uses.
    const BonusParams withoutUnit = TroopMarchTarget::GetParams("gather", nullptr, city);
    for (const Key key : {"type"_k, "category"_k, "location"_k, "army_type"_k})
        EXPECT_EQ(withoutUnit[key], "gather");
    EXPECT_EQ(withoutUnit["tier"_k], -1);
}

} // namespace
} // namespace veldrane
