/*
 * Checks how worn pieces, research and experience turn into the bonuses and levels of one gear
 * set. The fixture generates the set's recipes and its level track, and wear() equips the hero
 * with as many pieces as a test asks for. The tests then read the set, the hero or
 * SetGearLevelManager after each sync, so every expectation depends on the records synced before
 * it in the same test.
 */
#include "framework/ui/widgets/Popup.h"
#include "game/crafting/CraftSet.h"
#include "game/crafting/EmpireCraftItem.h"
#include "game/crafting/SetGearLevelManager.h"
#include "game/military/heroes/Hero.h"
#include "support/Screen.h"
#include "support/ScriptedServer.h"
#include "support/TestClient.h"
#include "tests/game/crafting/CraftingTestSheets.h"

#include <fmt/core.h>
#include <gtest/gtest.h>

namespace veldrane {
namespace {

/// A set of seven recipes, one per slot, with ten levels whose fourth is gated by a seal.
class GearSet : public testing::Test {
protected:
    GearSet() {
        CraftingTestSheets::defineBasics();
        setFeature("SetBonusResearchCategory");
        std::string recipes = "[";
        const char* types[] = {"helm", "armor", "feet", "weapon", "accessory", "accessory", "accessory"};
        // Recipe ids run from 1 to 7 in the order of the equipment slots, which lets wear() use
        // one number as both recipe and slot. Recipe 4, for example, is storm_4, a weapon.
        for (int id = 1; id <= 7; ++id)
            recipes += fmt::format(R"({}{{"id": {}, "uid": "storm_{}", "_type": "{}", "requirements": {{"iron": {}}},
                                     "benefits": {{"6": {{"march_attack": 0.01}}}}}})",
                                   id == 1 ? "" : ",", id, id, types[id - 1], id);
        defineSheet("CraftRecipe", recipes + "]");
        // The level track is tied to the set by set_level_uid, and experience records use the
        // set's id, 3, as their key.
        defineSheet("CraftSet", R"([{"id": 3, "uid": "set_storm", "name": "set_storm_name", "set_level_uid": "lv_storm",
            "items": {"storm_1": 1, "storm_2": 1, "storm_3": 1, "storm_4": 1, "storm_5": 1, "storm_6": 1, "storm_7": 1},
            "base_bonus_1": {"march_attack": 0.1}, "base_bonus_2": {"troop_health": 0.2},
            "base_2_hidden_modifier": 1}])");
        std::string levels = "[";
        // Level n needs n * 100 experience. Unlock costs are accumulated: one seal from level 4
        // upwards means that levels 5 to 10 ask for no further seal once level 4 is paid.
        for (int level = 1; level <= 10; ++level)
            levels +=
                fmt::format(R"({}{{"level": {}, "exp": {}, "accumulated_unlock_costs": {}}})", level == 1 ? "" : ",",
                            level, level * 100, level >= 4 ? R"({"pi_storm_seal": 1})" : "{}");
        defineSheet("SetGearLevelingBonus", R"([{"id": 1, "uid": "lv_storm", "set_gear_level": )" + levels + "]}]");
        // The id is also the key under which the inventory record of the seal is synced.
        defineRow("FavorItem", {{"id", 9501}, {"uid", "pi_storm_seal"}, {"name", "storm_seal_name"}});
    }

    /// Legendary pieces of the set on hero 1, in slots 1 onwards.
    static void wear(int count, int quality = 6) {
        // Opens the seventh slot, which is closed without this bonus.
        syncRecord("citybonus", "1", {{"unlock_extra_accessory", 1}});
        Value equipment = Value::map();
        const char* keys[] = {"helmet", "armor", "feet", "weapon", "accessory1", "accessory2", "accessory3"};
        for (int slot = 1; slot <= count; ++slot) {
            // The link is written on both sides: the item names its hero and slot, and the hero's
            // equipment names the item. The equipment keys are the hero's own, so helm becomes
            // helmet and the accessories are numbered.
            syncRecord("craftitem", std::to_string(slot),
                       {{"item_id", slot}, {"quality", quality}, {"equip_hero", 1}, {"equip_slot", slot}});
            equipment.set(keys[slot - 1], std::to_string(slot));
        }
        syncRecord("hero", "1", {{"equipment", equipment}});
    }

    static const CraftSet& storm() { return *CraftSet::Get(3); }

    TestClient client{{.game = true}};
    Screen screen{client};
};

// Follows the count of worn pieces over the two thresholds, then lowers one piece to show that the
// base and the full bonus judge quality separately.
TEST_F(GearSet, FiveLegendaryPiecesGiveTheBaseBonusAndSevenTheFull) {
    wear(4);
    // Four pieces count as 0, not 4, because the set does not apply below its minimum.
    EXPECT_EQ(Hero::current()->getEquippedSetLevel(false, false).count, 0) << "no accessory";
    wear(5);
    const Hero::SetLevel five = Hero::current()->getEquippedSetLevel(false, false);
    EXPECT_EQ(five.uid, "set_storm");
    EXPECT_EQ(five.count, CraftSet::kSetMinCount);
    wear(7);
    EXPECT_EQ(Hero::current()->getEquippedSetLevel(false, false).count, CraftSet::kSetMaxCount);
    // The base quality is what enough pieces for the base bonus reach, the full quality what all
    // seven reach; here both are 6.
    const CraftSet::SetQuality quality = storm().getMaxSetQuality(storm().getItems(), false);
    EXPECT_EQ(quality.base, 6);
    EXPECT_EQ(quality.full, 6);
    ASSERT_TRUE(storm().getBaseBonuses(quality.base));
    EXPECT_DOUBLE_EQ(storm().getBaseBonuses(quality.base)->at("march_attack").value, 0.1);
    const auto full = storm().getFullBonuses(quality.full);
    ASSERT_TRUE(full);
    EXPECT_EQ(full->at("troop_health").hidden_value, 0) << "a hidden modifier of 1";

    // One epic piece leaves six legendary ones, enough for the base bonus at 6. The full quality
    // falls to 0 and not to 5, and the equipped count drops to 6.
    syncRecord("craftitem", "7", {{"quality", 5}});
    const CraftSet::SetQuality short7 = storm().getMaxSetQuality(storm().getItems(), false);
    EXPECT_EQ(short7.base, 6);
    EXPECT_EQ(short7.full, 0);
    EXPECT_EQ(Hero::current()->getEquippedSetLevel(false, false).count, 6);
}

// Separates the research multiplier, which is capped at 1, from the hero's bonus, which is applied
// on top of it.
TEST_F(GearSet, TheResearchMultiplierCountsOnlyWhatTheWholeGroupHasReached) {
    // The two studies add up to 0.7 + 0.6 = 1.3 before the cap.
    syncRecord("citybonus", "1", {{"permanent_helm_set", 0.7}, {"permanent_weapon_set", 0.6}});
    EXPECT_DOUBLE_EQ(storm().getBaseBonusMultiplier(5), 1) << "1.3 is held at 1";
    syncRecord("herobonus", "1", {{"base_set_bonus", 0.2}});
    // The capped multiplier gives 0.1 * 1, and the hero's 0.2 raises that to 0.1 * 1.2 = 0.12.
    EXPECT_NEAR(storm().getBaseBonuses(6)->at("march_attack").actual_value, 0.12, 1e-9);
    // The argument is a bonus threshold, 5 or 7, and not a count of pieces, so 6 is refused with a
    // log line and yields 0.
    EXPECT_DOUBLE_EQ(storm().getBaseBonusMultiplier(6), 0);
    client.expectLog("Invalid bonus_number given");

    // With the set studies turned off, a set gives its whole bonus whatever its groups have studied.
    syncRecord("citybonus", "1", {{"permanent_helm_set", 0}, {"permanent_weapon_set", 0}});
    EXPECT_DOUBLE_EQ(storm().getBaseBonusMultiplier(5), 0);
    setFeature("SetBonusResearchDisable");
    EXPECT_DOUBLE_EQ(storm().getBaseBonusMultiplier(5), 1);
    EXPECT_DOUBLE_EQ(storm().getBaseBonusMultiplier(7), 1);
    EXPECT_NEAR(storm().getBaseBonuses(6)->at("march_attack").actual_value, 0.1 * 1.2, 1e-9) << "with the hero's share";
}

// Takes the track from its start through the gate at level 4 to its end, checking the state, the
// popup and the request sent.
TEST_F(GearSet, ExperienceClimbsToAnItemGateAndTheGateOpensWithItsItem) {
    using namespace SetGearLevelManager;
    std::optional<FormattedData> data = GetFormattedData(storm());
    ASSERT_TRUE(data);
    EXPECT_EQ(data->state, STATE_UNLOCKED);
    EXPECT_EQ(data->level_icon, "set_bonus_level_01.png");
    // 400 experience is exactly what level 4 needs, so the progress is full and only the seal is
    // missing.
    syncRecord("EmpireSetGearExp", "3", {{"current_level", 3}, {"total_xp", 400}});
    data = GetFormattedData(storm());
    EXPECT_EQ(data->state, STATE_ITEM_GATED);
    EXPECT_DOUBLE_EQ(data->xp_progress, 1);
    // No piece is owned yet, so the states above come from the experience record alone.
    EXPECT_EQ(storm().getItems().size(), 0u);

    wear(7);
    XpButtonClicked(storm());
    ASSERT_TRUE(screen.isOpen("v_single_item_popup.rml"));
    // With the seal in the inventory the same button leads to an accept step instead of the single
    // item popup. The earlier popup is closed first so that the tap reaches the new one.
    syncRecord("EmpireInventory", "9501", {{"item_count", 1}});
    Popup::CloseAll();
    client.frame();
    XpButtonClicked(storm());
    client.frame();
    screen.tap("accept");
    client.frame();
    ScriptedRequest& unlock = client.server().next("craft/unlock_gearset_level_v2");
    // The id sent is that of the set, not of the level or the seal.
    EXPECT_EQ(unlock.params["id"_k].integer(), 3);

    syncRecord("EmpireSetGearExp", "3", {{"current_level", 10}, {"total_xp", 1000}});
    EXPECT_EQ(GetFormattedData(storm())->state, STATE_MAXED);
    // Asking for three levels beyond the last one is held at level 10.
    EXPECT_EQ(GetFormattedData(storm(), 3)->next_level, 10);
}

// The number of instant levels is the smallest of three limits: the bonus, the experience and the
// unlock items.
TEST_F(GearSet, InstantLevelsStopWhereExperienceOrUnlockItemsRunOut) {
    using namespace SetGearLevelManager;
    const SetGearLevelingBonus& track = *SetGearLevelingBonus::GetByUID("lv_storm");
    // Going from level 3 to 4 costs the difference of the accumulated costs, 1 - 0 seals. From 4
    // to 6 it is 1 - 1, and the empty result shows that zero costs are left out.
    EXPECT_EQ(track.getUnlockCostForNextXLevel(3, 1), (CountMap{{"pi_storm_seal", 1}}));
    EXPECT_TRUE(track.getUnlockCostForNextXLevel(4, 2).empty());
    EXPECT_EQ(GetMaxAdditionalLevelResult(&storm()).level_count, 0) << "the gate is off";
    setFeature("SetGearVIPLevelUpFeature");
    syncRecord("empirebonus", "1", {{"vip_instant_gear_level", 3}});
    EXPECT_EQ(GetMaxAdditionalLevelResult(&storm()).level_count, 0) << "level 0 without the experience of level 1";
    // 600 experience would reach level 6 and the bonus allows three levels, but without a seal the
    // climb ends at level 3, one level up.
    syncRecord("EmpireSetGearExp", "3", {{"current_level", 2}, {"total_xp", 600}});
    EXPECT_EQ(GetMaxAdditionalLevelResult(&storm()).level_count, 1) << "level 4 needs a seal";
    syncRecord("EmpireInventory", "9501", {{"item_count", 1}});
    // The seal opens level 4, and now the bonus is the limit: from level 2 to 5, although the
    // experience would reach 6.
    EXPECT_EQ(GetMaxAdditionalLevelResult(&storm()).level_count, 3);
}

} // namespace
} // namespace veldrane
