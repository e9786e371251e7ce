/*
 * Tests the rules read from the Missile sheet, the silo's slots and cooldowns, and the gems that
 * serve gathering marches. One base fixture starts a client with a plain player and a set of
 * missiles, and the silo and gem fixtures build on it. The tests push records or city bonuses the
 * way the server would, then read what the game derives from them. Time moves when a test advances
 * the client, so end times can be compared exactly.
 */
#include "game/military/marches/missiles/Missile.h"
#include "framework/data/Watcher.h"
#include "framework/engine/Localizator.h"
#include "framework/ui/views/ViewModel.h"
#include "game/city/City.h"
#include "game/items/EmpireInventory.h"
#include "game/military/heroes/Hero.h"
#include "game/military/marches/EmpireMissile.h"
#include "game/military/marches/missiles/ProspectorGemArmy.h"
#include "game/world/model/WorldMapLocation.h"
#include "platform/app/ServerTime.h"
#include "support/PlainPlayer.h"
#include "support/Records.h"
#include "support/TestClient.h"

#include <gtest/gtest.h>

#include <cmath>

namespace veldrane {
namespace {

// A slot past the sample city's own, so that no building of the sample stands on it.
constexpr int kSiloSlot = 31;

class Missiles : public testing::Test {
protected:
    // The member client is constructed before this body runs, so the records and sheets below meet
    // a running game.
    Missiles() {
        syncPlainPlayer(100);
        defineSheet("MissileAttackProfile", R"([
            {"id": 1, "uid": "p_pve", "target_types": {"pve_city": 1}},
            {"id": 2, "uid": "p_mixed", "target_types": {"pve_city": 1, "user_city": 1}},
            {"id": 3, "uid": "p_wonder", "target_types": {"wonder": 1}},
            {"id": 4, "uid": "p_shield3", "target_types": {"user_city": 1}, "legal_targets": {"dmg_shield": 3}}])");
        defineSheet("CombatDamage", R"([
            {"id": 1, "uid": "dmg_fire", "name": "damage_fire_name"},
            {"id": 2, "uid": "dmg_shield", "name": "damage_shield_name", "target": "fuel_shield"}])");
        // Some names here lead to no row: the profile "gone", the damage "nobody" and the item
        // "no_item". They show that an unknown name is skipped or gives an empty answer and breaks
        // nothing.
        defineSheet("Missile", R"([
            {"id": 1, "uid": "missile_pve_attack_1", "level": 1, "type_str": "unit_attack",
             "missile_attack_profile": {"p_pve": 1}, "speed": 50, "range": 10, "preparation_time": 100,
             "cooldown_time": 60, "cost": {"pi_speedup_1m": 5}, "damages": {"dmg_fire": 1200, "nobody": 3},
             "missile_area_uid": "area_one"},
            {"id": 2, "uid": "m_bare", "type_str": "unit_attack", "display_category": ""},
            {"id": 3, "uid": "m_mixed", "type_str": "unit_attack", "missile_attack_profile": {"p_mixed": 1, "gone": 1}},
            {"id": 4, "uid": "m_creature", "type_str": "creature_attack", "display_category": "beasts"},
            {"id": 5, "uid": "m_award", "type_str": "award_item", "damages": {"pi_speedup_1m": 2, "no_item": 1}},
            {"id": 6, "uid": "m_deduct", "type_str": "deduct_item", "missile_attack_profile": {"p_pve": 1}},
            {"id": 7, "uid": "m_shield", "type_str": "shield_attack", "missile_attack_profile": {"p_shield3": 1}},
            {"id": 8, "uid": "m_hidden", "type_str": "unit_attack", "hide": 1},
            {"id": 9, "uid": "m_gated", "type_str": "unit_attack", "show_bonus": "see_gated"}])");
    }

    static const Missile& missile(std::string_view uid) { return *Missile::GetByUID(uid); }
    // Inventory record 101 is the stock of pi_speedup_1m, the item that missile_pve_attack_1
    // costs.
    static void own(double count) { syncRecord("EmpireInventory", "101", {{"item_count", count}}); }

    TestClient client{{.game = true}};
};

// For a unit attack the profiles decide: none at all, or one that reaches user cities, makes it
// offensive, and a profile of pve cities alone does not. A deduct_item missile is offensive even
// with that same pve profile, while creature and award missiles are not.
TEST_F(Missiles, OffensiveByKindAndProfiles) {
    struct Case {
        std::string_view uid;
        bool offensive;
    };
    for (const Case& each :
         {Case{"m_bare", true}, Case{"missile_pve_attack_1", false}, Case{"m_mixed", true}, Case{"m_creature", false},
          Case{"m_award", false}, Case{"m_deduct", true}, Case{"m_shield", true}})
        EXPECT_EQ(missile(each.uid).isOffensive(), each.offensive) << each.uid;
}

TEST_F(Missiles, BonusesRoundTimesAndCostsDownAndKeepTheSpeedAtLeastOne) {
    // Each row ties a bonus uid to the value it changes. With the formula "addition" the bonus is
    // added as it is, so a negative one lowers the value.
    defineSheet("NamedBonus", R"([
        {"id": 1, "uid": "faster_prep", "target": "missile_prep_time", "formula": "addition"},
        {"id": 2, "uid": "cheaper", "target": "missile_cost", "formula": "addition"},
        {"id": 3, "uid": "slower", "target": "missile_speed", "formula": "addition"},
        {"id": 4, "uid": "longer_rest", "target": "missile_cd_time", "formula": "addition"}])");
    const City& city = *City::current();
    const Missile& pve = missile("missile_pve_attack_1");

    // Preparation is 100 - 0.1 = 99.9, rounded down to 99. The cost 5 - 10 and the cooldown 60 -
    // 61 would be negative and stop at 0. The speed 50 - 49.6 = 0.4 is raised to 1, since flight
    // time divides by it.
    syncCityBonuses({{"faster_prep", -0.1}, {"cheaper", -10}, {"slower", -49.6}, {"longer_rest", -61}});
    EXPECT_EQ(pve.getPrepTime(city), 99);
    EXPECT_EQ(pve.getCost(city), (std::vector<std::pair<std::string, double>>{{"pi_speedup_1m", 0}}));
    EXPECT_EQ(pve.getSpeed(city), 1);
    EXPECT_EQ(pve.getCooldownTime(city), 0);

    // 50 - 47.5 = 2.5 stays as it is: speed has a lower limit but is not rounded.
    syncCityBonuses({{"slower", -47.5}});
    EXPECT_EQ(pve.getSpeed(city), 2.5);
}

// The text reads owned / needed. isCostRequired() tells whether something is lacking, not whether
// the missile has a cost: owning 5 of 5 is enough, 4 is short, and a missile without a cost is not
// short of anything.
TEST_F(Missiles, CostTextAndShortageCountWhatIsOwned) {
    const Missile& pve = missile("missile_pve_attack_1");
    own(5);
    EXPECT_EQ(pve.getCostStr(), "5 / 5");
    EXPECT_FALSE(pve.isCostRequired());
    own(4);
    EXPECT_TRUE(pve.isCostRequired());
    EXPECT_EQ(missile("m_bare").getCostStr(), "");
    EXPECT_FALSE(missile("m_bare").isCostRequired());
}

TEST_F(Missiles, DamageNamesFollowTheKind) {
    // The second damage, "nobody", has no CombatDamage row and leaves no trace in the text, not
    // even a separator.
    EXPECT_EQ(missile("missile_pve_attack_1").getLocalizedDamageStr(), localize("damage_fire_name") + ": 1,200");
    // Award missiles look their damages up as items and the other kinds as combat damages. An
    // unknown item gives an empty string, an unknown damage gives nullopt.
    EXPECT_EQ(missile("m_award").getDamageDisplayedName("no_item"), "");
    EXPECT_EQ(missile("m_award").getDamageDisplayedName("pi_speedup_1m"), "pi_speedup_1m_name");
    EXPECT_EQ(missile("m_creature").getDamageDisplayedName("dmg_fire"), "damage_fire_name");
    EXPECT_EQ(missile("m_creature").getDamageDisplayedName("nobody"), std::nullopt);
}

TEST_F(Missiles, ListingHidesAndGroups) {
    EXPECT_EQ(Missile::GetDefaultMissile(), &missile("missile_pve_attack_1"));
    // The constant overrides the default that was found without it. The comparison is by address,
    // so both lookups must return the same sheet object.
    setConstant("USER", "MISSILE_DEFAULT_SELECT_UID", "m_bare");
    EXPECT_EQ(Missile::GetDefaultMissile(), &missile("m_bare"));

    EXPECT_TRUE(missile("m_hidden").shouldHideMissile());
    // show_bonus hides the missile until the city has that bonus, while hide keeps m_hidden out of
    // the list by itself.
    EXPECT_TRUE(missile("m_gated").shouldHideMissile());
    EXPECT_FALSE(missile("m_bare").shouldHideMissile());
    syncCityBonuses({{"see_gated", 1}});
    EXPECT_FALSE(missile("m_gated").shouldHideMissile());

    // m_bare falls back to its type_str; m_creature is grouped by its display_category.
    EXPECT_EQ(missile("m_bare").getDisplayGroupName(), "unit_attack");
    EXPECT_EQ(missile("m_creature").getDisplayGroupName(), "beasts");
}

TEST_F(Missiles, AreaCellsCoverTheBlockAroundTheAimedTile) {
    struct Case {
        int cell;
        MissileCellOffset offset;
    };
    // Cells count from 1 through five rows of five on a diamond map. With row and column from 0, x
    // is column - row and y is column + row - 4. Cell 19 is row 3, column 3, which gives {0, 2}.
    for (const Case& each : {Case{1, {0, -4}}, Case{5, {4, 0}}, Case{6, {-1, -3}}, Case{13, {0, 0}}, Case{21, {-4, 0}},
                             Case{25, {0, 4}}, Case{19, {0, 2}}})
        EXPECT_EQ(MissileAreaCellOffset(each.cell), each.offset) << each.cell;
}

// The silo.

class MissileSilo : public Missiles {
protected:
    // Each slot holds missile 1 of the sheet, so its times and range apply. Repeated calls update
    // the same record: fields not sent again keep their earlier values, and some tests below rely
    // on that.
    static void slot(int id, int state, const Value& more = {}) {
        Value fields = {{"missile_id", 1}, {"state", state}};
        // Runs after the two base fields are set, so an entry in more can replace them.
        for (const auto& [key, value] : more.fields())
            fields.set(key, value);
        syncRecord("EmpireMissile", std::to_string(id), fields);
    }
    // The end is counted from the present server time, so 0 makes a cooldown that ends this very
    // moment.
    static void cooldown(int id, double endsIn) {
        syncRecord("EmpireMissileCooldown", std::to_string(id), {{"end_ts", serverTime() + endsIn}});
    }
    // Asks about four states in a fixed order, which is also the order of the result. Launched and
    // busy are not asked about, so an empty list means that none of the four holds.
    static std::vector<int> statesThatHold() {
        std::vector<int> held;
        for (const int state : {EmpireMissile::STATE_READY, EmpireMissile::STATE_READY_TO_PREPARE,
                                EmpireMissile::STATE_PREPARING, EmpireMissile::STATE_COOLDOWN}) {
            if (EmpireMissile::HasAnyMissileByState(state))
                held.push_back(state);
        }
        return held;
    }
};

// With no records at all the silo counts as ready to prepare, and a running cooldown turns that
// into cooldown.
TEST_F(MissileSilo, DerivedStatesFollowRecordsAndCooldowns) {
    EXPECT_EQ(statesThatHold(), std::vector<int>{EmpireMissile::STATE_READY_TO_PREPARE});
    cooldown(2, 30);
    EXPECT_EQ(statesThatHold(), std::vector<int>{EmpireMissile::STATE_COOLDOWN});

    // From here slot 1 has a record and decides the answer. The cooldown of slot 2 is still
    // running but no longer shows, not even when slot 1 is launched or busy; the cooldown of slot
    // 1 itself does.
    slot(1, EmpireMissile::STATE_READY);
    EXPECT_EQ(statesThatHold(), std::vector<int>{EmpireMissile::STATE_READY});

    slot(1, EmpireMissile::STATE_LAUNCHED);
    EXPECT_TRUE(statesThatHold().empty());
    slot(1, EmpireMissile::STATE_BUSY);
    EXPECT_TRUE(statesThatHold().empty());
    cooldown(1, 10);
    EXPECT_EQ(statesThatHold(), std::vector<int>{EmpireMissile::STATE_COOLDOWN});
}

TEST_F(MissileSilo, CooldownEndsAtItsEndTime) {
    // A cooldown whose end equals the present time is already over.
    cooldown(1, 0);
    EXPECT_FALSE(EmpireMissileCooldown::hasCooldown());
    EXPECT_EQ(EmpireMissileCooldown::Get(1)->getCooldownDuration(), 0);
    slot(1, EmpireMissile::STATE_READY);
    EXPECT_FALSE(EmpireMissile::Get(1)->isCooldown());
    // The end time is still reported after the cooldown is over, whereas slot 2, which has no
    // cooldown record, reports 0.
    EXPECT_EQ(EmpireMissile::Get(1)->getCooldownEndTime(), serverTime());

    slot(2, EmpireMissile::STATE_READY);
    EXPECT_EQ(EmpireMissile::Get(2)->getCooldownEndTime(), 0);
    EXPECT_FALSE(EmpireMissile::BuildCooldownTimeBar({}, {}, 2));
}

TEST_F(MissileSilo, PreparationEndsAtTheServersTimeOrTheBaseTime) {
    const double now = serverTime();
    // With ready_ts at 0 the end is worked out as the start plus the base preparation time: now -
    // 40 + 100 = now + 60.
    slot(1, EmpireMissile::STATE_PREPARING, {{"prepare_ts", now - 40}, {"ready_ts", 0}});
    const Ref<EmpireMissile> preparing = EmpireMissile::Get(1);
    EXPECT_EQ(preparing->slot_id(), 1);
    // The sync sends no slot_id field; the number comes from the record's id, "1".
    EXPECT_EQ(preparing->number("slot_id"_k), 1);
    EXPECT_EQ(preparing->getPreparationEndTime(), now + 60);
    EXPECT_TRUE(preparing->canCancel());

    // A ready_ts from the server replaces the calculated end. The reference taken earlier sees the
    // change, so the record is updated in place.
    slot(1, EmpireMissile::STATE_PREPARING, {{"ready_ts", now + 5}});
    EXPECT_FALSE(preparing->reachReadyTime());
    client.advance(5);
    // Exactly at the end time the missile counts as ready, with nothing left to wait.
    EXPECT_TRUE(preparing->reachReadyTime());
    EXPECT_LE(preparing->getCurrentPrepareDuration(), 0);
}

TEST_F(MissileSilo, ATeleportOutOfRangeIsFound) {
    setFeature("MissileLaunchFeature");
    slot(1, EmpireMissile::STATE_READY, {{"province_id", 1}, {"chunk_id", 2}, {"tile_id", 3}});
    const LocationParts home{1, 2, 3};
    std::optional<int> atTen;
    std::optional<int> atEleven;
    // Finds one tile on each side of the missile's range of 10, measured from the place in its
    // record: distance 10 is still in range and 11 is not.
    for (int tile = 1; tile <= 256; ++tile) {
        const double distance = WorldMapLocation::GetDistanceBetweenLocations(home, {1, 2, tile});
        if (distance == 10 && !atTen)
            atTen = tile;
        if (distance == 11 && !atEleven)
            atEleven = tile;
    }
    // Both optionals are dereferenced below, so both must have been found.
    ASSERT_TRUE(atTen && atEleven);
    EXPECT_FALSE(EmpireMissile::HasOutOfRangedMissile(Fields({{"province_id", 1}, {"chunk_id", 2}, {"id", *atTen}})));
    EXPECT_TRUE(EmpireMissile::HasOutOfRangedMissile(Fields({{"province_id", 1}, {"chunk_id", 2}, {"id", *atEleven}})));

    // With the feature off the same far tile raises no warning.
    setFeature("MissileLaunchFeature", false);
    EXPECT_FALSE(
        EmpireMissile::HasOutOfRangedMissile(Fields({{"province_id", 1}, {"chunk_id", 2}, {"id", *atEleven}})));
}

TEST_F(MissileSilo, TilePopupButtonShowsOnlyWhereTheSiloHasSomethingToSay) {
    const Fields here({{"province_id", 1}, {"chunk_id", 2}, {"tile_id", 40}});
    const auto decide = [&] {
        const Ref<ViewModel> button = make<ViewModel>();
        // A marker value, so that the test can tell a button set to true or false from one the
        // function did not touch.
        button->set("visible"_k, "untouched");
        const Ref<ViewModel> label = make<ViewModel>();
        EmpireMissile::BuildButtonsInMvcTilePopups(here, *button, *label);
        return std::pair(button->get("visible"_k), label->get("text"_k));
    };
    setFeature("MissileLaunchFeature");
    EXPECT_EQ(decide().first, Value(false)) << "without a silo";

    defineRow("Building", {{"id", 40},
                           {"uid", "building_u_missile_silo"},
                           {"location", "missile_silo"},
                           {"levels", Value::list({Value{{"level", 1}}})}});
    syncBuilding(kSiloSlot, "building_u_missile_silo", 1);
    EXPECT_EQ(decide(), std::pair(Value(true), Value("target_with_missile_btn_text")));

    // The missile is aimed at tile 41, not at this one: the label is written, but visibility is
    // left as it was.
    slot(1, EmpireMissile::STATE_READY, {{"target_province_id", 1}, {"target_chunk_id", 2}, {"target_tile_id", 41}});
    EXPECT_EQ(decide(), std::pair(Value("untouched"), Value("target_with_missile_btn_text")));

    // Sends the tile alone; the target's province and chunk stay from the sync before, and
    // together they now match this tile.
    slot(1, EmpireMissile::STATE_READY, {{"target_tile_id", 40}});
    EXPECT_EQ(decide(), std::pair(Value(true), Value("view_missile_btn_text")));
    EXPECT_TRUE(EmpireMissile::GetMissileOnTile(here));
    EXPECT_FALSE(EmpireMissile::GetMissileOnTile(here, 2));

    slot(1, EmpireMissile::STATE_READY, {{"target_tile_id", 41}});
    // The target is tile 41 again, but a running cooldown is something to view from any tile, so
    // the button shows.
    cooldown(1, 30);
    EXPECT_EQ(decide(), std::pair(Value(true), Value("view_missile_btn_text")));

    setFeature("MissileLaunchFeature", false);
    EXPECT_EQ(decide().first, Value(false));
}

// Gems that serve gathering marches.

class ProspectorGems : public Missiles {
protected:
    ProspectorGems() {
        // The ruby has the higher quality but the wrong type, so a count by quality alone would go
        // wrong.
        defineSheet("CraftGem", R"([{"id": 31, "uid": "gem_prospector_3", "type": "Prospector", "quality": 3},
                                    {"id": 32, "uid": "gem_ruby", "type": "Ruby", "quality": 9}])");
        defineSheet("CraftRecipe", R"([{"id": 1, "uid": "helm_1", "_type": "helm"}])");
    }
    // Maps equipment slots to the ids of craft items, which item() creates.
    static void wear(const Value& equipment) { syncRecord("hero", "4", {{"equipment", equipment}}); }
    /// An item of the one recipe, with gem ids by slot.
    static void item(int id, const Value& gems) {
        Value fields = {{"item_id", 1}, {"quality", 1}};
        // Slot "4" becomes the field "gem4".
        for (const auto& [slot, gem] : gems.fields())
            fields.set(Key("gem" + slot), gem);
        syncRecord("craftitem", std::to_string(id), fields);
    }
};

// A gem counts when it is a prospector gem in slot 4 of a worn item. Items 501 and 502 qualify;
// 503 has its prospector gem in slot 1 and a ruby in slot 4, so the total is 2.
TEST_F(ProspectorGems, OnlyUnlinkedSpecialSlotGemsServeATile) {
    // With no hero record synced yet, the answers are no and 0.
    EXPECT_FALSE(ProspectorGemArmy::HasAvailableGem(Fields({{"r_level", 1}})));
    EXPECT_EQ(ProspectorGemArmy::GetTotalGemCount(), 0);

    syncRecord("hero", "4", {{"status", 1}});
    item(501, {{"4", 31}});
    item(502, {{"4", 31}});
    item(503, {{"1", 31}, {"4", 32}});
    wear({{"1", 501}, {"2", 502}, {"3", 503}});
    ASSERT_TRUE(Hero::current());
    EXPECT_EQ(ProspectorGemArmy::GetTotalGemCount(), 2);
    EXPECT_EQ(ProspectorGemArmy::GetUnlinkedGemCount(), 2);
    // The gem's quality must reach the tile's level: quality 3 serves level 3 but not level 4.
    EXPECT_TRUE(ProspectorGemArmy::HasAvailableGem(Fields({{"r_level", 3}})));
    EXPECT_FALSE(ProspectorGemArmy::HasAvailableGem(Fields({{"r_level", 4}})));

    // The part of the id after the dot is the craft item whose gem is out with an army. A linked
    // gem stays in the total but is no longer free, so even a tile of level 1 finds none.
    syncRecord("ProspectorGemArmy", "1.501", {{"army_id", 7}});
    syncRecord("ProspectorGemArmy", "1.502", {{"army_id", 8}});
    EXPECT_EQ(ProspectorGemArmy::GetTotalGemCount(), 2);
    EXPECT_EQ(ProspectorGemArmy::GetUnlinkedGemCount(), 0);
    EXPECT_FALSE(ProspectorGemArmy::HasAvailableGem(Fields({{"r_level", 1}})));
}

} // namespace
} // namespace veldrane
