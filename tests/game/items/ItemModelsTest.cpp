/*
 * Checks the models behind items, currencies, markets, recipes and boost presets by feeding them
 * records and sheet rows and reading back what they compute. Records are synced as the server
 * would send them, and a later sync of some fields leaves the rest in place, which several tests
 * rely on. Where a model asks the server itself, the test answers the request and settles before
 * looking at the result. Much of the attention goes to the edges: unknown uids, zero amounts,
 * missing records, and listeners added before or after their data.
 */
#include "ItemsFixture.h"
#include "game/boot/AppStartupManager.h"
#include "game/items/EmpireBatchBundle.h"
#include "game/items/EmpireInventory.h"
#include "game/items/conversion/ItemConvertRecipe.h"
#include "game/items/currency/Currency.h"
#include "game/items/currency/CurrencyWatcher.h"
#include "game/items/currency/EmpireCurrency.h"
#include "game/items/currency/FavorBar.h"
#include "game/items/currency/LegacyCurrency.h"
#include "game/items/icons/ItemComponents.h"
#include "game/items/icons/ItemDenom.h"
#include "game/items/markets/CityMarketInventory.h"
#include "game/items/markets/EmpireMarket.h"
#include "game/items/markets/Fusion.h"
#include "game/items/markets/MarketController.h"
#include "game/items/presets/BoostTimerFormatting.h"
#include "game/items/presets/EmpireBoostPreset.h"
#include "platform/app/ServerTime.h"
#include "platform/app/ZRNotificationCenter.h"

namespace veldrane {
namespace {

using ItemModels = ItemsFixture;

/// The characters that an icon draws, by the names of their images.
std::string digitsOf(const Markup& icon) {
    constexpr std::string_view kPrefix = "pi_numbers_orange_";
    std::string digits;
    const std::string& source = icon.str();
    // Each pass moves past the prefix before searching again, otherwise the same match would be
    // found forever. An image named with the prefix and "5.png" adds "5 ", so the drawn characters
    // come out separated by spaces.
    for (std::size_t at = source.find(kPrefix); at != source.npos; at = source.find(kPrefix, at)) {
        at += kPrefix.size();
        digits += source.substr(at, source.find('.', at) - at) + " ";
    }
    return digits;
}

TEST_F(ItemModels, CountsWhatIsOwned) {
    own("pi_speedup_1m", 7);
    // An item held zero times has a record but does not appear among the counts.
    own("pi_speedup_5m", 0);
    EXPECT_EQ(EmpireInventory::CountItemsOfType("SpeedUp", "AnySubType"),
              (EmpireInventory::CountsById{{idOf("pi_speedup_1m"), 7}}));
    // The balance is the summed value and not the number of items: 7 speedups of 60 seconds make
    // 420.
    EXPECT_EQ(EmpireInventory::GetBalanceByType("SpeedUp"), 420);
    EXPECT_FALSE(EmpireInventory::HasItem("pi_unknown"));

    // A count beyond 32 bits must survive whole; the record also keeps the count from before the
    // sync, here 7.
    own("pi_speedup_1m", 5e9);
    EXPECT_EQ(EmpireInventory::CountItem("pi_speedup_1m"), 5e9);
    EXPECT_EQ(EmpireInventory::Get(idOf("pi_speedup_1m"))->old_item_count(), 7);
}

TEST_F(ItemModels, FindsCurrenciesOfBothSheetsAndFollowsTheirBalances) {
    // The item type is in capitals and the currency name is not, yet both lead to the same object.
    EXPECT_EQ(Currency::GetByFavorItemType("FOOD"), Currency::GetByName("food"));
    EXPECT_EQ(Currency::GetByUID("cur_favor")->getCount(), 1000);

    EXPECT_EQ(CurrencyWatcher::GetAmount("cur_wood"), 10'000);
    // The two amounts live in different places: favor is a field of the user record, the food item
    // a record of the inventory. The watcher follows both without being asked to refresh.
    syncRecord("user", "1", {{"favor", 25}});
    own("pi_food_1k", 3);
    EXPECT_EQ(CurrencyWatcher::GetAmount("cur_favor"), 25);
    EXPECT_EQ(CurrencyWatcher::GetAmount("pi_food_1k"), 3);
    // Deleting the record removes the entry from the watcher instead of leaving it at 0.
    deleteRecord("EmpireInventory", std::to_string(idOf("pi_food_1k")));
    EXPECT_FALSE(CurrencyWatcher::GetInstance()->has("pi_food_1k"));
}

TEST_F(ItemModels, AffordabilityAndTheMissingCurrencyAgreeOnUnknownCurrencies) {
    struct Case {
        CountMap costs;
        std::string missing; // empty: every amount can be paid
        bool known = true;
    };
    // The player holds 1000 favor, so a cost of 1000 is paid and 1001 is not. An unknown currency
    // counts as missing unless its cost is 0. When both are short, as with 2000 favor and 1
    // unknown, favor is the one reported.
    const Case cases[] = {
        {{}, ""},
        {{{"cur_favor", 1000}}, ""},
        {{{"cur_favor", 1001}}, "cur_favor"},
        {{{"cur_unknown", 1}}, "cur_unknown", false},
        {{{"cur_unknown", 0}}, ""},
        {{{"cur_favor", 10}, {"cur_unknown", 1}}, "cur_unknown", false},
        {{{"cur_favor", 2000}, {"cur_unknown", 1}}, "cur_favor"},
    };
    for (const auto& [costs, missing, known] : cases) {
        const auto found = LegacyCurrency::FindMissing(costs);
        // Both functions must give the same verdict for the same costs, or a caller could be
        // refused without being told what is lacking.
        EXPECT_EQ(LegacyCurrency::CanAffordAll(costs), missing.empty()) << missing;
        EXPECT_EQ(found ? found->uid : "", missing);
        // An unknown currency is still reported by its uid, but its currency pointer is null, so
        // callers must check it before use.
        if (found)
            EXPECT_EQ(found->currency != nullptr, known) << missing;
        if (found && found->currency)
            EXPECT_EQ(found->currency->uid(), missing);
    }
}

TEST_F(ItemModels, TheFavorBarListensWithoutAPlayerRecord) {
    int updates = 0;
    // The user record goes before the listener is added, so neither subscribing nor the update
    // that follows may depend on it.
    deleteRecord("user", "1");
    const Connections listeners = FavorBarModel::GetInstance().addUpdateListener([&] { ++updates; });
    syncRecord("EmpireCurrency", "1.1", {{"amount", 5}});
    // The number of updates per sync is left open; at least one has to come.
    EXPECT_GT(updates, 0);
}

TEST_F(ItemModels, IconsDrawValuesAndSurviveBadItems) {
    // Without the feature the icon carries no digits at all.
    EXPECT_EQ(digitsOf(ItemDenom::GenerateRML("pi_speedup_5m")), "");
    setFeature("ItemDenomFeature");
    // 5400 seconds are 1.5 hours, which the icon draws as "1 period 5 h" because the decimal point
    // is an image of its own.
    defineRow("FavorItem", {{"id", 9001}, {"uid", "pi_long"}, {"type", "SpeedUp"}, {"value", 5400}});
    // The image name would close its attribute and start a tag if it went into the markup
    // unescaped. The value 0 covers the second edge: no digit is drawn, just the unit.
    defineRow("FavorItem", {{"id", 9002}, {"uid", "pi_void"}, {"type", "SpeedUp"}, {"value", 0}, {"image", "\"><b>"}});
    EXPECT_EQ(digitsOf(ItemDenom::GenerateRML("pi_speedup_5m")), "5 m ");
    EXPECT_EQ(digitsOf(ItemDenom::GenerateRML("pi_long")), "1 period 5 h ");
    EXPECT_EQ(digitsOf(ItemDenom::GenerateRML("pi_food_10k")), "1 0 k ");
    EXPECT_EQ(digitsOf(ItemDenom::GenerateRML("pi_void")), "m ");
    EXPECT_EQ(ItemDenom::GenerateRML("pi_void").str().find("<b>"), std::string::npos);

    // An item that cannot be found is logged, and the icon falls back to drawing the given count,
    // 12, as "x 1 2".
    client.expectLog("Item not found for parameter item_uid pi_unknown");
    EXPECT_EQ(digitsOf(ItemDenom::GenerateRML("pi_unknown", ItemDenom::NO_BG, 12)), "x 1 2 ");
}

TEST_F(ItemModels, TitlesAndItemListsShowWhatEachUidNames) {
    defineRow("CraftRecipe", {{"id", 9001}, {"uid", "recipe_helm"}, {"output", "Helm"}});
    // The row has both a name and an output name; the title must show what the core makes, "Axe",
    // and not "Core".
    defineRow("CraftCore", {{"id", 9001}, {"uid", "core_axe"}, {"name", "Core"}, {"output_name", "Axe"}});
    EXPECT_NE(ComItemTitle::GetTitle("recipe_helm", 4, 1).value().find("Helm"), std::string::npos);
    EXPECT_NE(ComItemTitle::GetTitle("core_axe", 4, 1).value().find("Axe"), std::string::npos);
    // The count has no effect on the title of a core, whereas an item's title gains "× 1,500" when
    // there is more than one.
    EXPECT_EQ(ComItemTitle::GetTitle("core_axe", 4, 1500), ComItemTitle::GetTitle("core_axe", 4, 1));
    EXPECT_EQ(ComItemTitle::GetTitle("pi_food_1k", {}, 1), "1,000 Food");
    EXPECT_EQ(ComItemTitle::GetTitle("pi_food_1k", {}, 1500), "1,000 Food × 1,500");
    EXPECT_FALSE(ComItemTitle::GetTitle("pi_unknown", {}, 1));

    // The same number means different things: for a recipe 4 is the quality and the count is 1,
    // for an item 4 is the count.
    const Value piece = ComSimpleItemList::PrepareItemData(4, "recipe_helm");
    EXPECT_EQ(piece["count"_k].number(), 1);
    EXPECT_EQ(piece["quality"_k].number(), 4);
    EXPECT_EQ(ComSimpleItemList::PrepareItemData(4, "pi_food_1k")["count"_k].number(), 4);
    client.expectLog("Item is not defined for pi_unknown");
    EXPECT_FALSE(ComSimpleItemList::PrepareItemData(4, "pi_unknown"));
    // The row exists but has no name, and the reward list leaves such an item out as it has
    // nothing to show.
    defineRow("FavorItem", {{"id", 9002}, {"uid", "pi_nameless"}, {"type", "Food"}});
    EXPECT_FALSE(ComRewardsItemList::PrepareItemData(1, "pi_nameless"));
    EXPECT_EQ(ComRewardsItemList::PrepareItemData(1, "pi_food_1k")["name"_k].text(), "1,000 Food");
}

TEST_F(ItemModels, BlackMarketPricesRiseAsStockRunsLow) {
    setFeature("DynamicPricingFeature");
    // The price changes are shares of the full count of 100 that remain: at half the stock the
    // price of 10 is multiplied by 1.5, at a fifth by 2.
    const Fields entry(Value{{"price", 10},
                             {"count", 100},
                             {"price_change_1", 0.5},
                             {"multiplier_1", 1.5},
                             {"price_change_2", 0.2},
                             {"multiplier_2", 2}});
    // 60 left is above both steps and costs 10; 40 is below the first and costs 15. Exactly 20
    // already reaches the second step, and an empty stock stays at that price.
    for (const auto& [remaining, price] : {std::pair(60, 10), {40, 15}, {20, 20}, {0, 20}})
        EXPECT_EQ(MarketController::getPriceForRemaining(entry, remaining), price) << remaining;
}

TEST_F(ItemModels, EachMarketKeepsItsOwnStock) {
    const int id = idOf("pi_food_1k");
    // Remembered before the syncs, since the same item is about to be listed in two markets with
    // the priorities 77 and 88. Those belong to the listings and must not be written into the
    // shared item.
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
    // Past the ids of the sample's own recipes.
    const auto define = [](int id, int priority, std::string_view reward) {
        defineRow("ItemConvertRecipe", {{"id", id},
                                        {"uid", "recipe_" + std::to_string(id)},
                                        {"store", "oracle"},
                                        {"category_uid", "a"},
                                        {"subcategory_uid", "b"},
                                        {"priority", priority},
                                        {"reward", {{reward, 1}}},
                                        {"costs", {{"cur_food", 0}, {"cur_wood", 5}, {"pi_food_1k", id - 100}}}});
    };
    define(101, 5, "pi_wood_1k");
    define(102, 0, "pi_wood_1k");
    // This reward is a currency and not an item, so the oracle store does not list the recipe
    // although its priority is the lowest.
    define(103, 0, "cur_food");
    EXPECT_EQ(ItemConvertRecipe::GetRecipes("oracle", "a", "b"),
              (ItemConvertRecipe::List{ItemConvertRecipe::Get(102), ItemConvertRecipe::Get(101)}));

    // Recipe 102 comes first in the order but needs two of the item; with one owned, the search
    // has to go on to 101.
    own("pi_food_1k", 1);
    EXPECT_EQ(ItemConvertRecipe::GetFirstAvailableRecipeToConvert("oracle"), 101);
    // The zero food cost is not counted, so the total is 2: wood and the item. Recipe 101 meets
    // both, 102 only the wood.
    EXPECT_EQ(ItemConvertRecipe::Get(101)->getCostProgression().met, 2);
    EXPECT_EQ(ItemConvertRecipe::Get(101)->getCostProgression().total, 2);
    EXPECT_EQ(ItemConvertRecipe::Get(102)->getCostProgression().met, 1);
}

TEST_F(ItemModels, APresetWarnsOfMissingItemsAndOutlivesItsPage) {
    syncCityBonuses({{"boost_preset_unlock", 1}, {"boost_preset_city_slots", 2}});
    syncRecord("empire_boost_preset", "1", {{"is_active", 0}});
    // The item sits in slot 2 of two, yet the list of slots has that slot at the front.
    syncRecord("empire_boost_preset_item", "1.1.2", {{"item_id", idOf("pi_build_boost_10")}, {"item_type", 1}});
    EXPECT_EQ(EmpireBoostPreset::GetCategorySlots(1, 1).at(0).slot_id, 2);
    // The 25 boost is a different item from the 10 boost in the preset, but both belong to the
    // same stack, so adding it counts as a duplicate.
    EXPECT_TRUE(EmpireBoostPreset::Get(1)->hasDuplicatedBoostStack(idOf("pi_build_boost_25"), 1));

    push(EmpireBoostPreset::EDIT_PAGE);
    tap("activate");
    // The preset's item is not owned, so activating brings up a warning first, and confirming it
    // sends no request.
    tap("ok");
    EXPECT_EQ(client.server().count("boost_preset/activate_preset"), 0);

    own("pi_build_boost_10", 1);
    tap("activate");
    // The page closes while its request is still under way. The answer must clear the active
    // request flag without the page, since the flag lives in the shared state.
    popDocument();
    client.server().next("boost_preset/activate_preset").answer();
    settle();
    EXPECT_FALSE(EmpireBoostPreset::state().hasActiveRequest);
}

TEST_F(ItemModels, AShareOfAPresetOrSlotIsNotCutToNothing) {
    // Both bonuses are fractions. Cut to whole numbers, 0.5 would become 0 and lock the presets;
    // the limits keep their fraction, while 2.5 slots give a list of two.
    syncCityBonuses({{"boost_preset_unlock", 0.5}, {"boost_preset_city_slots", 2.5}});
    EXPECT_TRUE(EmpireBoostPreset::IsAvailable());
    EXPECT_EQ(EmpireBoostPreset::GetMax(), 0.5);
    EXPECT_EQ(BoostPresetCategory::Get(1)->getMaxSlotCount(), 2.5);
    EXPECT_EQ(EmpireBoostPreset::GetCategorySlots(1, 1).size(), 2u);
    syncCityBonuses({{"boost_preset_unlock", 0}});
    EXPECT_FALSE(EmpireBoostPreset::IsAvailable());
}

TEST_F(ItemModels, ABalanceHeardOfBeforeItsRecordIsToldWhenItArrives) {
    std::vector<double> heard;
    // No record with this id exists yet; the listener is kept by id and gets the first balance
    // when the record arrives.
    const Connection early =
        EmpireCurrency::RegisterListener(5, [&](SyncedData& record) { heard.push_back(record.number("balance"_k)); });
    syncRecord("EmpireCurrency", "5", {{"balance", 10}});
    EXPECT_EQ(heard, std::vector<double>{10});
    std::vector<double> late;
    // A listener added after the record is not told the present balance, only later changes, so
    // its owner has to read the current value itself.
    const Connection after =
        EmpireCurrency::RegisterListener(5, [&](SyncedData& record) { late.push_back(record.number("balance"_k)); });
    EXPECT_TRUE(late.empty());
    syncRecord("EmpireCurrency", "5", {{"balance", 12}});
    EXPECT_EQ(heard, (std::vector<double>{10, 12}));
    EXPECT_EQ(late, std::vector<double>{12});
    EXPECT_EQ(EmpireCurrency::GetBalance(5), 12);
    // A currency without a record has a balance of 0.
    EXPECT_EQ(EmpireCurrency::GetBalance(6), 0);
}

TEST_F(ItemModels, ABlackMarketRecordTellsOnlyItsOwnMarket) {
    int told = 0;
    int toldOfNothing = 0;
    // The arguments are the market model and then the province, the reverse of the record key
    // "12.3". Swapping them would listen for a different market.
    const Connection listener = EmpireMarketData::AddObjectListener(3, 12, [&] { ++told; });
    const Connection none = EmpireMarketData::AddObjectListener(0, 0, [&] { ++toldOfNothing; });
    EXPECT_FALSE(EmpireMarketData::GetCurrentAccessibleMarket());
    syncRecord("EmpireMarketData", "12.3", {{"entry_state", 3}, {"health", 0}});
    // A record whose ids are both 0 names no market: its listener stays silent and it does not
    // displace the accessible one.
    syncRecord("EmpireMarketData", "0.0", {{"entry_state", 1}});

    const Ref<EmpireMarketData> market = EmpireMarketData::GetCurrentAccessibleMarket();
    ASSERT_TRUE(market);
    EXPECT_EQ(market->province_id(), 12);
    EXPECT_EQ(market->market_model_id(), 3);
    EXPECT_EQ(market->getMarketKey(), "12.3");
    EXPECT_EQ(EmpireMarketData::_GetListenerKey(3, 12), "EmpireMarketDataChanged.3.12");
    EXPECT_EQ(told, 1);
    EXPECT_EQ(toldOfNothing, 0);

    const MarketController& controller = MarketController::getInstance();
    const Fields tile(Value{{"province_id", 12}, {"market_model_id", 3}, {"market_state", 3}});
    // The defeat is read from the synced record, whose health is 0; the tile itself carries no
    // health.
    EXPECT_TRUE(controller.isCreatureDefeated(tile));
    EXPECT_TRUE(controller.isMarketClosed(tile));
    // A tile without a state counts as closed, just like state 3, while state 2 is open.
    EXPECT_TRUE(controller.isMarketClosed(Fields(Value{{"province_id", 12}})));
    EXPECT_FALSE(controller.isMarketClosed(Fields(Value{{"market_state", 2}})));
    // Province 4 has no synced record, so the creature stands at the tile's full health. Without
    // max_health the maximum is 1, which keeps a health ratio from dividing by zero.
    const auto health = controller.getCreatureHealthForTile(Fields(Value{{"province_id", 4}, {"max_health", 50}}));
    EXPECT_EQ(health.current, 50);
    EXPECT_EQ(health.maximum, 50);
    EXPECT_EQ(controller.getCreatureHealthForTile(Fields(Value{{"province_id", 4}})).maximum, 1);
}

TEST_F(ItemModels, CallersWaitingForTheMarketAccountShareOneRequest) {
    MarketController& controller = MarketController::getInstance();
    std::vector<std::string> heard;
    // Null is returned while the account is unknown. The second caller joins the request already
    // under way, and both get the same answer in the order they asked.
    EXPECT_FALSE(
        controller.lazySyncEmpireMarket([&](const Value& data) { heard.push_back("a" + data["n"_k].text()); }));
    EXPECT_FALSE(
        controller.lazySyncEmpireMarket([&](const Value& data) { heard.push_back("b" + data["n"_k].text()); }));
    EXPECT_EQ(client.server().count("market/sync"), 1);
    client.server().next("market/sync").answer({{"n", "1"}}, {{"EmpireMarket", {{"1", {{"credit", 40}}}}}});
    settle();
    EXPECT_EQ(heard, (std::vector<std::string>{"a1", "b1"}));

    bool later = false;
    // Once the account is there it is returned at once, but the callback still runs later, so a
    // caller can count on it never running inside the call.
    EXPECT_EQ(controller.lazySyncEmpireMarket([&](const Value&) { later = true; })->credit(), 40);
    EXPECT_FALSE(later);
    settle();
    EXPECT_TRUE(later);
    EXPECT_EQ(client.server().count("market/sync"), 1);
}

TEST_F(ItemModels, ACityMarketPriceInOneCurrencyFollowsOnlyItsPrices) {
    const std::string key = "1.5." + std::to_string(idOf("pi_food_1k"));
    syncRecord("CityMarketInventory", key,
               {{"currency_prices", {{"cur_favor", 100}}},
                {"current_prices", {{"cur_favor", 80}}},
                {"last_prices", {{"cur_favor", 90}}},
                {"remaining_count", 4}});
    const Ref<CityMarketInventory> record = CityMarketInventory::GetAll().at(0);
    EXPECT_EQ(record->getCurrencyType(), "cur_favor");
    // The current price of 80 is charged, not the listed 100 or the last 90: three pieces cost
    // 240.
    EXPECT_EQ(record->getTotalCosts(3), (CountMap{{"cur_favor", 240}}));
    // This sync carries no prices, so the single price worked out earlier has to stay at 80 until
    // new current prices arrive.
    syncRecord("CityMarketInventory", key, {{"remaining_count", 2}});
    EXPECT_EQ(record->number("current_price"_k), 80);
    syncRecord("CityMarketInventory", key, {{"current_prices", {{"cur_favor", 85}}}});
    EXPECT_EQ(record->number("current_price"_k), 85);
    EXPECT_EQ(CityMarketInventory::GetFormattedItemsByEvent(5).at(0)->market_favor_cost, 85);

    syncRecord("CityMarketInventory", "1.6." + std::to_string(idOf("pi_wood_1k")),
               {{"currency_prices", {{"cur_favor", 100}, {"cur_loyalty", 5}}},
                {"current_prices", {{"cur_favor", 100}, {"cur_loyalty", 5}}}});
    // With two currencies there is no single price: the type is empty and the amount 0, so callers
    // must read the map of costs instead.
    const Ref<MarketItem> several = CityMarketInventory::GetFormattedItemsByEvent(6).at(0);
    EXPECT_EQ(several->currency_type, "");
    EXPECT_EQ(several->market_favor_costs.size(), 2u);
    EXPECT_EQ(MarketController::GetPriceAndCurrency(*several).amount, 0);
}

TEST_F(ItemModels, ABatchBundleShowsItsPageOnceAndIsRemovedWhenStuck) {
    const auto started = [this] {
        ZRNotificationCenter::GetInstance().post(AppStartupManager::GAME_FULLY_STARTED_NOTIFICATION);
        settle();
    };
    const double now = serverTime();
    // At 590 seconds the bundle is still taken to be in progress. Its page waits for the notice
    // that the game has fully started, and a second notice does not open it again.
    syncRecord("EmpireBatchBundle", "71", {{"last_action_timestamp", now - 590}});
    settle();
    EXPECT_FALSE(screen.isOpen("batch_bundle_request.rml"));
    started();
    EXPECT_TRUE(screen.isOpen("batch_bundle_request.rml"));
    tap("close");
    started();
    EXPECT_FALSE(screen.isOpen("batch_bundle_request.rml"));
    EXPECT_EQ(client.server().count("batch_bundle/remove_batch_bundle"), 0);

    // At 601 seconds the bundle counts as stuck. Bundle 72 has no timestamp at all and is treated
    // likewise, hence two removals.
    syncRecord("EmpireBatchBundle", "71", {{"last_action_timestamp", now - 601}});
    syncRecord("EmpireBatchBundle", "72", {{"completed", false}});
    started();
    EXPECT_EQ(client.server().count("batch_bundle/remove_batch_bundle"), 2);
    client.server().next("batch_bundle/remove_batch_bundle").answer();
    settle();
    EXPECT_TRUE(screen.isOpen("bundle_item_popup.rml"));
    EXPECT_EQ(screen.text("title"), "Bundle Used");
    EXPECT_EQ(screen.text("description"), "Everything the bundle held is now yours.") << "the popup says what happened";
}

TEST_F(ItemModels, FusionRecordsAreFetchedOnce) {
    int told = 0;
    const Connection observer = ZRNotificationCenter::GetInstance().addObserver(
        EmpireFusionRecord::kEmpireFusionRecordSyncNotification, [&] { ++told; });
    EmpireFusionRecord::syncData();
    client.server().next("fusion/sync_records").answer(Value::map(), {{"EmpireFusionRecord", {{"1", {{"n", 1}}}}}});
    settle();
    EXPECT_TRUE(EmpireFusionRecord::isSynced());
    EXPECT_EQ(told, 1);
    // Once synced, another call sends no request, and a plain record sync does not post the
    // notification either; that belongs to the fetch alone.
    EmpireFusionRecord::syncData();
    syncRecord("EmpireFusionRecord", "1", {{"n", 2}});
    EXPECT_EQ(client.server().count("fusion/sync_records"), 1);
    EXPECT_EQ(told, 1);
    // The type names are matched regardless of the capitals used here.
    EXPECT_EQ(EmpireFusionRecord::mapStringToType("TYPE"), EmpireFusionRecord::kTypeConvertType);
    EXPECT_EQ(EmpireFusionRecord::mapStringToType("Item"), EmpireFusionRecord::kTypeConvertItem);
}

TEST_F(ItemModels, ABoostTimerHidesAnAbsentGatheringTime) {
    const std::string timer = BoostTimerFormatting::FormatBoostTimer(90, 0.25).str();
    // The gathering time keeps its element in the markup and is hidden by a class, so the check
    // looks for the class and id together.
    EXPECT_NE(timer.find(R"(class="button_value_left hide" id="timer_gather_time_text")"), std::string::npos) << timer;
    EXPECT_NE(timer.find("+25"), std::string::npos) << timer;
    // Shares are shown as percentages: a boost of 0.25 reads "+25" and a debuff of 0.1 reads
    // "-10". With a gathering time of 60 given, nothing is hidden.
    const std::string gathering = BoostTimerFormatting::FormatBoostDebuffTimer(90, 0.25, 0.1, 60).str();
    EXPECT_EQ(gathering.find("hide"), std::string::npos) << gathering;
    EXPECT_NE(gathering.find("-10"), std::string::npos) << gathering;
}

TEST_F(ItemModels, OnlyStoresThatMayOfferAnyRewardListThoseOfNoItem) {
    // The avatar is no item, while the gem counts as one; this difference decides what a store may
    // list.
    defineRow("ProfileImages", {{"id", 91}, {"uid", "avatar_owl"}});
    defineRow("CraftGem", {{"id", 1}, {"uid", "gem_ruby"}, {"quality", 4}});
    int id = 100;
    for (const char* store : {"oracle", "artificers_shop", "troop_promo_hall"}) {
        for (const char* reward : {"avatar_owl", "gem_ruby"}) {
            // Ids run from 101 to 106 with the avatar on the odd ones, so 102 is the oracle's gem
            // recipe and the only one it lists.
            ++id;
            defineRow("ItemConvertRecipe", {{"id", id},
                                            {"uid", "recipe_" + std::to_string(id)},
                                            {"store", store},
                                            {"category_uid", "a"},
                                            {"subcategory_uid", "b"},
                                            {"category", "a"},
                                            {"subcategory", "b"},
                                            {"reward", {{reward, 1}}}});
        }
    }
    EXPECT_EQ(ItemConvertRecipe::GetRecipes("oracle", "a", "b"), ItemConvertRecipe::List{ItemConvertRecipe::Get(102)});
    EXPECT_EQ(ItemConvertRecipe::GetRecipes("artificers_shop", "a", "b").size(), 2u);
    EXPECT_EQ(ItemConvertRecipe::GetRecipes("troop_promo_hall", "a", "b").size(), 2u);
    // The reward's quality is 1 even though the gem's own row says 4.
    EXPECT_EQ(ItemConvertRecipe::Get(102)->getRewardItem().quality, 1);
    EXPECT_TRUE(ItemConvertRecipe::GetRecipes("oracle", "missing", "b").empty());
}

} // namespace
} // namespace veldrane
