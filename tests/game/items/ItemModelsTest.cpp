#include "ItemsFixture.h"
#include "game/items/EmpireInventory.h"
#include "game/items/conversion/ItemConvertRecipe.h"
#include "game/items/currency/Currency.h"
#include "game/items/currency/CurrencyWatcher.h"
#include "game/items/currency/LegacyCurrency.h"
#include "game/items/icons/ItemComponents.h"
#include "game/items/icons/ItemDenom.h"
#include "game/items/markets/CityMarketInventory.h"
#include "game/items/markets/MarketController.h"
#include "game/items/presets/EmpireBoostPreset.h"

namespace veldrane {
namespace {

using ItemModels = ItemsFixture;

/// The characters that an icon draws, by the names of their images.
std::string digitsOf(const Markup& icon) {
    constexpr std::string_view kPrefix = "pi_numbers_orange_";
    std::string digits;
    const std::string& source = icon.str();
    for (std::size_t at = source.find(kPrefix); at != source.npos; at = source.find(kPrefix, at)) {
        at += kPrefix.size();
        digits += source.substr(at, source.find('.', at) - at) + " ";
    }
    return digits;
}

TEST_F(ItemModels, CountsWhatIsOwned) {
    own("pi_speedup_1m", 7);
    own("pi_speedup_5m", 0);
    EXPECT_EQ(EmpireInventory::CountItemsOfType("SpeedUp", "AnySubType"),
              (EmpireInventory::CountsById{{idOf("pi_speedup_1m"), 7}}));
    EXPECT_EQ(EmpireInventory::GetBalanceByType("SpeedUp"), 420);
    EXPECT_FALSE(EmpireInventory::HasItem("pi_unknown"));

    own("pi_speedup_1m", 5e9);
    EXPECT_EQ(EmpireInventory::CountItem("pi_speedup_1m"), 5e9);
    EXPECT_EQ(EmpireInventory::Get(idOf("pi_speedup_1m"))->old_item_count(), 7);
}

TEST_F(ItemModels, FindsCurrenciesOfBothSheetsAndFollowsTheirBalances) {
    EXPECT_EQ(Currency::GetByFavorItemType("FOOD"), Currency::GetByName("food"));
    EXPECT_EQ(Currency::GetByUID("cur_favor")->getCount(), 1000);
    EXPECT_TRUE(LegacyCurrency::CanAffordAll({{"cur_favor", 1000}}));
    EXPECT_FALSE(LegacyCurrency::CanAffordAll({{"cur_unknown", 1}}));
    EXPECT_EQ(LegacyCurrency::FindMissing({{"cur_favor", 1001}})->uid(), "cur_favor");

    EXPECT_EQ(CurrencyWatcher::GetAmount("cur_wood"), 10'000);
    syncRecord("user", "1", {{"favor", 25}});
    own("pi_food_1k", 3);
    EXPECT_EQ(CurrencyWatcher::GetAmount("cur_favor"), 25);
    EXPECT_EQ(CurrencyWatcher::GetAmount("pi_food_1k"), 3);
    deleteRecord("EmpireInventory", std::to_string(idOf("pi_food_1k")));
    EXPECT_FALSE(CurrencyWatcher::GetInstance()->has("pi_food_1k"));
}

TEST_F(ItemModels, IconsDrawValuesAndSurviveBadItems) {
    EXPECT_EQ(digitsOf(ItemDenom::GenerateRML("pi_speedup_5m")), "");
    setFeature("ItemDenomFeature");
    defineRow("FavorItem", {{"id", 9001}, {"uid", "pi_long"}, {"type", "SpeedUp"}, {"value", 5400}});
    defineRow("FavorItem", {{"id", 9002}, {"uid", "pi_void"}, {"type", "SpeedUp"}, {"value", 0}, {"image", "\"><b>"}});
    EXPECT_EQ(digitsOf(ItemDenom::GenerateRML("pi_speedup_5m")), "5 m ");
    EXPECT_EQ(digitsOf(ItemDenom::GenerateRML("pi_long")), "1 period 5 h ");
    EXPECT_EQ(digitsOf(ItemDenom::GenerateRML("pi_food_10k")), "1 0 k ");
    EXPECT_EQ(digitsOf(ItemDenom::GenerateRML("pi_void")), "m ");
    EXPECT_EQ(ItemDenom::GenerateRML("pi_void").str().find("<b>"), std::string::npos);

    client.expectLog("Item not found for parameter item_uid pi_unknown");
    EXPECT_EQ(digitsOf(ItemDenom::GenerateRML("pi_unknown", ItemDenom::NO_BG, 12)), "x 1 2 ");
}

TEST_F(ItemModels, EquipmentIsTitledAfterWhatItYields) {
    defineRow("CraftRecipe", {{"id", 9001}, {"uid", "recipe_helm"}, {"output", "Helm"}});
    defineRow("CraftCore", {{"id", 9001}, {"uid", "core_axe"}, {"name", "Core"}, {"output_name", "Axe"}});
    EXPECT_NE(ComItemTitle::GetTitle("recipe_helm", 4, 1).value().find("Helm"), std::string::npos);
    EXPECT_NE(ComItemTitle::GetTitle("core_axe", 4, 1).value().find("Axe"), std::string::npos);
}

TEST_F(ItemModels, BlackMarketPricesRiseAsStockRunsLow) {
    setFeature("DynamicPricingFeature");
    const Fields entry(Value{{"price", 10},
                             {"count", 100},
                             {"price_change_1", 0.5},
                             {"multiplier_1", 1.5},
                             {"price_change_2", 0.2},
                             {"multiplier_2", 2}});
    for (const auto& [remaining, price] : {std::pair(60, 10), {40, 15}, {20, 20}, {0, 20}})
        EXPECT_EQ(MarketController::getPriceForRemaining(entry, remaining), price) << remaining;
}

TEST_F(ItemModels, EachMarketKeepsItsOwnStock) {
    const int id = idOf("pi_food_1k");
    const double priority = FavorItem::Get(id)->priority();
    syncRecord("EmpireMarketData", "1.3", {{"entry_state", 3}});
    MarketController::getInstance().processRTE(
        MarketController::EVENT_MARKET_INVENTORY_UPDATE,
        {{"market", {{"province_id", 1}, {"id", 3}}},
         {"inventory", {{std::to_string(id), {{"market_item_id", id}, {"remaining_count", 4}, {"priority", 77}}}}}});
    syncRecord("CityMarketInventory", "1.5." + std::to_string(id), {{"remaining_count", 9}, {"priority", 88}});

    EXPECT_EQ(CityMarketInventory::GetFormattedItemsByEvent(5).at(0)->remaining_count, 9);
    EXPECT_EQ(MarketController::getInstance().getMarketInventory().at(0)->remaining_count, 4);
    EXPECT_EQ(FavorItem::Get(id)->priority(), priority);
}

TEST_F(ItemModels, RecipesAreOrderedAndCountOnlyCostsThatCanBeMet) {
    const auto define = [](int id, int priority, std::string_view reward) {
        defineRow("ItemConvertRecipe", {{"id", id},
                                        {"uid", "recipe_" + std::to_string(id)},
                                        {"store", "oracle"},
                                        {"category_uid", "a"},
                                        {"subcategory_uid", "b"},
                                        {"priority", priority},
                                        {"reward", {{reward, 1}}},
                                        {"costs", {{"cur_food", 0}, {"cur_wood", 5}, {"pi_food_1k", id}}}});
    };
    define(1, 5, "pi_wood_1k");
    define(2, 0, "pi_wood_1k");
    define(3, 0, "cur_food");
    EXPECT_EQ(ItemConvertRecipe::GetRecipes("oracle", "a", "b"),
              (ItemConvertRecipe::List{ItemConvertRecipe::Get(2), ItemConvertRecipe::Get(1)}));

    own("pi_food_1k", 1);
    EXPECT_EQ(ItemConvertRecipe::GetFirstAvailableRecipeToConvert("oracle"), 1);
    EXPECT_EQ(ItemConvertRecipe::Get(1)->getCostProgression().met, 2);
    EXPECT_EQ(ItemConvertRecipe::Get(1)->getCostProgression().total, 2);
    EXPECT_EQ(ItemConvertRecipe::Get(2)->getCostProgression().met, 1);
}

TEST_F(ItemModels, APresetWarnsOfMissingItemsAndOutlivesItsPage) {
    syncCityBonuses({{"boost_preset_unlock", 1}, {"boost_preset_city_slots", 2}});
    syncRecord("empire_boost_preset", "1", {{"is_active", 0}});
    syncRecord("empire_boost_preset_item", "1.1.2", {{"item_id", idOf("pi_build_boost_10")}, {"item_type", 1}});
    EXPECT_EQ(EmpireBoostPreset::GetCategorySlots(1, 1).at(0).slot_id, 2);
    EXPECT_TRUE(EmpireBoostPreset::Get(1)->hasDuplicatedBoostStack(idOf("pi_build_boost_25"), 1));

    push(EmpireBoostPreset::EDIT_PAGE);
    tap("activate");
    tap("ok");
    EXPECT_EQ(client.server().count("boost_preset/activate_preset"), 0);

    own("pi_build_boost_10", 1);
    tap("activate");
    popDocument();
    client.server().next("boost_preset/activate_preset").answer();
    settle();
    EXPECT_FALSE(EmpireBoostPreset::state().hasActiveRequest);
}

} // namespace
} // namespace veldrane
