/*
 * Checks how crafting definitions turn sheet rows and city bonuses into uids, costs, images, gem
 * sets and quality chances. A shared fixture loads recipes and cores; a test then adds the rows or
 * sheets it needs, syncs bonus records where a formula uses them, and reads the result from a
 * definition class or helper. Data has to be in place before the lookup that depends on it.
 * Several tests read the same fixture rows, so changing one recipe or core can shift expected
 * values in more than one place.
 */
#include "game/crafting/CraftDefinitions.h"
#include "framework/data/GameFeatureProvince.h"
#include "game/crafting/Craft.h"
#include "game/crafting/CraftUtils.h"
#include "game/crafting/CraftVial.h"
#include "game/crafting/GearTarget.h"
#include "game/crafting/GemSet.h"
#include "game/items/catalogue/definition/FavorItemConstants.h"
#include "game/modes/attractions/TreasureMaps.h"
#include "support/TestClient.h"
#include "tests/game/crafting/CraftingTestSheets.h"

#include <gtest/gtest.h>

namespace veldrane {
namespace {

class CraftDefinitions : public testing::Test {
protected:
    // Members are initialised before a constructor's body runs, so the client below already exists
    // when these sheets are defined.
    CraftDefinitions() {
        CraftingTestSheets::defineBasics();
        // The tests depend on what these rows leave out: recipe 1 has level costs for 1 and 6 but
        // none for 3, recipe 2 has durations although its class is Normal, and recipe 3 has
        // neither requirements nor a class.
        defineSheet("CraftRecipe", R"([
            {"id": 1, "uid": "sword", "_type": "weapon", "output": "sword_name", "item_class": "Normal",
             "requirements": {"iron": 2, "ash": 1}, "rss_costs": {"cur_coin": 7},
             "rss_costs_all": {"1": {"cur_coin": 10}, "6": {"cur_coin": 60}},
             "benefits": {"1": {"march_attack": 0.01}, "2": {"march_attack": 0.02}, "3": {}, "4": {}, "5": {},
                          "6": {"march_attack": 0.06}},
             "bg_images": {"2": "sword_bg2.png"}},
            {"id": 2, "uid": "relic_axe", "_type": "weapon", "output": "axe_name", "item_class": "Normal",
             "requirements": {"iron": 4}, "rss_costs": {"cur_coin": 100}, "durations": {"5": 100}},
            {"id": 3, "uid": "crown", "_type": "helm", "output": "crown_name", "requirements": {}}])");
        // The shared stem core_fang is what links these two rows as qualities of one core.
        // Qualities below 5 have no row, which the background fallback relies on.
        defineSheet("CraftCore", R"([
            {"id": 11, "uid": "core_fang5", "quality": 5, "type": "weapon", "output_duration": 3600},
            {"id": 12, "uid": "core_fang6", "quality": 6, "type": "weapon", "output_duration": 3600,
             "bg_image": "fang_bg.png"}])");
    }

    TestClient client{{.game = true}};
};

// A variant's uid is the stem without its trailing digits, followed by the wanted quality:
// core_fang6 loses the 6 and gains a 5. The object lookup then searches for that uid.
TEST_F(CraftDefinitions, QualityVariantsReplaceTheWholeRunOfTrailingDigits) {
    const CraftCore* fang = CraftCore::Get(12);
    EXPECT_EQ(fang->getQualityUid(5), "core_fang5");
    EXPECT_EQ(fang->getQuality(5), CraftCore::Get(11));
    // Digits alone are cut, so the underscore in gem_a_2 survives and quality 5 gives gem_a_5. A
    // uid without digits, such as shield, simply gets the quality appended.
    defineRow("CraftGem", {{"id", 40}, {"uid", "gem_a_2"}, {"quality", 2}});
    defineRow("CraftGem", {{"id", 41}, {"uid", "123"}, {"quality", 2}});
    defineRow("CraftGem", {{"id", 42}, {"uid", "shield"}, {"quality", 1}});
    EXPECT_EQ(CraftGem::Get(40)->getQualityUid(5), "gem_a_5");
    EXPECT_EQ(CraftGem::Get(42)->getQualityUid(4), "shield4");
    // The uid 123 consists of digits, so nothing is left as a stem. The member lookup then finds
    // no gem, while the utility below still returns the bare new digit; the two are not
    // interchangeable for such uids.
    EXPECT_EQ(CraftGem::Get(41)->getQualityUid(3), "");
    EXPECT_EQ(CraftGem::Get(41)->getQuality(3), nullptr);
    EXPECT_EQ(CraftUtils::GetQualityUID(*CraftGem::Get(41), 3), "3") << "the utilities keep an all-digit stem empty";
    EXPECT_EQ(CraftUtils::GetQuality(*fang, 6), fang);
}

// The key lists materials by name as name:count; pairs, so b:2 and a:1 give the same key in either
// order. Two recipes with equal requirements would share a key.
TEST_F(CraftDefinitions, MaterialsFindTheirRecipeByOneKeyWhateverTheirOrder) {
    EXPECT_EQ(CraftRecipe::GetMaterialRecipeKey({{"b", 2}, {"a", 1}}), "a:1;b:2;");
    EXPECT_EQ(CraftRecipe::GetByMaterialHash({{"iron", 2}, {"ash", 1}}), CraftRecipe::Get(1));
    // Counts are part of the key: iron appears in recipes with 2 and 4, yet a count of 3 matches
    // neither and the lookup returns null.
    EXPECT_EQ(CraftRecipe::GetByMaterialHash({{"iron", 3}}), nullptr);
    EXPECT_EQ(CraftRecipe::Get(3)->material_hash(), "");
    // A recipe without requirements cannot be found by its materials and counts as unique; recipe
    // 1, which lists iron and ash, does not.
    EXPECT_TRUE(CraftRecipe::isRecipeUnique(CraftRecipe::Get(3)));
    EXPECT_FALSE(CraftRecipe::isRecipeUnique(CraftRecipe::Get(1)));
    EXPECT_EQ(CraftRecipe::Get(1)->getMaxLevel(), 6);
    // A level above the maximum of 6 gives an empty benefit map instead of failing.
    EXPECT_TRUE(CraftRecipe::Get(1)->getBenefits(7).empty());
}

TEST_F(CraftDefinitions, CostsKeepATenthAndRoundUpAndTimesDoNot) {
    // For normal gear the additive bonus leaves 1 - 0.5 = 0.5, and the multiplicative bonus of 1
    // halves that to 0.25. Relic gear uses its own reduction: 1 - 0.95 would be 0.05, but a tenth
    // is the floor, so 100 becomes 10 and the equipment bonuses do not lower it further.
    syncRecord("citybonus", "1",
               {{"equipment_crafting_cost", 0.5},
                {"equipment_crafting_cost_multiplicative", 1},
                {"equipment_crafting_speed", 0.25},
                {"relic_crafting_cost", 0.95}});
    EXPECT_EQ(CraftRecipe::Get(1)->getTotalCost(1), (CountMap{{"cur_coin", 2}})) << "7 x 0.25 = 1.75";
    EXPECT_EQ(CraftRecipe::Get(2)->getTotalCost(5), (CountMap{{"cur_coin", 10}}))
        << "durations make it relic gear for costs: max(0.1, 1 - 0.95)";
    EXPECT_EQ(CraftRecipe::Get(2)->getAdditionalSpeedUpType(), FavorItemConstants::kTypeEmpireCraftNormalSpeedup)
        << "the speed-up type follows the class alone";
    // Speed divides the time instead of being subtracted from it: 100 / (1 + 0.25) = 80.
    EXPECT_DOUBLE_EQ(CraftRecipe::applyHeroBonuses(100, false), 80);
    // A flat reduction of 150 exceeds the whole time of 100, and the result stops at 0 instead of
    // turning negative.
    syncRecord("citybonus", "1", {{"flat_time_reduction_crafting_normal", 150}});
    EXPECT_DOUBLE_EQ(CraftRecipe::applyHeroBonuses(100, false), 0);

    // With this feature on, the cost comes from the recipe's per-level table. The level is first
    // brought into the range 1 to 6, and a level in range without an entry, such as 3, falls back
    // to the plain cost of 7.
    setFeature("DynamicSilverCost");
    syncRecord("citybonus", "1", {{"equipment_crafting_cost", 0}});
    EXPECT_EQ(CraftRecipe::Get(1)->getTotalCost(0), (CountMap{{"cur_coin", 10}})) << "0 counts as 1";
    EXPECT_EQ(CraftRecipe::Get(1)->getTotalCost(9), (CountMap{{"cur_coin", 60}})) << "9 counts as 6";
    EXPECT_EQ(CraftRecipe::Get(1)->getTotalCost(3), (CountMap{{"cur_coin", 7}})) << "no entry keeps the plain cost";
}

// The recipe's own image for the asked quality wins, and recipe 1 has one for 2 but not for 3. A
// core asked without a quality shows its own image; asked for 4 it would need core_fang4, which
// does not exist, so a general image for that quality is used.
TEST_F(CraftDefinitions, BackgroundsFallBackThroughTheQuality) {
    EXPECT_EQ(CraftRecipe::Get(1)->getBackgroundImage(2), "sword_bg2.png");
    EXPECT_EQ(CraftRecipe::Get(1)->getBackgroundImage(3), "q3.png");
    EXPECT_EQ(CraftCore::Get(12)->getBackgroundImage(), "fang_bg.png");
    EXPECT_EQ(CraftCore::Get(12)->getBackgroundImage(4), "c4.png") << "no variant at 4";
    defineRow("CraftGem", {{"id", 50}, {"uid", "gem_n1"}, {"gem_type", 0}, {"bg_image", "g.png"}, {"quality", 1}});
    // A gem_type of 2 marks an augment, and the gem's quality of 6 then selects the background.
    defineRow("CraftGem", {{"id", 51}, {"uid", "gem_aug1"}, {"gem_type", 2}, {"quality", 6}});
    EXPECT_EQ(CraftUtils::qualityBackgroundForResource(CraftGem::Get(50)), "") << "a gem that is no augment";
    EXPECT_EQ(CraftUtils::qualityBackgroundForResource(CraftGem::Get(51)), "q6.png");
}

TEST_F(CraftDefinitions, PotionsBannersAndGemsFollowTheirOwnRules) {
    defineSheet("CraftVial", R"([{"id": 1, "uid": "vial_1", "output_name": "potion_fury", "input_limit": 3,
                                  "crafting_rss_costs": {"cur_coin": 100}}])");
    syncRecord("citybonus", "1", {{"potion_coin_reduction", 0.5}});
    // Coins of the vial and of both ingredients are added first, 100 + 50 + 50 = 200. The
    // reduction divides, 200 / (1 + 0.5) = 133.33, and the result is rounded up to 134. The same
    // ingredient passed twice is paid for twice.
    const Fields ingredient(Value{{"crafting_rss_costs", Value{{"cur_coin", 50}}}});
    const Fields vial(CraftVial::Get(1)->values());
    EXPECT_EQ(CraftVial::GetCraftCosts(&vial, {ingredient, ingredient}), (CountMap{{"cur_coin", 134}}));
    EXPECT_EQ(CraftVial::Get(1)->getOwnedIngredientSlots(), 3);
    EXPECT_EQ(CraftIngredient::GetMaxIngredientSlots(), 6);
    EXPECT_FALSE(BaseCraftCombinable::GetClassByType(3));

    // Levels grow by the multiplier until the last one, which uses max_multiplier: 10 x 1.1 = 11,
    // 11 x 1.1 = 12.1, then 12.1 x 1.5 = 18.15 for level 4. The list is zero-based, so level 4 is
    // at index 3.
    defineSheet("CraftBannerPowerup",
                R"([{"id": 1, "base_value": 10, "multiplier": 0.1, "max_multiplier": 0.5, "max_level": 4}])");
    const auto levels = CraftBannerPowerup::Get(1)->getLevelValues();
    ASSERT_EQ(levels.values.size(), 4u);
    EXPECT_DOUBLE_EQ(levels.values[1], 11);
    EXPECT_DOUBLE_EQ(levels.values[3], 12.1 * 1.5);

    EXPECT_EQ(CraftGem::GetMaxSlotNum(), 3);
    setFeature("FourthGemSlotFeature");
    EXPECT_EQ(CraftGem::GetMaxSlotNum(), 4);
    // Both quality 1 gems have the type Ruby, so they compete for one place in the map. The clash
    // is logged and the later row, gem 2, stays.
    defineSheet("CraftGem", R"([{"id": 1, "uid": "ruby1", "type": "Ruby", "quality": 1},
                                {"id": 2, "uid": "ruby1b", "type": "Ruby", "quality": 1},
                                {"id": 3, "uid": "aug1", "type": "Ruby", "quality": 2, "gem_type": 2}])");
    client.expectLog("Duplicate gem (ruby1b) types: Ruby");
    const auto types = CraftGem::GetTypeMap();
    EXPECT_EQ(types.at("Ruby").at(1), CraftGem::Get(2));
    EXPECT_FALSE(types.at("Ruby").contains(2)) << "augments stay out";
}

// Materials are filed under the lower-case form of their type, so the sheet's Iron is found as
// iron. A map kept unchanged from the first call would still hold one entry after the second row
// arrives.
TEST_F(CraftDefinitions, TheMaterialMapFollowsEachNewLoadOfTheMaterials) {
    defineSheet("CraftResource", R"([{"id": 1, "uid": "iron1", "type": "Iron", "quality": 1}])");
    ASSERT_TRUE(CraftResource::getMaterialsByType("iron"));
    EXPECT_EQ(CraftResource::getMaterialsByType("iron")->size(), 1u);
    EXPECT_FALSE(CraftResource::getMaterialsByType("Iron")) << "callers pass the type in lower case";
    defineRow("CraftResource", {{"id", 2}, {"uid", "iron2"}, {"type", "Iron"}, {"quality", 2}});
    EXPECT_EQ(CraftResource::getMaterialsByType("iron")->size(), 2u);
}

TEST_F(CraftDefinitions, QualityChancesAndCombineCountsCascade) {
    // A row applies when its material levels equal the sorted list of those used. That is why 4,
    // 1, 4, 1 has to be sorted before it matches 1, 1, 4, 4.
    defineSheet("CraftQualityCalculator", R"([
        {"id": 1, "material_levels": [1, 1, 4, 4], "item_levels": {"1": 0.5, "5": 0.3, "6": 0}}])");
    std::vector<int> used{4, 1, 4, 1};
    const auto best = Craft::get_highest_craft_level_chance(used);
    ASSERT_TRUE(best);
    // Quality 6 is listed with a chance of 0 and is passed over, so 5, with 0.3, is the highest
    // quality that can result.
    EXPECT_EQ(best->quality, 5);
    EXPECT_EQ(used, (std::vector<int>{1, 1, 4, 4})) << "the caller's list is sorted";
    // No row fits two materials of level 2. The best chance is then empty, while the full chance
    // table still has an entry of 0 for quality 6, so callers can index it.
    std::vector<int> unknown{2, 2};
    EXPECT_FALSE(Craft::get_highest_craft_level_chance(unknown));
    EXPECT_EQ(Craft::get_quality_chances(unknown).at(6), 0);

    defineSheet("CraftGem", R"([{"id": 1, "uid": "ruby1", "quality": 1}, {"id": 2, "uid": "ruby2", "quality": 2},
                                {"id": 3, "uid": "ruby3", "quality": 3}])");
    client.allowLog("Item not found for category");
    // Four gems make one of the next quality. The 16 of quality 1 give 4 of quality 2; these join
    // the 1 already owned, and 5 give 1 of quality 3. The result holds what is made, so quality 2
    // shows 4, not 5. Three gems make nothing and leave no entry at all.
    EXPECT_EQ(Craft::getCombineCounts("gem", 1, {{"1", 16}, {"2", 1}}, 1), (std::map<int, double>{{2, 4}, {3, 1}}));
    EXPECT_EQ(Craft::getCombineCounts("gem", 1, {{"1", 3}}, 1), (std::map<int, double>{}));
}

TEST_F(CraftDefinitions, GemSetsNeedFourLegendaryGemsWithinTheirCounts) {
    setFeature("GemSetBonusFeature");
    defineSheet("CraftGem", R"([{"id": 1, "uid": "a6", "type": "A", "quality": 6},
                                {"id": 2, "uid": "b6", "type": "B", "quality": 6},
                                {"id": 3, "uid": "b5", "type": "B", "quality": 5}])");
    defineSheet("GemSet", R"([{"id": 1, "uid": "gemset_storm", "gems": {"A": 2, "B": 2}, "bonuses": {"x": 100},
                               "multiplier": 2, "modifier": "storm_mod"}])");
    const CraftGem* a = CraftGem::Get(1);
    const CraftGem* b = CraftGem::Get(2);
    // The map goes from slot to gem. A gem counts when its quality is 6 and its type has not yet
    // reached the set's number, and four must count. A third A, a B of quality 5 or an empty
    // fourth slot each leave the total at three.
    EXPECT_EQ(GemSet::getSetUid({{1, a}, {2, a}, {3, b}, {4, b}}), "gemset_storm");
    EXPECT_FALSE(GemSet::getSetUid({{1, a}, {2, a}, {3, a}, {4, b}})) << "the third A does not count";
    EXPECT_FALSE(GemSet::getSetUid({{1, a}, {2, a}, {3, b}, {4, CraftGem::Get(3)}}));
    EXPECT_FALSE(GemSet::getSetUid({{1, a}, {2, a}, {3, b}}));
    syncRecord("citybonus", "1", {{"gemset_bonus_modifier", 0.5}, {"storm_mod", 0.1}});
    // The general modifier and the set's own multiply one another instead of adding up: 100 x 2 x
    // 1.5 x 1.1 = 330. Adding them would give 320.
    EXPECT_DOUBLE_EQ(GemSet::GetByUID("gemset_storm")->getBonuses().at("x"), 330);
}

TEST_F(CraftDefinitions, GearTargetsMatchTypeLevelAndStat) {
    defineSheet("GearTarget", R"([{"id": 1, "uid": "gt", "type": "weapon", "min_hero_level": 10, "max_hero_level": 20,
                                   "target_bonuses": {"march_attack": 1, "march_time": 0}}])");
    // Level bounds include the maximum, so 20 matches while 9 falls below the minimum of 10. Types
    // are compared without regard to case, and a bonus listed with the value 0 does not count as a
    // target.
    const GearTarget* target = GearTarget::Get(1);
    EXPECT_FALSE(target->match("hero_level"_k, 9));
    EXPECT_TRUE(target->match("hero_level"_k, 20));
    EXPECT_FALSE(target->match("hero_level"_k, 0));
    EXPECT_TRUE(target->match("type"_k, "Weapon"));
    EXPECT_FALSE(target->match("type"_k, "shield"));
    EXPECT_TRUE(target->match("bonus_uid"_k, "march_attack"));
    EXPECT_FALSE(target->match("bonus_uid"_k, "march_time"));
}

TEST_F(CraftDefinitions, TreasureMapsNameTheirQualities) {
    // The quality is a word in the middle of these uids, not a trailing number, so moving between
    // qualities swaps common for rare.
    defineSheet("TreasureMapPiece", R"([{"id": 1, "uid": "dune_common_piece", "type": "dune", "quality": 2},
                                        {"id": 2, "uid": "dune_rare_piece", "type": "dune", "quality": 4}])");
    EXPECT_EQ(Craft::getItemByQuality("map_piece", 1, 4), TreasureMapPiece::Get(2));
    client.expectLog("Name not found for quality");
    // Quality 7 has no word. The event is logged and the uid is still built, with nothing between
    // its two underscores, so a result alone does not prove that the quality exists.
    EXPECT_EQ(TreasureMapPiece::Get(1)->getQualityUid(7), "dune__piece");
}

} // namespace
} // namespace veldrane
