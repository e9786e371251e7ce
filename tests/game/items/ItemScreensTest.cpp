/*
 * Drives the item screens the way a player would, against a scripted server. A test first puts
 * stock, feature gates, bonuses and synced records in place, then pushes a page, taps elements by
 * their ids, and checks both the request that went out and what the answer did to the page. Since
 * the server replies when told to, a test can look at the state between a request and its answer,
 * or answer after the page has gone. Where an answer is to show on a page, the client is settled
 * first. Some tests skip the page and call the cell helper or the store's data directly.
 */
#include "game/items/screens/ItemScreens.h"
#include "ItemsFixture.h"
#include "framework/data/GameFeatureCohort.h"
#include "framework/ui/views/PageView.h"
#include "framework/ui/views/ViewModel.h"
#include "game/app/Globals.h"
#include "game/buildings/model/SyncedBuilding.h"
#include "game/city/City.h"
#include "game/events/GameEventSolo.h"
#include "game/items/EmpireInventory.h"
#include "game/items/cells/ItemCellHelper.h"
#include "game/items/currency/CurrencyWatcher.h"
#include "game/items/markets/MarketController.h"
#include "game/items/store/ItemStoreData.h"
#include "platform/app/ServerTime.h"
#include "platform/gfx/TextureCache.h"
#include "platform/rml/Element.h"

#include <functional>

namespace veldrane {
namespace {

class ItemScreensTest : public ItemsFixture {
protected:
    // The page that lists items by favor_type, or by a list given to it; the speed-up, chest,
    // split and use-all tests open it with different parameters.
    static constexpr const char* kTable = "favor_tableview_popup.rml";

    // Takes the last name in the server's list of requests, then the last request under that name,
    // so something must have been sent before this is called. It suits tests where the tap just
    // made sent the request of interest; the others ask for a request by name.
    ScriptedRequest& lastRequest() { return client.server().last(client.server().names().back()); }

    /// A city market of event 7, which the server has matched the player to.
    void openMarket() {
        // Set before the event is synced, so that a category request set off by the event already
        // finds its answer.
        client.server().always("gameevents/get_category_per_expert_event", "city_market");
        // The id 7 given here ties the market together: the stock records synced by the tests
        // carry it in their key, as in "1.7.<item id>", and a purchase sends it back as
        // market_event_id.
        syncRecord(
            "GameEventSolo", "7",
            {{"event_id", 7}, {"event_type", 11}, {"province_ids", Value::list({1})}, {"end_ts", serverTime() + 7200}});
        // The result is dropped: the call is made for its effect, and the two frames after it let
        // the client work through what follows.
        GameEventSolo::GetAllSorted();
        client.frames(2);
    }
};

// Two items are owned so that the disabled button can be told apart from a page that blocks every
// use while one request is out.
TEST_F(ItemScreensTest, AUseWaitsForItsAnswerAndTheLastCopysRowGoes) {
    own("pi_food_1k", 1);
    own("pi_wood_1k", 2);
    push("item_store2.rml", {{"starting_tab", "my_items"}});
    tap("resources_tab");
    tap("use_btn_pi_food_1k");
    EXPECT_TRUE(screen.hasClass("use_btn_pi_food_1k", "disabled_btn"));
    EXPECT_FALSE(screen.hasClass("use_btn_pi_wood_1k", "disabled_btn"));
    // The use is not taken off in advance: both the inventory and the currency watcher still hold
    // 1 until the server has answered.
    EXPECT_EQ(EmpireInventory::CountItem("pi_food_1k"), 1);
    EXPECT_EQ(CurrencyWatcher::GetAmount("pi_food_1k"), 1);

    // The second argument is the stock that comes with the answer. It is this new count of 0, not
    // the tap, that removes the row.
    lastRequest().answer(Value::map(), stock("pi_food_1k", 0));
    settle();
    EXPECT_EQ(CurrencyWatcher::GetAmount("pi_food_1k"), 0);
    EXPECT_FALSE(shows("use_btn_pi_food_1k"));
    EXPECT_TRUE(shows("use_btn_pi_wood_1k"));
}

TEST_F(ItemScreensTest, TheShopSellsAndSearchNarrowsByName) {
    setFeature("ItemDenomFeature");
    // The search tab depends on this bonus, so it has to be synced for the tap on search_tab below
    // to find anything.
    syncRecord("empirebonus", "1", {{"item_store_search_bonus", 1}});
    push("item_store2.rml");
    tap("button_pi_food_1k");
    EXPECT_TRUE(screen.hasClass("button_pi_food_1k", "disabled_btn"));
    // The button is released by the answer. A purchase leaves the shop's row in place, so the same
    // item can be bought again.
    client.server().next("inventory/purchase_item").answer(Value::map(), stock("pi_food_1k", 1));
    settle();
    EXPECT_FALSE(screen.hasClass("button_pi_food_1k", "disabled_btn"));

    tap("search_tab");
    // With nothing typed yet the search tab does not list the shop's items, which makes the row
    // found below the work of the search text.
    EXPECT_FALSE(shows("button_pi_food_1k"));
    // Part of a word is enough: the wood item stays and the food item does not match.
    screen.type("search_text", "WOO");
    settle();
    EXPECT_TRUE(shows("button_pi_wood_1k"));
    EXPECT_FALSE(shows("button_pi_food_1k"));
}

/// Each category tab and the search tab show their own picture over their label, drawn from the sample's art; the
/// main tabs show their label alone.
TEST_F(ItemScreensTest, EachCategoryTabAndTheSearchTabShowTheirPicture) {
    syncRecord("empirebonus", "1", {{"item_store_search_bonus", 1}});
    push("item_store2.rml", {{"starting_tab", "my_items"}});
    const ItemStoreData& store = ItemStoreData::GetData();
    // The starting tab has already moved the selection, so the selected main tab is the one whose
    // sub-tabs are on the page.
    const std::vector<SubTab>& tabs = store.get_subtabs(store.maintab_state().selected());
    // Five categories and the search tab that the bonus adds. A change in the number of categories
    // has to be followed here.
    ASSERT_EQ(tabs.size(), 6u);
    screen.shoot("item_store_tabs");
    for (const SubTab& tab : tabs) {
        // The search tab has an empty id in the store's data, while its element on the page is
        // called search_tab.
        const std::string id = tab.id.empty() ? "search_tab" : std::string(tab.id);
        SCOPED_TRACE(id);
        const Ref<rml::Element> button = screen.find(id);
        ASSERT_TRUE(button);
        const std::vector<Ref<rml::Element>> pictures = button->GetElementsByTagName("img");
        ASSERT_EQ(pictures.size(), 1u);
        EXPECT_EQ(pictures.front()->GetAttribute("src"), tab.icon);
        // A matching src proves just that the name reached the page; loading the texture shows
        // that there is a picture behind it.
        EXPECT_TRUE(gfx::TextureCache::GetInstance().get(tab.icon)->isValid()) << tab.icon;
    }
    for (const MainTab& tab : store.maintabs()) {
        const Ref<rml::Element> button = screen.find(tab.id);
        ASSERT_TRUE(button) << tab.id;
        EXPECT_TRUE(button->GetElementsByTagName("img").empty()) << tab.id;
    }
}

// The answer to a speed-up can arrive after the player has left its page. Closing whatever page is
// on top would then take away the store, so the test answers once with the page gone and once with
// it open.
TEST_F(ItemScreensTest, ACompletedSpeedUpClosesOnlyItsOwnPage) {
    own("pi_speedup_5m", 2);
    syncBuilding(1, "building_u_stronghold", 1,
                 {{"action", "upgrade"}, {"starts", serverTime()}, {"ends", serverTime() + 3000}});
    const Value params{{"title", "favorpopup_speedup_building"},
                       {"favor_type", Value::list({"SpeedUp", "EmpireConstructionSpeedup"})},
                       {"speedup_type", "Building"},
                       {"speedup_target", 1},
                       {"can_help", {{"can_help", true}, {"type", 1}}},
                       {"filter_data", 3000}};
    push("item_store2.rml");
    push(kTable, params);
    tap("use_btn_pi_speedup_5m");
    // The request is kept by reference and left unanswered while its page is popped, which is what
    // makes the answer a late one.
    ScriptedRequest& late = client.server().next("speedup_inventory/use_speedup_item");
    EXPECT_EQ(late.params["speedup_target"].integer(), 1);
    popDocument();
    late.answer({{"completed", true}});
    settle();
    EXPECT_TRUE(screen.isOpen("item_store2.rml"));

    // The same parameters and the same answer again, this time with the page still open: now it
    // must close, and the store beneath it must stay.
    push(kTable, params);
    tap("use_btn_pi_speedup_5m");
    client.server().next("speedup_inventory/use_speedup_item").answer({{"completed", true}});
    settle();
    EXPECT_FALSE(screen.isOpen(kTable));
    EXPECT_TRUE(screen.isOpen("item_store2.rml"));
}

/// A speed-up page whose work ends, by a speed-up or by its own time, goes, where it stood with its last time left and
/// its use buttons.
TEST_F(ItemScreensTest, ASpeedUpPageGoesOnceItsWorkIsOver) {
    own("pi_speedup_5m", 2);
    // One kind of timed work: the parameters its speed-up page is opened with, how its records
    // look while it runs until the given time, and how they look once it is over. Both functions
    // are run more than once, so start has to bring back everything that end has changed.
    struct Work {
        const char* name;
        Value params;
        std::function<void(double ends)> start;
        std::function<void()> end;
    };
    // The kinds differ in how their end is told. Training, healing, marches and repairs lose their
    // record, while research, tile expansions and alliance research keep theirs with the times set
    // to false. The page has to close in both cases.
    const Work works[] = {
        {"training",
         {{"speedup_type", "Training"}, {"speedup_target", 0}, {"speedup_target_2", 11}},
         [](double ends) {
             // The key ends in 0.11, the same two numbers that the page gets as speedup_target and
             // speedup_target_2.
             syncRecord("training", "1.0.11",
                        {{"unit_id", 1}, {"count", 20}, {"starts", serverTime()}, {"ends", ends}});
         },
         [] { deleteRecord("training", "1.0.11"); }},
        {"research",
         {{"speedup_type", "Research"}, {"speedup_target", 5}},
         [](double ends) { syncRecord("research", "5", {{"ends", ends}, {"completion_time", ends}}); },
         [] { syncRecord("research", "5", {{"ends", false}, {"completion_time", false}}); }},
        {"healing",
         {{"speedup_type", "Healing"}},
         [](double ends) {
             syncRecord("healing", "1", {{"location", 1}, {"count", 6}, {"starts", serverTime()}, {"ends", ends}});
         },
         [] { deleteRecord("healing", "1"); }},
        {"a march",
         {{"army_key", "1.1"}, {"speedup_type", "March"}},
         [](double ends) {
             // The march is found through army_key, which is this record's key, where other kinds
             // pass a speedup_target.
             syncRecord("army", "1.1",
                        {{"type", "attack"}, {"state", "advancing"}, {"city_id", 1}, {"dest_time", ends}});
         },
         [] { deleteRecord("army", "1.1"); }},
        {"a tile's expansion",
         {{"speedup_type", "TileExpansion"}, {"speedup_target", 3}},
         [](double ends) {
             // The whole record is written on each start, since end leaves the tile at level 2
             // with no action; the second round needs it back at level 1 and upgrading.
             syncRecord("EmpireTileExpansion", "3",
                        {{"id", 3},
                         {"tile_expansion_uid", "te_lumber_camp"},
                         {"level", 1},
                         {"_status", 1},
                         {"action", "upgrade"},
                         {"starts", serverTime()},
                         {"ends", ends}});
         },
         [] { syncRecord("EmpireTileExpansion", "3", {{"level", 2}, {"action", false}, {"ends", false}}); }},
        {"a tile's repair",
         {{"speedup_type", "EmpireTileExpansionRepairing"}, {"speedup_target", 3}},
         [](double ends) {
             // A repair is spread over two records: the tile, marked by its repair_state, and the
             // repair with its times. End deletes just the second, so the page must not go on
             // waiting because the tile's own record is still there.
             syncRecord("EmpireTileExpansion", "3",
                        {{"id", 3}, {"tile_expansion_uid", "te_lumber_camp"}, {"level", 1}, {"repair_state", 2}});
             syncRecord("EmpireTileExpansionRepairing", "3",
                        {{"empire_tile_expansion_id", 3}, {"repair_start_ts", serverTime()}, {"repair_end_ts", ends}});
         },
         [] { deleteRecord("EmpireTileExpansionRepairing", "3"); }},
        {"the alliance's research",
         {{"speedup_type", "AllianceResearchV2"}, {"speedup_target", 3001}},
         [](double ends) {
             // The player's alliance has to be number 4 before the research is synced, as the
             // record's key "4.3001" joins that alliance to the research the page is opened for.
             SharedAlliance::GetInstance().g_alliance = Value{{"alliance_id", 4}};
             syncRecord(
                 "AllianceResearch", "4.3001",
                 {{"alliance_id", 4}, {"research_id", 3001}, {"level", 2}, {"starts", serverTime()}, {"ends", ends}});
         },
         [] { syncRecord("AllianceResearch", "4.3001", {{"starts", false}, {"ends", false}}); }},
    };
    for (const Work& work : works) {
        // Each kind runs twice: once with its records ended while time is left, and once with the
        // records untouched while the clock passes the end.
        for (const bool byItsTime : {false, true}) {
            SCOPED_TRACE(testing::Message() << work.name << (byItsTime ? ", by its own time" : ", sped up"));
            work.start(serverTime() + 85);
            Value params = work.params;
            params.set("favor_type", "SpeedUp");
            params.set("filter_data", 85);
            push(kTable, params);
            // Of the 85 seconds at most 83.5 are left after this. The label checked below reads
            // 01:24, which is 84 seconds, so a part of a second is rounded up and not dropped.
            client.advance(1.5);
            // Without this a page that closed at once, or did not open, would pass the check for a
            // closed page further down.
            ASSERT_TRUE(screen.isOpen(kTable));
            EXPECT_EQ(screen.text("need"), "Time left: 01:24");
            // In the timed round 1.5 and 90 seconds add up to 91.5, well past the end at 85, and
            // no record changes. In the other round the records change with more than 80 seconds
            // still to go.
            if (byItsTime)
                client.advance(90);
            else
                work.end();
            client.advance(1.5);
            EXPECT_FALSE(screen.isOpen(kTable));
            // Clears the work for the next round. In the sped-up round this is the second call in
            // a row, so every end function has to bear being repeated.
            work.end();
            client.advance(0.5);
        }
    }
}

/// A page's title longer than the room between the bar's back button and its tools is set smaller, where it ran under
/// the back button; a short title after it is shown at the bar's own size.
TEST_F(ItemScreensTest, ALongTitleFitsBetweenTheBarsButtons) {
    // The width must be above zero because an empty title in a bar that is not laid out would
    // otherwise pass as 0 <= 0.
    const auto fits = [&] {
        const Ref<rml::Element> title = screen.find("top_title");
        return title && title->GetClientWidth() > 0 &&
               title->GetStringWidth(title->GetInnerText()) <= title->GetClientWidth();
    };
    const auto size = [&] { return screen.find("top_title")->GetNumberProperty("font-size"); };
    push(kTable, {{"favor_type", "SpeedUp"}});
    client.advance(0.5);
    // The size of a title that was given no text of its own serves as the measure, so the test
    // does not depend on the number in the style sheet.
    const double barsOwn = size();
    push(kTable, {{"title", "favorpopup_speedup_alliance_research_v2"}, {"favor_type", "SpeedUp"}});
    client.advance(0.5);
    // Pins the wording that is measured. If the text key were not found or the title were
    // shortened, the two checks below would be about another string.
    ASSERT_EQ(screen.text("top_title"), "Speed Up Alliance Research");
    EXPECT_TRUE(fits());
    EXPECT_LT(size(), barsOwn);
    popDocument();
    // The shorter title comes after the shrunken one to show that the smaller size is not carried
    // over to the next page.
    push(kTable, {{"title", "favorpopup_speedup_research"}, {"favor_type", "SpeedUp"}});
    client.advance(0.5);
    ASSERT_EQ(screen.text("top_title"), "Speed Up Research");
    EXPECT_TRUE(fits());
    EXPECT_EQ(size(), barsOwn) << "a title with room keeps the bar's size";
}

TEST_F(ItemScreensTest, OpeningAllCountsTheChestsOwnedNow) {
    // Opening all chests is a benefit of the VIP level. It takes both the level's row and a
    // player's record of that level whose subscription has not run out, here with 100 seconds
    // left.
    defineRow("VipLevel", {{"id", 1}, {"level", 1}, {"benefits", {{"open_all_chests", 1}}}});
    syncRecord("UserVip", "1", {{"vip_level", 1}, {"vip_subscription_expires", serverTime() + 100}});
    own("pi_lucky_chest", 1);
    push(kTable, {{"favor_type", "RandomChest"}});
    // The stock grows while the page is open. The count of 1 it was opened with would be sent if
    // the number were fixed at that time; 5 shows that it is read when the chests are opened.
    own("pi_lucky_chest", 5);
    tap("use_btn_pi_lucky_chest");
    tap("button_all");
    EXPECT_EQ(lastRequest().params["total_count"].integer(), 5);
}

TEST_F(ItemScreensTest, ASplitSendsThePagesOption) {
    // The option chosen on the page before travels through under another name:
    // selected_split_data_id goes in and selected_option_id is sent. The items come from
    // items_override, not from a favor_type.
    push(kTable, {{"store", ItemCellHelper::kSplitConfirmStore},
                  {"selected_split_data_id", 42},
                  {"items_override", Value::list({FavorItem::GetByUID("pi_speedup_60m")})}});
    tap("use_btn_pi_speedup_60m");
    const Value sent = client.server().next("city/split_speedup").params;
    EXPECT_EQ(sent["selected_option_id"].integer(), 42);
    // Pages and element ids use the item's uid, while the request carries its numeric id.
    EXPECT_EQ(sent["selected_item_id"].integer(), idOf("pi_speedup_60m"));
}

TEST_F(ItemScreensTest, UseAllAsksAndSendsTheListedResourceOnce) {
    syncCityBonuses({{"use_all_rss", 1}});
    own("pi_food_1k", 3);
    push(kTable, {{"favor_type", "Food"}});
    // The first tap asks and button_1 agrees, which sends the request. The second tap comes while
    // that request is unanswered and must not ask again.
    tap("use_all_big_btn");
    tap("button_1");
    tap("use_all_big_btn");
    EXPECT_FALSE(screen.isOpen("msg_popup.rml"));
    ScriptedRequest& request = client.server().next("inventory/use_all_resource_items");
    // The page was opened for "Food", but the server is given the currency's name. The types
    // travel as a list in JSON text, hence json() and not params.
    EXPECT_EQ(request.json("types").at(0).text(), "cur_food");

    // With the stock at 0 both the row and the button for using everything go, as nothing is left
    // to use.
    request.answer(Value::map(), stock("pi_food_1k", 0));
    settle();
    EXPECT_FALSE(shows("use_btn_pi_food_1k"));
    EXPECT_FALSE(shows("donate_use_all"));
}

TEST_F(ItemScreensTest, AMarketPurchaseStatesItsPriceAndIsOfferedAgainAtAChangedOne) {
    const int id = idOf("pi_settlers_chest");
    const Value prices{{"cur_favor", 200}};
    setFeature("BlackMarketItemTimerFeature");
    openMarket();
    // The key names event 7 and the item, so it has to agree with the event synced by openMarket()
    // for the stock to show in that market.
    syncRecord("CityMarketInventory", "1.7." + std::to_string(id),
               {{"currency_prices", prices}, {"current_prices", prices}, {"remaining_count", 3}});
    push("item_store2.rml");
    tap("market_btn");
    tap("buy_" + std::to_string(id));
    tap("ok");

    ScriptedRequest& first = client.server().next("citymarket/purchase_city_market_bundle");
    EXPECT_EQ(first.json("expected_prices")["cur_favor"].number(), 200);
    // A refusal that brings the new price. The purchase is not repeated by itself: the player is
    // asked again, and the second tap on ok accepts 220.
    first.answer({{"result", "price_changed"}, {"prices", {{"cur_favor", 220}}}});
    settle();
    tap("ok");
    ScriptedRequest& second = client.server().next("citymarket/purchase_city_market_bundle");
    // The second request must state the price just shown. Sending 200 again would be refused again
    // in the same way.
    EXPECT_EQ(second.json("expected_prices")["cur_favor"].number(), 220);
    EXPECT_EQ(second.params["market_event_id"].integer(), 7);
}

// The small icons of a bundle's contents lie beside names that give the amounts, and digits on them hid the picture.
TEST_F(ItemScreensTest, TheIconsOfABundlesContentsShowNoNumbers) {
    const Value prices{{"cur_favor", 200}};
    openMarket();
    syncRecord("CityMarketInventory", "1.7." + std::to_string(idOf("pi_settlers_chest")),
               {{"currency_prices", prices}, {"current_prices", prices}, {"remaining_count", 3}});
    push("item_store2.rml");
    tap("market_btn");
    // Makes sure the bundle's small icons are on the page; without them the loop below would prove
    // nothing.
    ASSERT_FALSE(screen.visibleWithClass("tiny_icon").empty());
    // Climbs from the element through its parents, so a number nested deep inside an icon is found
    // as well. The reference is taken by value because the loop moves it upwards.
    const auto inTinyIcon = [](Ref<rml::Element> element) {
        for (; element; element = element->GetParentNode())
            if (element->IsClassSet("tiny_icon"))
                return true;
        return false;
    };
    for (const Ref<rml::Element>& number : screen.visibleWithClass("num_frame"))
        EXPECT_FALSE(inTinyIcon(number));
}

TEST_F(ItemScreensTest, TheBlackMarketSellsAtThePriceOfItsStock) {
    const std::string id = std::to_string(idOf("pi_food_1k"));
    // Names the market in every event below. Its two numbers are also the key "1.3" of the
    // market's record.
    const Value market{{"province_id", 1}, {"id", 3}};
    syncRecord("gameevents", "4",
               {{"event_id", 4}, {"event_type", 9}, {"province_teams", {{"1", 0}}}, {"end_time", serverTime() + 7200}});
    syncRecord("EmpireMarketData", "1.3", {{"entry_state", 3}});
    MarketController& controller = MarketController::getInstance();
    // Price and stock arrive apart: the catalog gives 30 favor, the inventory gives the one piece
    // left, and the item's id joins them.
    controller.processRTE(MarketController::EVENT_MARKET_CATALOG_UPDATE,
                          {{"market", market}, {"catalog", {{id, {{"price", 30}, {"currency_type", "cur_favor"}}}}}});
    controller.processRTE(
        MarketController::EVENT_MARKET_INVENTORY_UPDATE,
        {{"market", market}, {"inventory", {{id, {{"market_item_id", id}, {"remaining_count", 1}}}}}});
    // The page's data is prepared here, after the catalog and the stock are in. Opening the page
    // also reports the visit, with the id of the synced event, 4.
    push(ItemScreens::kMarketPage, {{"custom_market_data", MarketController::PrepareMarketStoreData()}});
    EXPECT_EQ(client.server().next("market/on_market_enter").params["event_id"].integer(), 4);
    tap("button_pi_food_1k");
    tap("ok");
    EXPECT_EQ(client.server().next("market/purchase_item").params["expected_price"].integer(), 30);
    // The purchase has not been answered and the button stays usable, unlike in the shop. It is
    // the stock update to 0 that disables it.
    EXPECT_FALSE(screen.hasClass("button_pi_food_1k", "disabled_btn"));

    controller.processRTE(MarketController::EVENT_MARKET_INVENTORY_ITEM_UPDATE,
                          {{"market", market}, {"inventory_item", {{"market_item_id", id}, {"remaining_count", 0}}}});
    settle();
    EXPECT_TRUE(screen.hasClass("button_pi_food_1k", "disabled_btn"));

    // The whole stock again, restocked: the open page shows the new offers, and later item updates reach them.
    controller.processRTE(
        MarketController::EVENT_MARKET_INVENTORY_UPDATE,
        {{"market", market}, {"inventory", {{id, {{"market_item_id", id}, {"remaining_count", 5}}}}}});
    settle();
    EXPECT_FALSE(screen.hasClass("button_pi_food_1k", "disabled_btn")) << "restocked";
    controller.processRTE(MarketController::EVENT_MARKET_INVENTORY_ITEM_UPDATE,
                          {{"market", market}, {"inventory_item", {{"market_item_id", id}, {"remaining_count", 0}}}});
    settle();
    EXPECT_TRUE(screen.hasClass("button_pi_food_1k", "disabled_btn")) << "sold out again";
}

TEST_F(ItemScreensTest, TheShopShowsThePriceThatItCharges) {
    // An item sold in two stores at two prices, 70 favor and 900 loyalty. The sheet makes both
    // known, so a page that picked the wrong cost would show 900.
    defineSheet("FavorItem", R"([{"id": 1, "uid": "pi_both", "name": "Both", "type": "Food", "category": "Resources",
        "store": "favor,alliance", "purchasable": true, "favor_cost": 70, "loyalty_cost": 900}])");
    setFeature("GoldStoreMultiBuyFeature");
    push("item_store2.rml");
    // Just the end of the text is compared, so wording or an icon's text in front of the price
    // does not matter.
    EXPECT_TRUE(screen.text("button_pi_both").ends_with("70")) << screen.text("button_pi_both");
    EXPECT_TRUE(shows("multi_buy_pi_both"));
    EXPECT_FALSE(screen.hasClass("multi_buy_pi_both", "disabled_btn"));
}

TEST_F(ItemScreensTest, TheResourcePageUsesTheAmountOnItsSlider) {
    setFeature("SliderFeature");
    // Five billion is more than 32 bits can hold, so a count that passed through such an integer
    // on its way from stock to slider to request would come out wrong.
    own("pi_food_1k", 5e9);
    push("resource_selection_page.rml", {{"title", "favorpopup_purchase_resources"}, {"favor_type", "Food"}});
    // Far enough to bring the slider to its end: the request below carries the whole stock.
    screen.drag("slider", {400, 0});
    tap("use_btn_pi_food_1k");
    tap("button_1");
    EXPECT_EQ(client.server().next("inventory/use_resource_item_validate_bonus").params["item_count"].number(), 5e9);
}

TEST_F(ItemScreensTest, TheSingleItemPopupBuysAndUsesOrConfirms) {
    PageView::LoadModal("single_item_popup", {{"item_id", "pi_food_1k"}});
    settle();
    // With nothing but an item given, accept sends a request of its own. The popup took a uid, and
    // the request has the numeric id.
    tap("accept");
    EXPECT_EQ(lastRequest().params["item_id"].integer(), idOf("pi_food_1k"));

    bool confirmed = false;
    // The function holds a reference to the local flag, so it must not run after this test has
    // ended. The popup is opened by numeric id this time, which works as well as the uid.
    const Value confirm = Value::function([&] { confirmed = true; });
    PageView::LoadModal("single_item_popup", {{"item_id", idOf("pi_food_1k")}, {"confirm_callback", confirm}})
        ->call("specialSetButtons", "Unlock", false);
    settle();
    EXPECT_EQ(screen.text("accept"), "Unlock");
    // With a confirm_callback the tap runs that function, and the button keeps the label set by
    // specialSetButtons.
    tap("accept");
    EXPECT_TRUE(confirmed);
}

TEST_F(ItemScreensTest, TheSingleItemPopupsOwnGoldButtonTakesTheAcceptButtonsPlace) {
    // What goes in, the count owned and whether gold replaces just the buying, and which of the
    // two buttons is then to be seen.
    struct Case {
        double owned;
        bool onlyForBuying;
        bool gold;
        bool accept;
    };
    // Exactly one button shows in each case. Gold takes the place of accept, except where it is
    // meant for buying and the item is owned: with 2 owned accept stays to use one, with 0 owned
    // there is something to buy and gold returns.
    for (const Case& c : {Case{2, false, true, false}, Case{0, false, true, false}, Case{2, true, false, true},
                          Case{0, true, true, false}}) {
        own("pi_food_1k", c.owned);
        const Ref<ViewModel> popup =
            PageView::LoadModal("single_item_popup", {{"item_id", "pi_food_1k"},
                                                      {"use_custom_gold_btn", true},
                                                      {"only_replace_buy_btn", c.onlyForBuying},
                                                      {"gold_btn_label", "Unlock"}});
        settle();
        const std::string what = "owned " + std::to_string(c.owned) + (c.onlyForBuying ? ", only for buying" : "");
        EXPECT_EQ(shows("gold_btn"), c.gold) << what;
        EXPECT_EQ(shows("accept"), c.accept) << what;
        // The popup is closed before the next round, or its buttons would still be found by the
        // same ids.
        popup->close();
        settle();
    }
}

TEST_F(ItemScreensTest, AFreeSpeedupCellWaitsOutAnErrorAndHelpNeedsAnAlliance) {
    const Ref<UIDocument> page = push(kTable, {{"favor_type", "SpeedUp"}, {"speedup_target", 1}});
    syncBuilding(1, "building_u_stronghold", 1);
    const auto cell = make<ItemCellRecord>();
    // The cell is given its building once and keeps it. The upgrade synced further down reaches it
    // through that same object, as the later calls with this cell do send requests.
    cell->city_building = City::current()->getBuildingAtSlot(1);
    // The building has no work under way, so there is nothing to speed up: no request goes out,
    // and the cell must not be left waiting for one.
    ItemCellHelper::OnFreeSpeedup(*cell, *page);
    EXPECT_FALSE(cell->requesting());
    EXPECT_EQ(client.server().count("speedup_inventory/use_free_building_speedup"), 0);

    syncBuilding(1, "building_u_stronghold", 1,
                 {{"action", "upgrade"}, {"starts", serverTime()}, {"ends", serverTime() + 100}});
    // The errors fall at 0 and 0.15 seconds, and the loop ends at 0.30. The cell is then still
    // waiting, 0.15 after the second error, and is free at 0.40, 0.25 after it. If the first
    // error's pause still counted, it would have released the cell too early.
    for (int attempt = 0; attempt < 2; ++attempt) {
        ItemCellHelper::OnFreeSpeedup(*cell, *page);
        EXPECT_TRUE(cell->requesting());
        client.server().next("speedup_inventory/use_free_building_speedup").fail("busy");
        client.advance(0.15);
    }
    // The second error's pause has replaced the first's, which would have ended by now.
    EXPECT_TRUE(cell->requesting());
    client.advance(0.1);
    EXPECT_FALSE(cell->requesting());

    cell->help_type = g_kResearchHelp;
    // Asking for help opens the popup in place of sending a request that needs an alliance.
    ItemCellHelper::OnHelp(*cell, *page);
    settle();
    EXPECT_TRUE(screen.isOpen("alliance_timerhelp_popup.rml"));
    EXPECT_EQ(client.server().count("alliance/help_request"), 0);
}

TEST_F(ItemScreensTest, TheLastOwnedRowLeavesAnEmptyListInPlace) {
    own("pi_food_1k", 1);
    push("item_store2.rml", {{"starting_tab", "my_items"}});
    tap("resources_tab");
    // Keeps hold of the list object itself, so that it can be compared with the store's list after
    // the last item has gone.
    const Ref<Watcher> rows = ItemStoreData::GetData().state().get("items"_k).as<Watcher>();
    ASSERT_TRUE(rows);
    // Two entries: the header and the one item owned.
    ASSERT_EQ(rows->size(), 2u);
    own("pi_food_1k", 0);
    settle();
    // The list must be changed in place, not replaced: it is the same object, still of size 2,
    // with the empty note where the item's row was.
    EXPECT_EQ(ItemStoreData::GetData().state().get("items"_k).as<Watcher>(), rows);
    ASSERT_EQ(rows->size(), 2u);
    EXPECT_EQ(rows->at(0)["template_id"_k].integer(), ItemStoreLists::kHeaderTemplate);
    EXPECT_EQ(rows->at(1)["template_id"_k].integer(), ItemStoreLists::kEmptyTemplate);

    // The way back is checked too: stock that returns must bring the row back to the page that is
    // still open.
    own("pi_food_1k", 2);
    settle();
    EXPECT_TRUE(shows("use_btn_pi_food_1k"));
}

TEST_F(ItemScreensTest, AnOpenerOpensAsManyChestsAsItCanAndNoMore) {
    // Two openers on either side of the 120 chests owned. The smaller opens its full 50, the
    // larger could open 500 and is held to the 120 there are.
    for (const auto& [id, value] : {std::pair(9001, 50), {9002, 500}}) {
        defineRow("FavorItem", {{"id", id},
                                {"uid", "pi_opener_" + std::to_string(value)},
                                {"name", "Opener"},
                                {"type", FavorItem::kTypeChestOpener},
                                {"display_type", FavorItem::kTypeChestOpener},
                                {"category", FavorItem::kCategoryTreasures},
                                {"value", value}});
        syncRecord("EmpireInventory", std::to_string(id), {{"item_count", 1}});
    }
    setFeature("OpenMultipleChestFeature");
    own("pi_lucky_chest", 120);
    push("item_store2.rml", {{"starting_tab", "my_items"}});
    tap("treasures_tab_btn");
    for (const auto& [opener, opened] : {std::pair("pi_opener_50", 50), {"pi_opener_500", 120}}) {
        tap("use_btn_pi_lucky_chest");
        ASSERT_TRUE(shows("use_item"));
        tap("use_item");
        tap(std::string("use_btn_") + opener);
        const Value sent = lastRequest().params;
        EXPECT_EQ(sent["opener_id"].integer(), idOf(opener)) << opener;
        EXPECT_EQ(sent["total_count"].number(), opened) << opener;
        // Answered without any stock, so the count stays at 120 and not 70 for the second opener.
        lastRequest().answer();
        settle();
    }
}

TEST_F(ItemScreensTest, ALockedSpenderChestShowsWhatIsBoughtTowardsItInPlaceOfUse) {
    push("item_store2.rml", {{"starting_tab", "my_items"}});
    tap("treasures_tab_btn");
    // The chest as the server describes it, with the gold bought so far left open; it has a
    // schedule and an end time of its own instead of being an item in the inventory.
    const auto chest = [&](int id, double purchased) {
        return Value{{"schedule_id", 7},
                     {"chest_id", id},
                     {"title", "spender_chest_2_name"},
                     {"image", "spender_chest_locked.svg"},
                     {"description", "spender_inventory_chest_description"},
                     {"end_ts", serverTime() + 3600},
                     {"gold_purchased", purchased},
                     {"gold_required", 1200}};
    };
    // The answer comes when the tab is already open, so the chest has to be added to a list that
    // is on screen.
    client.server()
        .next("inventory_spender_chest/get_active_inventory_spender_chests")
        .answer(Value::list({chest(2, 300)}));
    settle();
    screen.shoot("item_locked_chest");
    // The two lines are read as one text with nothing between them: "Locked", then 300 of 1,200
    // with its thousands separated.
    EXPECT_EQ(screen.text("action"), "Locked300 / 1,200") << "the two lines of the note";
    EXPECT_FALSE(screen.find("action")->GetFirstChild()->IsClassSet("button"));
    // Laid out as an item's row: a framed picture, its description and the one held.
    EXPECT_EQ(screen.text("name"), "Silver Chest");
    EXPECT_EQ(screen.text("detail"), "Unlocks once enough gold is bought before its time runs out.");
    EXPECT_EQ(screen.text("owned"), "Owned: 1");
    ASSERT_TRUE(screen.find("picture"));
    EXPECT_FALSE(screen.find("picture")->GetElementsByClassName("frame").empty()) << "the picture has no frame";
    // A tap on the note must do nothing: 300 is short of 1,200, so no request to redeem may go
    // out.
    tap("action");
    EXPECT_EQ(client.server().count("inventory_spender_chest/redeem_chest"), 0);
}

TEST_F(ItemScreensTest, SlidingSeveralSpeedupsAsksFirstAndOtherItemsGoAtOnce) {
    defineRow("FavorItem", {{"id", 9001},
                            {"uid", "pi_research_1m"},
                            {"name", "Research"},
                            {"type", "EmpireResearchSpeedup"},
                            {"display_type", "EmpireResearchSpeedup"},
                            {"value", 60}});
    own("pi_research_1m", 5);
    own("pi_food_1k", 5);
    const Ref<UIDocument> page = push(kTable, {{"favor_type", "SpeedUp"}});
    // Builds a cell by hand with a slider up to 5, sets the amount and uses it, so that the rule
    // for asking is tested without dragging a slider. A new cell each time keeps an earlier
    // request from holding up the next.
    const auto slide = [&](std::string_view uid, double amount) {
        const auto cell = make<ItemCellRecord>(FavorItem::GetByUID(uid));
        cell->slider_max = 5;
        cell->select(amount);
        ItemCellHelper::UseXFromSliderValue(*cell, *page);
        settle();
    };
    // Zero asks nothing and, as the count of 0 further down confirms, sends nothing either.
    slide("pi_research_1m", 0);
    EXPECT_FALSE(screen.isOpen("msg_popup.rml"));
    slide("pi_research_1m", 5);
    EXPECT_TRUE(screen.isOpen("msg_popup.rml"));
    // Turns the question down; the speed-ups must then stay unused.
    tap("button_0");
    EXPECT_EQ(client.server().count("speedup_inventory/use_speedup_item"), 0);
    // A single speed-up goes without a question, so the count rises to 1.
    slide("pi_research_1m", 1);
    EXPECT_FALSE(screen.isOpen("msg_popup.rml"));
    EXPECT_EQ(client.server().count("speedup_inventory/use_speedup_item"), 1);

    slide("pi_food_1k", 5);
    EXPECT_FALSE(screen.isOpen("msg_popup.rml"));
    EXPECT_EQ(client.server().count("inventory/use_resource_item_validate_bonus"), 1);
    // Six is one more than the slider's end and the stock. A message opens, and the count stays at
    // the one request sent for the five.
    slide("pi_food_1k", 6);
    EXPECT_TRUE(screen.isOpen("msg_popup.rml"));
    EXPECT_EQ(client.server().count("inventory/use_resource_item_validate_bonus"), 1);
}

TEST_F(ItemScreensTest, AnOwnedItemOffersAUseOnlyWhereTheGameHasOneForIt) {
    own("pi_advanced_teleport", 1);
    own("pi_alliance_territory_teleport", 1);
    push("item_store2.rml", {{"starting_tab", "my_items"}});
    tap("combat_tab");
    // A teleport is placed from the world map, where its menu uses it; the territory teleport leads there.
    EXPECT_TRUE(screen.find("use_btn_pi_advanced_teleport"));
    EXPECT_FALSE(shows("use_btn_pi_advanced_teleport"));
    EXPECT_TRUE(shows("use_btn_pi_alliance_territory_teleport"));
}

TEST_F(ItemScreensTest, AFeatureChangeReturnsTheStoreToItsFirstTabAndSearchFollowsTheBonus) {
    ItemStoreData& store = ItemStoreData::GetData();
    // Asks the store anew each time, because the number of sub-tabs follows the bonus and must not
    // be remembered from an earlier call.
    const auto subTabCount = [&](int main) { return store.get_subtabs(main).size(); };
    EXPECT_EQ(subTabCount(1), 2u);
    EXPECT_EQ(subTabCount(2), 5u);
    syncRecord("empirebonus", "1", {{"item_store_search_bonus", 1}});
    EXPECT_EQ(subTabCount(1), 3u);
    EXPECT_EQ(subTabCount(3), 6u);
    // The search tab is added at the end, so the positions of the other sub-tabs stay the same
    // with and without it.
    EXPECT_TRUE(store.get_subtabs(3).back().find_mode);

    // Leaves the first tab on both levels, so that the return to 1 after the gate changes can be
    // seen and is not just the starting state.
    store.get_sub_state(1).select(2);
    store.maintab_state().select(3);
    store.get_sub_state(3).select(2);
    setFeature("ItemDenomFeature");
    EXPECT_EQ(store.maintab_state().selected(), 1);
    EXPECT_EQ(store.get_sub_state(1).selected(), 1);

    // The same gates sent again are no change: the player stays where they were.
    store.maintab_state().select(3);
    store.get_sub_state(3).select(4);
    // A copy of the present values, so the record arrives as a new table with equal contents. The
    // store has to compare the values and not take every arriving record for a change.
    const Value gates = GameFeatureCohort::Get(GameFeatureCohort::kGlobalCohortUid)->values().table()->copy();
    syncRecord("GameFeatureCohort", GameFeatureCohort::kGlobalCohortUid, gates);
    EXPECT_EQ(store.maintab_state().selected(), 3);
    EXPECT_EQ(store.get_sub_state(3).selected(), 4);
    setFeature("ItemDenomFeature", false);
    EXPECT_EQ(store.maintab_state().selected(), 1) << "a gate that goes off is a change";

    // Taking the bonus back removes the search tab again: main tab 1 goes from three sub-tabs to
    // two, and main tab 3 from six to five.
    syncRecord("empirebonus", "1", {{"item_store_search_bonus", 0}});
    EXPECT_EQ(subTabCount(1), 2u);
    EXPECT_EQ(subTabCount(3), 5u);
}

} // namespace
} // namespace veldrane
