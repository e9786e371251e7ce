/*
 * Drives crafted items, crafting jobs and gear buffs through server records and checks the state
 * the client derives from them. The fixture defines the recipes, cores, pieces and gems; a test
 * then syncs records by id, sometimes advances the clock, and fetches the object again to read it.
 * A second sync under the same id is a partial update, so fields it omits keep their earlier
 * effect on an item, and the order of syncs is part of what is tested. City and empire bonuses,
 * features and resource stock feed the same formulas.
 */
#include "framework/ui/widgets/Toasts.h"
#include "game/crafting/Craft.h"
#include "game/crafting/CraftDefinitions.h"
#include "game/crafting/EmpireCraftItem.h"
#include "game/crafting/GearBuff.h"
#include "game/crafting/SyncedCrafting.h"
#include "game/items/catalogue/definition/FavorItemConstants.h"
#include "platform/app/ServerTime.h"
#include "support/Screen.h"
#include "support/TestClient.h"
#include "tests/game/crafting/CraftingTestSheets.h"

#include <gtest/gtest.h>

namespace veldrane {
namespace {

class CraftedItem : public testing::Test {
protected:
    CraftedItem() {
        CraftingTestSheets::defineBasics();
        // Item 1 has benefits at qualities 3 and 6 and an improvement entry for 3, 4 and 5. Item 2
        // writes its class as relic in lower case, which matters below: the item counts as a
        // relic, yet its job does not get the relic speed-up.
        defineSheet("CraftRecipe", R"([
            {"id": 1, "uid": "sword", "_type": "weapon", "output": "sword_name", "item_class": "Normal",
             "requirements": {"iron": 2}, "benefits": {"3": {"march_attack": 0.03}, "6": {"march_attack": 0.06}},
             "enchantable_uids": {"6": "ench_sword"}, "disenchant_bases": {"6": 40},
             "improvable_quality_uids": {"3": "iq_sword3", "4": "iq_sword4", "5": "iq_sword5"}},
            {"id": 2, "uid": "relic_axe", "_type": "weapon", "output": "axe_name", "item_class": "relic",
             "requirements": {"iron": 4}, "durations": {"5": 100}}])");
        defineSheet("CraftCore", R"([
            {"id": 11, "uid": "core_fang6", "quality": 6, "type": "weapon", "output_name": "fang_name",
             "output_duration": 3600, "disenchant_base": 100, "enchantable_uid": "ench_sword"}])");
        defineSheet("CraftPiece", R"([{"id": 21, "uid": "piece_bite6", "type": "bite", "quality": 6,
                                       "adjective": "biting", "disenchant_base": 10}])");
        // The recipe picks a row by the item's current quality, and the key inside levels is the
        // quality reached. Together the rows form a chain from 3 to 6 at 400 coins a step.
        defineSheet("CraftImprovableQuality", R"([
            {"id": 1, "uid": "iq_sword3", "levels": {"4": {"rss_costs": {"cur_coin": 400}}}},
            {"id": 2, "uid": "iq_sword4", "levels": {"5": {"rss_costs": {"cur_coin": 400}}}},
            {"id": 3, "uid": "iq_sword5", "levels": {"6": {"rss_costs": {"cur_coin": 400}}}}])");
        defineSheet("Enchantable", R"([{"id": 1, "uid": "ench_sword", "levels": [
            {"icon": "e1.png", "cost": {"pi_enchanters_essence": 100}}, {"icon": "e2.png", "cost": {}},
            {"icon": "e3.png", "cost": {}}]}])");
        defineSheet("CraftGem", R"([{"id": 31, "uid": "ruby6", "type": "Ruby", "quality": 6,
                                     "benefit": {"troop_health": 0.01}}])");
    }

    // Looks the item up anew on each call, so an assertion reads the state after the latest sync.
    // Records are keyed by the slot number as text.
    static Ref<EmpireCraftItem> item(int slot) { return EmpireCraftItem::Get(std::to_string(slot)); }

    TestClient client{{.game = true}};
    // The screen is built from the client, so it has to stay declared after it: members are
    // constructed in declaration order and destroyed in reverse.
    Screen screen{client};
};

TEST_F(CraftedItem, ANewItemIsNewForOneDeltaAndItsGemsStayUntilTheServerEmptiesThem) {
    // Quality -1 stands for an item that is not finished; it has no benefits yet.
    syncRecord("craftitem", "1", {{"item_id", 1}, {"quality", -1}});
    EXPECT_FALSE(item(1)->isNew()) << "a first delta raises nothing";
    EXPECT_TRUE(item(1)->getBenefits().empty());
    // The change from -1 to 3 is what makes the item new, and the next delta clears that again.
    // Slot 2 stays empty here, so the highest used slot is 3 although two gems are set.
    syncRecord("craftitem", "1", {{"quality", 3}, {"gem1", 31}, {"gem3", 31}});
    EXPECT_TRUE(item(1)->isNew());
    EXPECT_EQ(item(1)->getBenefits(), (CountMap{{"march_attack", 0.03}}));
    EXPECT_EQ(item(1)->getHighestGemSlotUsed(), 3);
    syncRecord("craftitem", "1", {{"equip_hero", 1}, {"equip_slot", 4}});
    EXPECT_FALSE(item(1)->isNew());
    EXPECT_EQ(item(1)->gems().size(), 2u) << "a delta about something else leaves the gems in their slots";
    // An explicit 0 empties a slot, unlike a missing key. Slot 1 then holds the last ruby, which
    // is why the resolved troop_health is a single 0.01.
    syncRecord("craftitem", "1", {{"gem3", 0}});
    EXPECT_EQ(item(1)->getHighestGemSlotUsed(), 1);
    EXPECT_DOUBLE_EQ(item(1)->getResolvedStats().at("troop_health"), 0.01);
    EXPECT_EQ(item(1)->getEquipAccessorySlot(), std::nullopt);
    EXPECT_TRUE(item(1)->isEquipped());
}

TEST_F(CraftedItem, ACoreRefinesTheServersStatsAfreshOnEveryDelta) {
    // The refinement for quality 6 moves negative stats towards zero. A plain stat gains the rate
    // itself, -0.2 + 0.05 = -0.15. A stat with a hidden companion gains the rate times that
    // companion, -30 + 0.05 x 10 = -29.5.
    syncRecord("empirebonus", "1", {{"core_refinement_level6", 0.05}});
    syncRecord("craftitem", "2",
               {{"item_id", 11},
                {"craft_type", 1},
                {"quality", 6},
                {"piece1_id", 21},
                {"benefits", Value{{"march_attack", -0.2}, {"march_time", -30}, {"hidden_march_time", 10}}}});
    // ASSERT_EQ inside a lambda leaves the lambda, not the test. A wrong size therefore skips the
    // two lookups, and the test goes on with its next step.
    const auto expectRefined = [] {
        ASSERT_EQ(item(2)->getBenefits().size(), 2u) << "the hidden companion drops out";
        EXPECT_NEAR(item(2)->getBenefits().at("march_attack"), -0.15, 1e-9);
        EXPECT_NEAR(item(2)->getBenefits().at("march_time"), -29.5, 1e-9);
    };
    expectRefined();
    // If refinement built on its own earlier result, this second delta would give -0.10 instead of
    // -0.15.
    syncRecord("craftitem", "2", {{"equip_hero", 1}, {"equip_slot", 4}});
    expectRefined(); // a delta without stats refines the server's map, not its own
    // A rate of 0.3 would lift -0.2 to 0.1, but refinement stops at 0 and does not turn a malus
    // into a bonus. The item delta that follows is what applies the new rate.
    syncRecord("empirebonus", "1", {{"core_refinement_level6", 0.3}});
    syncRecord("craftitem", "2", {{"star_level", 0}});
    EXPECT_DOUBLE_EQ(item(2)->getBenefits().at("march_attack"), 0);
    EXPECT_EQ(item(2)->getName(), "biting fang_name");
    // The core's base of 100 and the piece's 10 are added. The name is put together the same way,
    // with the piece's adjective in front of the core's name.
    EXPECT_DOUBLE_EQ(item(2)->getBaseDisenchantValue(), 110);
}

TEST_F(CraftedItem, TimedGearLastsItsDurationAndTheProvinceExtensionCountsOnce) {
    syncRecord("citybonus", "1", {{"relic_duration", 0.25}});
    syncRecord("craftitem", "3", {{"item_id", 2}, {"quality", 5}, {"craft_time_bonus", 0.1}});
    EXPECT_TRUE(item(3)->isRelic());
    // The province-wide and the item's own bonus are added before they are applied: 100 x (1 +
    // 0.25 + 0.1) = 135. Applied one after the other they would give 137.5.
    EXPECT_DOUBLE_EQ(item(3)->getDuration(), 135);
    EXPECT_EQ(item(3)->getIcon(), "breakable_icon.png");

    const double now = serverTime();
    syncRecord("craftitem", "3", {{"self_destruct_ts", now + 1000}, {"equip_ts", now}});
    // Repeats one and the same extension three times. It has to be counted from the server's break
    // time on every update; adding it to the already extended time would end at 10800 seconds
    // extra instead of 3600.
    for (int update = 0; update < 3; ++update)
        syncRecord("Province", "1",
                   {{"buff_ext_start_ts", now}, {"buff_ext_end_ts", now + 7200}, {"buff_ext_duration", 3600}});
    EXPECT_DOUBLE_EQ(item(3)->self_destruct_ts(), now + 1000 + 3600);
    // Switches the extension off, so the break time synced next is taken as it stands. The
    // equip_hero delta after it carries no break time and must not bring back the earlier base.
    syncRecord("Province", "1", {{"buff_ext_duration", false}});
    syncRecord("craftitem", "3", {{"self_destruct_ts", now + 2000}});
    syncRecord("craftitem", "3", {{"equip_hero", 0}});
    EXPECT_DOUBLE_EQ(item(3)->self_destruct_ts(), now + 2000)
        << "a new break time without an extension becomes the base that later updates keep";
}

TEST_F(CraftedItem, GemSlotsOpenByTheBonusesOfTheirRule) {
    // Without a feature, slot 3 is open from the start and slot 4 waits for the bonus for this
    // class and gear type.
    syncRecord("craftitem", "1", {{"item_id", 1}, {"quality", 3}});
    EXPECT_TRUE(item(1)->isGemSlotUnlocked(3));
    EXPECT_FALSE(item(1)->isGemSlotUnlocked(4));
    syncRecord("citybonus", "1", {{"fourthgem_normal_weapon", 1}});
    EXPECT_TRUE(item(1)->isGemSlotUnlocked(4));
    // Under this rule the slots depend on the hero wearing the item, so even slot 1 is closed on
    // an unworn one. The feature is switched off again so that the next checks see the other rule
    // by itself.
    setFeature("GearSlotUnlockBonus");
    EXPECT_FALSE(item(1)->isGemSlotUnlocked(1)) << "nobody wears it";
    setFeature("GearSlotUnlockBonus", false);
    setFeature("GemSlotUnlockBonus");
    // Slot 2 is closed here although the default rule had even slot 3 open; under this feature the
    // slots need an unlock bonus.
    EXPECT_FALSE(item(1)->isGemSlotUnlocked(2));
    syncRecord("citybonus", "1", {{"unlock_n_normal_gem_slots_weapon", 1}});
    EXPECT_TRUE(item(1)->isGemSlotUnlocked(4));
}

TEST_F(CraftedItem, ImprovingTakesTheStepsThatTheStockCoversAsAWhole) {
    syncRecord("craftitem", "1", {{"item_id", 1}, {"quality", 3}});
    // Steps are judged by their running total, not one by one. A price of 400 fits into 1000 each
    // time, but 400 + 400 = 800 fits and 1200 does not.
    syncResource("cur_coin", 1000);
    syncRecord("citybonus", "1", {{"vip_instant_fusion_level", 5}});
    EXPECT_TRUE(item(1)->canImprove());
    const EmpireCraftItem::MultiLevel two = item(1)->getMaxAvailableImprovementInfo();
    EXPECT_EQ(two.steps, 2) << "each step costs 400 and the third would need 1200";
    EXPECT_EQ(two.resources, (CountMap{{"cur_coin", 800}}));
    syncResource("cur_coin", 300);
    const EmpireCraftItem::MultiLevel none = item(1)->getMaxAvailableImprovementInfo();
    // When not even the first step is affordable, steps is empty but resources still holds that
    // step's price. Check steps before treating resources as the cost of an improvement.
    EXPECT_FALSE(none.steps);
    EXPECT_EQ(none.resources, (CountMap{{"cur_coin", 400}})) << "the first step's price says what is missing";
    syncRecord("citybonus", "1", {{"vip_instant_fusion_level", 0}});
    EXPECT_FALSE(item(1)->getMaxAvailableImprovementInfo().steps);
}

TEST_F(CraftedItem, EnchantingCostsFollowTheEssenceAndGeneralReductions) {
    syncRecord("craftitem", "1", {{"item_id", 1}, {"quality", 6}});
    EXPECT_TRUE(item(1)->isEnchantable());
    // The essence reduction is subtracted and the general one divides: 100 x (1 - 0.2) / (1 +
    // 0.25) = 64. With 0.5 in the general reduction it is 80 / 1.5 = 53.33, which comes out as 53.
    syncRecord("citybonus", "1", {{"enchant_essence_cost_reduction_perm", 0.2}, {"enchant_cost_reduction", 0.25}});
    EXPECT_EQ(item(1)->getEnchantableLevelCost(1), (CountMap{{"pi_enchanters_essence", 64}}));
    syncRecord("citybonus", "1", {{"enchant_essence_cost_reduction_perm", 0.2}, {"enchant_cost_reduction", 0.5}});
    EXPECT_EQ(item(1)->getEnchantableLevelCost(1), (CountMap{{"pi_enchanters_essence", 53}}));
    // The row ties a bonus to one material. Once essence_sale is active, its 0.3 sets the price
    // alone, 100 x 0.7 = 70, and the general reduction of 0.5 no longer divides it.
    defineSheet("EnchantableCostReduction", R"([{"id": 1, "enchant_uid": "pi_enchanters_essence",
                                                 "bonus_uid": "essence_sale", "cost_reduction": 0.3}])");
    syncRecord("citybonus", "1", {{"essence_sale", 1}, {"enchant_cost_reduction", 0.5}});
    EXPECT_DOUBLE_EQ(item(1)->getEnchantableLevelCost(1).at("pi_enchanters_essence"), 70);
    EXPECT_EQ(item(1)->getEnchantmentLevelImage(), "");
    // Level 0 is no step up from an item without an enchantment, so the call is refused and
    // logged.
    EXPECT_FALSE(item(1)->canEnchantToNextLevel(0));
    client.expectLog("next level should be at least 1 larger");
}

TEST_F(CraftedItem, EligibilityFollowsBreakTimeWearerAndUniqueness) {
    // A break time alone rules out both enchanting and disenchanting, even at quality 6.
    syncRecord("craftitem", "1", {{"item_id", 1}, {"quality", 6}, {"self_destruct_ts", serverTime() + 60}});
    EXPECT_FALSE(item(1)->isEnchantable());
    EXPECT_FALSE(item(1)->isDisenchantable());
    syncRecord("hero", "2", {{"level", 5}, {"status", 1}});
    syncRecord("craftitem", "4", {{"item_id", 1}, {"quality", 6}, {"equip_hero", 2}, {"equip_slot", 4}});
    EXPECT_FALSE(item(4)->isDisenchantable());
    // The argument lifts the ban on worn items, which is the one thing that kept this item from
    // being disenchantable.
    EXPECT_TRUE(item(4)->isDisenchantable(true));
    EXPECT_FALSE(item(4)->canImprove());
    syncRecord("craftitem", "5", {{"item_id", 1}, {"quality", -1}});
    // None of the three qualifies: item 1 is going to break, item 4 is worn and item 5 is
    // unfinished. An unknown group name applies no filter, so all three come back, the unfinished
    // one included.
    EXPECT_EQ(EmpireCraftItem::GetAllForGroup(Craft::kDisenchantment).size(), 0u);
    EXPECT_EQ(EmpireCraftItem::GetAllForGroup("anything").size(), 3u);
}

TEST_F(CraftedItem, AJobStopsAtItsEndAndItsDeletionTellsThePlayer) {
    const double now = serverTime();
    syncRecord("citycrafting", "1", {{"item_id", 1}, {"starts", now}, {"ends", now + 30}});
    ASSERT_TRUE(SyncedCrafting::Get(1)->isCrafting());
    // One second past the end of 30. The job stops by the clock, while its record is still there;
    // the message comes with the deletion.
    client.advance(31);
    EXPECT_FALSE(SyncedCrafting::Get(1)->isCrafting()) << "before the server says so";
    deleteRecord("citycrafting", "1");
    ASSERT_EQ(Toasts::getToasts().size(), 1u);
    EXPECT_EQ(Toasts::getToasts().front().unlocalized_title, "toasts_craft_complete_title");

    // The clock is already 31 seconds past now, so this job still has 269 seconds to run.
    syncRecord("citycrafting", "1", {{"item_id", 2}, {"starts", now}, {"ends", now + 300}});
    EXPECT_EQ(SyncedCrafting::Get(1)->getAdditionalSpeedUpType(), FavorItemConstants::kTypeEmpireCraftNormalSpeedup)
        << "the class is not exactly Relic";
    // Has to come before the deletion, since that is when the message is raised. The count of 1
    // below is the toast left from the first job.
    SyncedCrafting::Get(1)->setCancelled();
    deleteRecord("citycrafting", "1");
    EXPECT_EQ(Toasts::getToasts().size(), 1u) << "a cancelled job says nothing";
}

TEST_F(CraftedItem, BuffsAreFiledUnderTheirItemAndMoveWithIt) {
    defineSheet("GearBuff", R"([{"id": 7, "uid": "buff_blaze", "slot_type": "weapon", "enchantment_limit": 3,
                                 "effect": "blaze.pex", "levels": [{"level": 1, "requirements": {}}]}])");
    syncRecord("craftitem", "1", {{"item_id", 1}, {"quality", 3}});
    syncRecord("craftitem", "2", {{"item_id", 1}, {"quality", 3}});
    const double now = serverTime();
    // The slot_id names the item that carries the buff, and lookups by item go through it.
    syncRecord("EmpireCraftItemBuff", "90", {{"slot_id", 1}, {"gear_buff_id", 7}, {"end_time", now + 10}});
    ASSERT_TRUE(item(1)->getBuff());
    EXPECT_DOUBLE_EQ(item(1)->getBuff()->getTimeRemaining(), 10);
    // Changes nothing but the slot. The buff has to leave the list of item 1 as well as enter that
    // of item 2, or both would show it.
    syncRecord("EmpireCraftItemBuff", "90", {{"slot_id", 2}});
    EXPECT_FALSE(item(1)->hasBuff()) << "the buff moved to the other item";
    EXPECT_TRUE(item(2)->hasBuff());
    // An expired buff stays filed under its item and merely reports itself inactive. It disappears
    // when the server deletes the record, so hasBuff alone does not mean that an effect is
    // running.
    client.advance(11);
    EXPECT_FALSE(item(2)->getBuff()->isActive());
    deleteRecord("EmpireCraftItemBuff", "90");
    EXPECT_TRUE(EmpireCraftItemBuff::GetBuffs(*item(2)).empty());

    EXPECT_TRUE(GearBuff::CanBuff(*item(1)));
    // The bonus for the slot type is added to the sheet's limit, 3 + 2 = 5. The sum does not drop
    // below 1: 3 - 10 = -7 becomes 1.
    syncRecord("citybonus", "1", {{"gearbuff_weapon_limit", 2}});
    EXPECT_EQ(GearBuff::Get(7)->getEnchantmentLimit(), 5);
    syncRecord("citybonus", "1", {{"gearbuff_weapon_limit", -10}});
    EXPECT_EQ(GearBuff::Get(7)->getEnchantmentLimit(), 1);
}

TEST_F(CraftedItem, TheEquipmentSortPutsWornItemsFirstInDescendingSlots) {
    syncRecord("craftitem", "1", {{"item_id", 1}, {"quality", 6}});
    syncRecord("craftitem", "2", {{"item_id", 1}, {"quality", 3}, {"equip_hero", 1}, {"equip_slot", 1}});
    syncRecord("craftitem", "3", {{"item_id", 1}, {"quality", 3}, {"equip_hero", 1}, {"equip_slot", 3}});
    syncRecord("craftitem", "4", {{"item_id", 1}, {"quality", 3}});
    // Items 2 and 3 are worn, in slots 1 and 3, so they lead with the higher slot first. The
    // unworn ones follow, item 1 of quality 6 ahead of item 4 of quality 3; wearing outranks
    // quality.
    std::vector<Ref<EmpireCraftItem>> list = EmpireCraftItem::GetAll();
    Craft::sort_equipment(list);
    std::vector<int> slots;
    for (const Ref<EmpireCraftItem>& each : list)
        slots.push_back(each->slot_id());
    EXPECT_EQ(slots, (std::vector<int>{3, 2, 1, 4}));
    EXPECT_FALSE(item(1)->has("sort_name"_k)) << "sort names stay out of the records";
    syncRecord("empire", "1", {{"craft_slots", 10}});
    // The unfinished item takes no slot: ten slots less the four finished items, worn or not,
    // leave 6.
    syncRecord("craftitem", "5", {{"item_id", 1}, {"quality", -1}});
    EXPECT_EQ(Craft::getFreeCraftSlots(), 6);
}

} // namespace
} // namespace veldrane
