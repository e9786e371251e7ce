#include "support/StoreJourney.h"

// The store: the daily pack, the cards, the more menu's shop, the oracle's offer and the gold button's badge.

namespace veldrane {
namespace {

/// The week's daily-login pack bought from its card on the daily tab. The tab shows one card of the pack, the newest:
/// once bought, that is the day's free reward, which counts the pack's days and the time to the next reward and offers
/// to extend the pack; once the day's reward is taken, the pack's own card again, whose claim waits for the next day.
TEST(StoreJourney, TheDailyPackBoughtFromItsCardCountsItsDaysAndItsDaysRewardIsClaimedThere) {
    Journey journey;
    TestClient& client = journey.client;
    ASSERT_TRUE(journey.reachGame());
    ASSERT_TRUE(client.runUntil([] { return bool(EmpireInAppSale::Get(kDailyPack)); }, kPatience));
    ASSERT_TRUE(client.runUntil([] { return !PurchasingController::GetInstance().getPriceFromStoreId(1002).empty(); },
                                kPatience));
    journey.screen.tap("favor_bar");
    ASSERT_TRUE(client.runUntil([&] { return bool(journey.screen.find("sale_9001")); }, kPatience));
    openTab(journey, "storefronttab_dailyloginstore");
    const auto inCard = [&](std::int64_t fpId, std::string_view id) -> Ref<rml::Element> {
        const Ref<rml::Element> cell = journey.screen.find("sale_" + std::to_string(fpId));
        return cell ? cell->GetElementById(id) : nullptr;
    };
    const auto buttonOf = [&](std::int64_t fpId, std::string_view holder) -> Ref<rml::Element> {
        const Ref<rml::Element> box = inCard(fpId, holder);
        return box ? box->GetElementById("buy_button") : nullptr;
    };
    const auto textIn = [&](std::int64_t fpId, std::string_view id) {
        const Ref<rml::Element> element = inCard(fpId, id);
        return element ? element->GetInnerText() : std::string("(absent)");
    };
    const auto confirmPurchase = [&] {
        ASSERT_TRUE(client.runUntil([] { return bool(gfx::Alert::Top()); }, kPatience));
        gfx::Alert::Top()->dismiss(gfx::AlertResult::Confirm);
    };
    ASSERT_TRUE(client.runUntil([&] { return bool(buttonOf(kDailyPack, "buy_or_claim_btn")); }, kPatience))
        << storeState(journey);
    EXPECT_TRUE(inCard(kDailyPack, "extend_btn")->IsClassSet("hide")) << "an unbought pack cannot be extended";
    buttonOf(kDailyPack, "buy_or_claim_btn")->Click();
    confirmPurchase();

    // The day's reward: activated, the whole week ahead, the time to the next reward, and a green claim.
    const std::int64_t firstDay = kDailyPack * 100 + 1;
    ASSERT_TRUE(client.runUntil([&] { return textIn(firstDay, "day_counter") == "7 of 7 days left"; }, kPatience))
        << storeState(journey) << " " << textIn(firstDay, "day_counter");
    EXPECT_FALSE(journey.screen.find("sale_" + std::to_string(kDailyPack))) << "one card for the pack";
    EXPECT_FALSE(inCard(firstDay, "day_counter_container")->IsClassSet("hide"));
    EXPECT_EQ(textIn(firstDay, "reward_status_text"), localize("daily_login_sale_activated"));
    EXPECT_TRUE(inCard(firstDay, "reward_status_text")->IsClassSet("daily_login_green"));
    EXPECT_EQ(textIn(firstDay, "reward_timing_text"), localize("daily_login_refresh_in"));
    EXPECT_TRUE(textIn(firstDay, "countdown_time") == "1d 00:00:00" ||
                textIn(firstDay, "countdown_time").starts_with("23:59:"))
        << "a day to the next reward: " << textIn(firstDay, "countdown_time");
    EXPECT_TRUE(inCard(firstDay, "optin_reward_container")->IsClassSet("hide"));
    EXPECT_TRUE(buttonOf(firstDay, "buy_or_claim_btn")->IsClassSet("green_btn_bg"));
    EXPECT_FALSE(buttonOf(firstDay, "buy_or_claim_btn")->IsClassSet("disabled"))
        << "the card of the pack's sale, whose claim was greyed out, now holds the day's reward";
    EXPECT_EQ(buttonOf(firstDay, "buy_or_claim_btn")->GetInnerText(), localize("btn_claim_reward"));
    EXPECT_FALSE(inCard(firstDay, "extend_btn")->IsClassSet("hide"));
    // The card that the pack's sale held before shows only what the day gives, and no price badge.
    EXPECT_TRUE(inCard(firstDay, "price_off_container")->IsClassSet("hide"));
    EXPECT_FALSE(inCard(firstDay, "reward_item1")->IsClassSet("hide"));
    EXPECT_EQ(inCard(firstDay, "reward_item1")->GetElementById("item_name")->GetInnerText(),
              localize("pi_food_50k_name"));
    EXPECT_TRUE(inCard(firstDay, "reward_item2")->IsClassSet("hide"));
    EXPECT_TRUE(inCard(firstDay, "reward_item3")->IsClassSet("hide"));
    client.frames(5);
    shoot("store_daily_pack_day");

    // Extend, from the day's card, buys the pack once more: another week, which the day's card counts at once.
    const double ends = EmpireInAppSale::Get(kDailyPack)->all_claim_ends();
    buttonOf(firstDay, "extend_btn")->Click();
    confirmPurchase();
    ASSERT_TRUE(client.runUntil([&] { return EmpireInAppSale::Get(kDailyPack)->all_claim_ends() == ends + 7 * 86400; },
                                kPatience));
    EXPECT_TRUE(client.runUntil([&] { return textIn(firstDay, "day_counter") == "14 of 14 days left"; }, kPatience))
        << textIn(firstDay, "day_counter");

    // The claim takes the day's reward; the pack's own card comes back, counting the day as taken, its claim greyed
    // out until the next day and its own Extend button in place.
    const double food = EmpireInventory::CountItem("pi_food_50k");
    buttonOf(firstDay, "buy_or_claim_btn")->Click();
    ASSERT_TRUE(client.runUntil([&] { return EmpireInventory::CountItem("pi_food_50k") == food + 1; }, kPatience))
        << "the first day's reward is a food pack";
    ASSERT_TRUE(client.runUntil([&] { return textIn(kDailyPack, "day_counter") == "13 of 14 days left"; }, kPatience))
        << storeState(journey) << " " << textIn(kDailyPack, "day_counter");
    EXPECT_TRUE(buttonOf(kDailyPack, "buy_or_claim_btn")->IsClassSet("disabled"));
    EXPECT_FALSE(inCard(kDailyPack, "extend_btn")->IsClassSet("hide"));
    ASSERT_TRUE(buttonOf(kDailyPack, "extend_btn"));
    client.frames(5);
    shoot("store_daily_pack_claimed");
    buttonOf(kDailyPack, "extend_btn")->Click();
    confirmPurchase();
    ASSERT_TRUE(client.runUntil([&] { return EmpireInAppSale::Get(kDailyPack)->all_claim_ends() == ends + 14 * 86400; },
                                kPatience));

    // The next day: the card's countdown ends, the second day's reward waits on the card, a day fewer to come, and
    // two seconds after the turn the card has the store reload its lists and the kingdom refresh the login streak
    // that the pack names.
    const std::int64_t secondDay = kDailyPack * 100 + 2;
    const double toTurn = EmpireInAppSale::Get(kDailyPack)->all_claim_starts() + 86400 - serverTime() - 3;
    journey.sandbox.advanceClock(toTurn);
    client.skip(toTurn);
    const auto streakRefreshes = [&] {
        const std::vector<std::string> sent = journey.sandbox.requests();
        return std::count(sent.begin(), sent.end(), "login_streak/refresh_sale");
    };
    ASSERT_EQ(streakRefreshes(), 0);
    ASSERT_TRUE(client.runUntil([&] { return bool(inCard(secondDay, "card")); }, kPatience)) << storeState(journey);
    EXPECT_TRUE(client.runUntil([&] { return streakRefreshes() > 0; }, kPatience))
        << "the turn's refresh comes, though the day's sale left the list before it";
    EXPECT_TRUE(client.runUntil([&] { return textIn(secondDay, "day_counter") == "20 of 21 days left"; }, kPatience))
        << textIn(secondDay, "day_counter");
    EXPECT_EQ(inCard(secondDay, "reward_item1")->GetElementById("item_name")->GetInnerText(),
              localize("pi_speedup_5m_name"))
        << "the second day gives the pack's second reward";
    client.frames(5);
    shoot("store_daily_pack_next_day");
}

/// A note about the store's offers, tapped while the game was in the background, opens the store. (The toast that names
/// where it led goes with the queue that the resume's sync clears.)
TEST(StoreJourney, ANoteAboutTheOffersOpensTheStore) {
    Journey journey;
    TestClient& client = journey.client;
    ASSERT_TRUE(journey.reachGame());
    ASSERT_TRUE(client.runUntil(Net::isConnected, kPatience));
    ASSERT_TRUE(client.runUntil([] { return bool(EmpireInAppSale::Get(kGiveaway)); }, kPatience));
    ASSERT_NE(SceneManager::GetInstance().getActiveSceneName(), GoldStoreScene::kName);
    ZRNotificationCenter& center = ZRNotificationCenter::GetInstance();
    center.post(platform::notifications::kApplicationBackground);
    center.post(platform::notifications::kApplicationForeground);
    platform::PushService::GetInstance().deliverNotification({{"qd",
                                                               {{"uid", "pushnote_store_offer"},
                                                                {"delivered", 1700000001},
                                                                {"data", R"({"uid":"SalesGotoDestination"})"}}}});
    center.post(platform::notifications::kApplicationActive);
    ASSERT_TRUE(client.runUntil([&] { return journey.screen.isOpen("gold_store_page.rml"); }, kPatience));
    EXPECT_EQ(SceneManager::GetInstance().getActiveSceneName(), GoldStoreScene::kName);
    ASSERT_TRUE(client.runUntil([&] { return bool(journey.screen.find("sale_9001")); }, kPatience))
        << storeState(journey);
    client.frames(3);
    shoot("store_opened_by_note");
}

/// A small card shows its first thing and its price; a tap anywhere on it, its price too, opens the list of all it
/// holds, where the sale is bought.
TEST(StoreJourney, ASmallCardOpensWhatItHoldsAndIsBoughtFromThere) {
    Journey journey;
    TestClient& client = journey.client;
    ASSERT_TRUE(journey.reachGame());
    ASSERT_TRUE(client.runUntil([] { return bool(EmpireInAppSale::Get(kSmallCard)); }, kPatience));
    ASSERT_TRUE(client.runUntil([&] { return journey.screen.isVisible("favor_bar"); }, kPatience));
    journey.screen.tap("favor_bar");
    ASSERT_TRUE(client.runUntil([&] { return journey.screen.isOpen("gold_store_page.rml"); }, kPatience));
    ASSERT_TRUE(client.runUntil([&] { return bool(seekSale(journey, kSmallCard, "small_card_face")); }, kPatience))
        << storeState(journey);
    // The card stands last in its tab: the list is scrolled until all of it is in view, as a player's thumb would.
    const auto cardOutOfView = [&] {
        const Ref<rml::Element> card = journey.screen.find("sale_" + std::to_string(kSmallCard));
        const Ref<rml::Element> list = journey.screen.find("sales_table");
        return card->GetAbsoluteTop() + card->GetOffsetHeight() > list->GetAbsoluteTop() + list->GetClientHeight();
    };
    for (int drag = 0; drag < 30 && cardOutOfView(); ++drag) {
        journey.screen.drag("sales_table", {0, -300.0f});
        client.advance(0.5);
    }
    ASSERT_FALSE(cardOutOfView()) << "the card out of reach";
    journey.screen.shoot("store_small_card_scrolled");
    // The card shows its first thing's picture, with how many, in place of the placeholder.
    const Ref<rml::Element> art = inSale(journey, kSmallCard, "center_art_shared");
    EXPECT_EQ(art->GetAttribute("src"), ItemDenomUtils::GetImageUrlByUid("pi_speedup_60m").value_or("?"));
    EXPECT_TRUE(art->GetPreviousSibling()->IsClassSet("hide"));
    EXPECT_EQ(inSale(journey, kSmallCard, "art_volume_text")->GetInnerText(), "5");
    EXPECT_EQ(inSale(journey, kSmallCard, "see_all_area")->GetProperty("display"), "none");
    client.frames(3);
    shoot("store_small_card");

    journey.screen.tap(inSale(journey, kSmallCard, "buy_button"));
    ASSERT_TRUE(client.runUntil([&] { return journey.screen.isOpen("promo_see_all_popup.rml"); }, kPatience));
    EXPECT_FALSE(gfx::Alert::Top()) << "the card's price buys nothing by itself";
    ASSERT_TRUE(client.runUntil([&] { return journey.screen.childTexts("contents").size() == 2; }, kPatience));
    EXPECT_EQ(journey.screen.text("title"), "Hour pack");
    client.frames(3);
    shoot("store_small_card_contents");
    journey.screen.tap("buy_button");
    ASSERT_TRUE(client.runUntil([] { return bool(gfx::Alert::Top()); }, kPatience)) << "the test store's question";
    const double hours = EmpireInventory::CountItem("pi_speedup_60m");
    gfx::Alert::Top()->dismiss(gfx::AlertResult::Confirm);
    ASSERT_TRUE(client.runUntil([] { return remaining(kSmallCard) == 1; }, kPatience));
    EXPECT_TRUE(client.runUntil([&] { return EmpireInventory::CountItem("pi_speedup_60m") == hours + 5; }, kPatience));
}

/// A card among the deals shows the week's first two rewards large and the others below them; its Preview button
/// opens the days of the login streak that the card names, each with what it gives, and the popup closes again.
TEST(StoreJourney, AWeeksCardPreviewsTheDaysOfItsLoginStreak) {
    Journey journey;
    TestClient& client = journey.client;
    ASSERT_TRUE(journey.reachGame());
    ASSERT_TRUE(client.runUntil([] { return bool(EmpireInAppSale::Get(kWeekPreview)); }, kPatience));
    ASSERT_TRUE(client.runUntil([&] { return journey.screen.isVisible("favor_bar"); }, kPatience));
    journey.screen.tap("favor_bar");
    ASSERT_TRUE(client.runUntil([&] { return journey.screen.isOpen("gold_store_page.rml"); }, kPatience));
    openTab(journey, "storefronttab_deals");
    ASSERT_TRUE(
        client.runUntil([&] { return bool(seekSale(journey, kWeekPreview, "daily_login_preview_button")); }, kPatience))
        << storeState(journey);
    const auto namesIn = [&](std::string_view listId) {
        std::vector<std::string> names;
        for (const Ref<rml::Element>& name : inSale(journey, kWeekPreview, listId)->GetElementsByTagName("h4"))
            if (name->GetId() == "preview_highlight_name")
                names.push_back(name->GetInnerText());
        return names;
    };
    EXPECT_EQ(namesIn("daily_highlighted_items"),
              (std::vector<std::string>{localize("pi_speedup_60m_name"), localize("pi_food_50k_name")}));
    EXPECT_EQ(namesIn("daily_bottom_items"),
              (std::vector<std::string>{localize("pi_speedup_5m_name"), localize("pi_speedup_15m_name")}));

    const Ref<rml::Element> preview = inSale(journey, kWeekPreview, "daily_login_preview_button");
    EXPECT_FALSE(preview->IsClassSet("hide")) << "the streak that the card names is in the sample";
    journey.screen.find("sale_" + std::to_string(kWeekPreview))->ScrollIntoView();
    client.frames(3);
    shoot("store_week_preview_card");
    journey.screen.tap(preview);
    ASSERT_TRUE(client.runUntil([&] { return journey.screen.isOpen("v_daily_login_sales_preview.rml"); }, kPatience));
    EXPECT_FALSE(gfx::Alert::Top()) << "a preview buys nothing";
    EXPECT_EQ(journey.screen.text("preview_title"), localize("login_streak_title"));
    ASSERT_TRUE(client.runUntil([&] { return journey.screen.childTexts("preview_days").size() >= 7; }, kPatience));
    std::vector<std::pair<std::string, std::string>> days;
    for (const Ref<rml::Element>& day : journey.screen.find("preview_days")->GetElementsByTagName("div"))
        if (day->GetId() == "preview_day" && !day->GetInnerText().empty())
            days.emplace_back(day->GetInnerText(), day->GetNextSibling()->GetInnerText());
    ASSERT_EQ(days.size(), 7u);
    // The count follows the name, which may begin with a number of its own.
    EXPECT_EQ(days.front(), (std::pair<std::string, std::string>("Day 1", localize("pi_speedup_1m_name") + " x2")));
    EXPECT_EQ(days.back(), (std::pair<std::string, std::string>("Day 7", localize("pi_speedup_60m_name") + " x1")));
    client.frames(3);
    shoot("store_week_preview");
    journey.screen.tap("preview_close");
    EXPECT_TRUE(client.runUntil([&] { return !journey.screen.isOpen("v_daily_login_sales_preview.rml"); }, kPatience));
    EXPECT_TRUE(journey.screen.isOpen("gold_store_page.rml"));
}

/// The gem store straight from the first tab that the store opens on.
TEST(StoreJourney, TheGemsTabOpenedFromTheFirstTabShowsItsCards) {
    Journey journey;
    TestClient& client = journey.client;
    ASSERT_TRUE(journey.reachGame());
    ASSERT_TRUE(client.runUntil([] { return bool(EmpireInAppSale::Get(kGemPile)); }, kPatience));
    journey.screen.tap("favor_bar");
    ASSERT_TRUE(client.runUntil([&] { return bool(journey.screen.find("sale_9001")); }, kPatience));
    client.frames(5);
    openTab(journey, "storefronttab_gemstore");
    const auto gems = [&]() -> Ref<rml::Element> {
        const Ref<rml::Element> cell = journey.screen.find("sale_" + std::to_string(kGemPile));
        return cell ? cell->GetElementById("gold_quantity") : nullptr;
    };
    ASSERT_TRUE(client.runUntil([&] { return gems() && gems()->IsVisible(); }, kPatience)) << storeState(journey);
    client.frames(5);
    shoot("store_gems_first");
    EXPECT_EQ(gems()->GetInnerRML().str(), "1,200");

    // The search finds the offers by the names of what they hold, and its back button brings the tabs back.
    journey.screen.tap("search_btn");
    ASSERT_TRUE(client.runUntil([&] { return journey.screen.isVisible("search_input"); }, kPatience));
    EXPECT_FALSE(journey.screen.isVisible("store_tabs"));
    journey.screen.type("search_input", "speed");
    const auto shown = [&](std::int64_t fpId) { return journey.screen.isVisible("sale_" + std::to_string(fpId)); };
    // The list makes cells only near its view, so the deal further down is scrolled to.
    ASSERT_TRUE(
        client.runUntil([&] { return shown(kDailyDeal) || seekSale(journey, kDailyDeal, "buy_button"); }, kPatience))
        << storeState(journey);
    EXPECT_FALSE(journey.screen.find("sale_" + std::to_string(kGemPile))) << "the gems hold no speed-up";
    EXPECT_NE(journey.screen.text("search_hint"), localize("sales_search_no_result"));
    client.frames(3);
    shoot("store_search");
    journey.screen.type("search_input", "zzz");
    EXPECT_TRUE(client.runUntil(
        [&] { return journey.screen.text("search_hint") == localize("sales_search_no_result"); }, kPatience));
    journey.screen.tap("search_back");
    EXPECT_TRUE(client.runUntil([&] { return journey.screen.isVisible("store_tabs"); }, kPatience));
}

/// The shop of the "more" menu sells items for gems once each, and shows the in-app offers on the tabs beside them.
TEST(StoreJourney, TheMoreMenusShopSellsAnItemForGemsOnceAndShowsTheOffersBesideIt) {
    Journey journey;
    TestClient& client = journey.client;
    ASSERT_TRUE(journey.reachGame());
    ASSERT_TRUE(client.runUntil([] { return bool(EmpireInAppSale::Get(kGiveaway)); }, kPatience));
    ASSERT_TRUE(client.runUntil([&] { return journey.screen.isVisible("nav_more"); }, kPatience));
    journey.screen.tap("nav_more");
    ASSERT_TRUE(client.runUntil([&] { return journey.screen.isVisible("more_shop"); }, kPatience));
    journey.screen.tap("more_shop");
    ASSERT_TRUE(client.runUntil([&] { return journey.screen.isOpen("dvc_shop.rml"); }, kPatience));
    EXPECT_EQ(journey.screen.text("top_title"), "Shop");

    // The in-app offers lead the row, with the store's own cards.
    ASSERT_TRUE(client.runUntil([&] { return shopTab(journey, "Items") > 0; }, kPatience));
    EXPECT_TRUE(journey.screen.isVisible("shop_iap"));
    ASSERT_TRUE(client.runUntil([&] { return bool(seekSale(journey, kGiveaway, "buy_button")); }, kPatience))
        << "the first tab holds the day's gift";
    // The gift's tab and subtab carry a badge that stands clear of their names.
    for (const char* id : {"shop_tab_1", "shop_subtab_1"}) {
        const Ref<rml::Element> tab = journey.screen.find(id);
        const Ref<rml::Element> badge = tab ? tab->GetLastChild() : nullptr;
        ASSERT_TRUE(badge && badge->IsVisible() && badge->GetInnerText() == "!") << id << " has no badge";
        const std::string name = tab->GetInnerText().substr(0, tab->GetInnerText().rfind('!'));
        const double left = tab->GetAbsoluteLeft() + (tab->GetOffsetWidth() - tab->GetClientWidth()) / 2;
        const double right = left + tab->GetClientWidth();
        const double badgeLeft = badge->GetAbsoluteLeft();
        // The tab's padding is the same on both sides: what lies right of the badge lies left of the name.
        const double nameEnd = left + (right - badgeLeft - badge->GetOffsetWidth()) + tab->GetStringWidth(name);
        EXPECT_GE(badgeLeft - nameEnd, 2) << id << " (" << name << "): the badge lies over the name";
    }
    EXPECT_TRUE(client.runUntil([] { return seen(kGiveaway); }, kPatience)) << "the shop's offers count as seen";
    client.frames(10);
    shoot("shop_offers");

    // Beside the general subtab, the bundles' own subtab shows its sales under the store's line about them.
    EXPECT_FALSE(journey.screen.isVisible("shop_description")) << "the general subtab has no line of its own";
    const int bundles = shopSubtab(journey, "Bundles");
    ASSERT_GT(bundles, 0);
    journey.screen.tap("shop_subtab_" + std::to_string(bundles));
    ASSERT_TRUE(client.runUntil(
        [&] {
            return journey.screen.isVisible("shop_description") &&
                   journey.screen.find("sale_" + std::to_string(kBundle));
        },
        kPatience));
    EXPECT_EQ(journey.screen.text("shop_description"), "Bundles of useful items.");
    EXPECT_FALSE(journey.screen.find("sale_" + std::to_string(kGiveaway)))
        << "the day's gift stands under the general one";
    client.frames(3);
    shoot("shop_bundles_subtab");

    journey.screen.tap("shop_tab_" + std::to_string(shopTab(journey, "Items")));
    ASSERT_TRUE(client.runUntil([&] { return journey.screen.isVisible("dvc_buy_dvc_sale_speedups"); }, kPatience));
    EXPECT_FALSE(journey.screen.isVisible("shop_iap"));
    EXPECT_EQ(journey.screen.text("shop_description"), "Speed-ups and boosts.");
    EXPECT_TRUE(journey.screen.isVisible("shop_subtab_2")) << "boosts and resources";
    shoot("shop_items");

    const double favorBefore = User::current()->favor();
    const double speedupsBefore = EmpireInventory::CountItem("pi_speedup_60m");
    // A purchase that the server fails buys nothing, and the sale's button takes the next tap.
    journey.sandbox.fail({.match = "dvc_shop/buy_sale", .count = 1});
    journey.screen.tap("dvc_buy_dvc_sale_speedups");
    ASSERT_TRUE(client.runUntil([&] { return journey.screen.isOpen("error_popup.rml"); }, kPatience))
        << testing::PrintToString(journey.screen.documents());
    Popup::Close("error_popup.rml");
    ASSERT_TRUE(client.runUntil([&] { return !journey.screen.isOpen("error_popup.rml"); }, kPatience));
    ASSERT_TRUE(client.settle());
    EXPECT_EQ(User::current()->favor(), favorBefore);
    EXPECT_EQ(EmpireInventory::CountItem("pi_speedup_60m"), speedupsBefore);
    EXPECT_NE(journey.screen.text("dvc_buy_dvc_sale_speedups"), "Bought");
    journey.screen.tap("dvc_buy_dvc_sale_speedups");
    ASSERT_TRUE(
        client.runUntil([&] { return journey.screen.text("dvc_buy_dvc_sale_speedups") == "Bought"; }, kPatience));
    EXPECT_EQ(User::current()->favor(), favorBefore - 150);
    EXPECT_EQ(EmpireInventory::CountItem("pi_speedup_60m"), speedupsBefore + 3);
    EXPECT_TRUE(journey.screen.hasClass("dvc_buy_dvc_sale_speedups", "disabled")) << "each sale is bought once";

    // The food sale stands under both subtabs.
    journey.screen.tap("shop_subtab_2");
    ASSERT_TRUE(client.runUntil([&] { return journey.screen.isVisible("dvc_buy_dvc_sale_food"); }, kPatience));
    EXPECT_FALSE(journey.screen.find("dvc_buy_dvc_sale_speedups"));
    EXPECT_EQ(journey.screen.text("shop_description"), "Resources in bulk.");

    // The welcome pack stands alone on a tab of its own; once bought it leaves the shop, and its tab goes with it.
    ASSERT_GT(shopTab(journey, "Welcome"), 0);
    const std::string welcomeTab = "shop_tab_" + std::to_string(shopTab(journey, "Welcome"));
    shoot("shop_welcome_tab");
    EXPECT_TRUE(journey.screen.isUncovered(welcomeTab)) << "the tabs wrap, so that the last stands in the window";
    journey.screen.tap(welcomeTab);
    ASSERT_TRUE(client.runUntil([&] { return journey.screen.isVisible("dvc_buy_dvc_sale_welcome"); }, kPatience));
    EXPECT_EQ(journey.screen.text("shop_description"), "Sold once; it leaves the shop when bought.");
    const double quarterHours = EmpireInventory::CountItem("pi_speedup_15m");
    journey.screen.tap("dvc_buy_dvc_sale_welcome");
    ASSERT_TRUE(client.runUntil([&] { return shopTab(journey, "Welcome") == 0; }, kPatience));
    EXPECT_EQ(EmpireInventory::CountItem("pi_speedup_15m"), quarterHours + 4);
    EXPECT_FALSE(journey.screen.find("dvc_buy_dvc_sale_welcome"));
    EXPECT_GT(shopTab(journey, "Items"), 0) << "the other tabs stay";
    shoot("shop_welcome_gone");
}

/// The store's daily tab inside the More menu's shop shows its daily packs' cards, as the store itself does, where it
/// stood blank, with neither a card nor the note that it is empty.
TEST(StoreJourney, TheMoreMenusShopShowsTheDailyPacksOnItsDailyTab) {
    Journey journey;
    TestClient& client = journey.client;
    ASSERT_TRUE(journey.reachGame());
    ASSERT_TRUE(
        client.runUntil([] { return EmpireInAppSale::Get(kGiveaway) && EmpireInAppSale::Get(kDailyPack); }, kPatience));
    ASSERT_TRUE(client.runUntil([] { return !PurchasingController::GetInstance().getPriceFromStoreId(1002).empty(); },
                                kPatience));
    ASSERT_TRUE(client.runUntil([&] { return journey.screen.isVisible("nav_more"); }, kPatience));
    journey.screen.tap("nav_more");
    ASSERT_TRUE(client.runUntil([&] { return journey.screen.isVisible("more_shop"); }, kPatience));
    journey.screen.tap("more_shop");
    ASSERT_TRUE(client.runUntil([&] { return journey.screen.isOpen("dvc_shop.rml"); }, kPatience));
    ASSERT_TRUE(client.runUntil([&] { return shopTab(journey, "Daily") > 0; }, kPatience));
    journey.screen.tap("shop_tab_" + std::to_string(shopTab(journey, "Daily")));
    const std::string pack = "sale_" + std::to_string(kDailyPack);
    const auto packShown = [&] {
        const Ref<rml::Element> card = journey.screen.find(pack);
        const Ref<rml::Element> title = card ? card->GetElementById("reward_status_text") : nullptr;
        const Ref<rml::Element> price = card ? card->GetElementById("buy_button") : nullptr;
        return journey.screen.isVisible(pack) && title && !title->GetInnerText().empty() &&
               card->IsClassSet("daily_login_cell") && price && !price->GetInnerText().empty();
    };
    EXPECT_TRUE(client.runUntil(packShown, kPatience)) << "the daily tab shows no daily pack";
    // What buying gives at once stands above the line of the daily rewards, not among them.
    if (const Ref<rml::Element> card = journey.screen.find(pack)) {
        const Ref<rml::Element> now = card->GetElementById("optin_reward");
        const Ref<rml::Element> daily = card->GetElementById("reward_timing_text");
        ASSERT_TRUE(now && daily);
        EXPECT_LT(now->GetAbsoluteTop(), daily->GetAbsoluteTop()) << "the reward of the purchase reads as a daily one";
    }
    client.frames(5);
    shoot("shop_daily_tab");
    // Back on the first tab, its offers come back in their own cards.
    journey.screen.tap("shop_tab_1");
    EXPECT_TRUE(client.runUntil([&] { return bool(seekSale(journey, kGiveaway, "buy_button")); }, kPatience))
        << "the first tab lost the day's gift";
    EXPECT_FALSE(journey.screen.isVisible(pack));
}

/// The spending schedule's first chest among the shop's deals leads, from its Buy, to the shop's exclusive tab, whose
/// purchases count towards it, as it does in the store; in the shop the tap did nothing.
TEST(StoreJourney, TheMoreMenusShopLeadsFromTheFirstSpenderChestsBuyToItsExclusiveTab) {
    Journey journey;
    TestClient& client = journey.client;
    ASSERT_TRUE(journey.reachGame());
    ASSERT_TRUE(client.runUntil([] { return EmpireInAppSale::Get(kMetaReward) && EmpireInAppSale::Get(kLockedChain); },
                                kPatience));
    ASSERT_TRUE(client.runUntil([&] { return journey.screen.isVisible("nav_more"); }, kPatience));
    journey.screen.tap("nav_more");
    ASSERT_TRUE(client.runUntil([&] { return journey.screen.isVisible("more_shop"); }, kPatience));
    journey.screen.tap("more_shop");
    ASSERT_TRUE(client.runUntil([&] { return shopTab(journey, "Deals") > 0; }, kPatience));
    journey.screen.tap("shop_tab_" + std::to_string(shopTab(journey, "Deals")));
    ASSERT_TRUE(client.runUntil(
        [&] {
            const Ref<rml::Element> text = seekSale(journey, kMetaReward, "sale_buy_btn_recharge_claim");
            return text && text->GetInnerText() == localize("sale_buy");
        },
        kPatience));
    tapInSale(journey, kMetaReward, "buy_button");
    const std::string exclusive = "shop_tab_" + std::to_string(shopTab(journey, "Exclusive"));
    EXPECT_TRUE(client.runUntil([&] { return journey.screen.hasClass(exclusive, "selected"); }, kPatience))
        << "the Buy led nowhere";
    EXPECT_TRUE(client.runUntil([&] { return bool(seekSale(journey, kLockedChain, "buy_button")); }, kPatience));
}

/// A sale on a building's page that was drawn before the store could price it is drawn again, with its price, once
/// the store has priced it.
TEST(StoreJourney, TheOraclesOfferDrawnBeforeTheStorePricedItShowsItsPriceOnceTheStoreHas) {
    constexpr int kOracleSlot = 3;
    Journey journey;
    TestClient& client = journey.client;
    // The store is slow to price the sales, so the page opens before their prices are known.
    journey.sandbox.fail({.match = "/products", .mode = SandboxFault::Mode::Delay, .count = 1, .seconds = 20});
    ASSERT_TRUE(journey.reachGame());
    ASSERT_TRUE(client.runUntil([] { return bool(EmpireInAppSale::Get(kOracleSale)); }, kPatience));
    ASSERT_TRUE(client.runUntil(
        [] {
            const Ref<SyncedBuilding> temple = City::current()->getBuildingAtSlot(kOracleSlot);
            return temple && temple->building_id() != 0;
        },
        kPatience));
    CityScene::GetInstance()->moveBuildingIntoScreen(*City::current()->getBuildingAtSlot(kOracleSlot));
    client.frame();
    tapSlot(client, kOracleSlot);
    ASSERT_TRUE(client.runUntil([&] { return journey.screen.isOpen("v_build_oracletemple_upgrade.rml"); }, kPatience));
    const auto price = [&] {
        const std::vector<Ref<rml::Element>> prices = journey.screen.visibleWithClass("thin_promo_price");
        return prices.empty() ? std::string("(none)") : prices.front()->GetInnerText();
    };
    ASSERT_TRUE(client.runUntil([&] { return journey.screen.isVisible("countdown_timer_9015"); }, kPatience));
    ASSERT_NE(price(), "$1.99") << "the store has priced nothing yet";
    shoot("oracle_sale_unpriced");

    // The store's answer comes while the page is open: the sale is drawn again with its price.
    EXPECT_TRUE(client.runUntil([&] { return price() == "$1.99"; }, kPatience)) << price();
    EXPECT_TRUE(journey.screen.isVisible("countdown_timer_9015")) << "the sale still counts down";
    shoot("oracle_sale_priced");
    // Its tap still shows the sale in the store.
    journey.screen.tap(journey.screen.visibleWithClass("thin_promo").front());
    EXPECT_TRUE(client.runUntil([&] { return journey.screen.isOpen("gold_store_page.rml"); }, kPatience));
}

/// A member who opens the gold store over the alliance's pages, from the alliance's shop short of gold, and is sent
/// out of the alliance meanwhile: the pages are gone, and closing the store leads back to the city rather than to an
/// empty page stack.
TEST(StoreJourney, TheStoreOpenedOverTheAlliancePagesClosesOntoTheCityOnceTheMemberIsSentOut) {
    Journey leaderJourney;
    ASSERT_TRUE(leaderJourney.reachGame());
    Journey memberJourney(leaderJourney.sandbox);
    ASSERT_TRUE(memberJourney.reachGame());
    TestClient& member = memberJourney.client;
    Screen& screen = memberJourney.screen;
    const std::int64_t memberId = NetSession::GetCurrent().getUserId();
    leaderJourney.client.activate();
    ASSERT_TRUE(foundAlliance(leaderJourney.client, leaderJourney.screen, "Gilded Owls", "GLO"));
    member.activate();
    ASSERT_TRUE(joinAllianceByTag(member, screen, "glo"));
    Popup::CloseAll();
    closeAllNavDocuments();
    ASSERT_TRUE(member.runUntil([] { return SceneManager::GetInstance().getActiveSceneName() == "City"; }, kPatience));

    // The member, without gold, opens the alliance's shop from its page and asks for a speed-up sold for gold.
    leaderJourney.sandbox.setRecords(memberId, {{"user", {{std::to_string(memberId), {{"favor", 0}}}}}});
    ASSERT_TRUE(member.runUntil([] { return User::current()->favor() == 0; }, kPatience));
    ASSERT_TRUE(member.runUntil([&] { return screen.isUncovered("nav_alliance"); }, kPatience));
    screen.tap("nav_alliance");
    ASSERT_TRUE(showsSoon(member, screen, "store_button"));
    screen.tap("store_button");
    for (const char* id : {"shop_tab", "speed_up_tab", "button_pi_speedup_5m"}) {
        ASSERT_TRUE(member.runUntil([&] { return screen.isUncovered(id); }, kPatience)) << id;
        screen.tap(id);
    }
    ASSERT_TRUE(member.runUntil(
        [&] { return screen.isOpen("confirm_popup.rml") && screen.text("title") == "Not Enough Gold"; }, kPatience));
    ASSERT_TRUE(showsSoon(member, screen, "ok"));
    screen.tap("ok");
    ASSERT_TRUE(member.runUntil([&] { return screen.isOpen("gold_store_page.rml"); }, kPatience));
    EXPECT_EQ(SceneManager::GetInstance().getActiveSceneName(), GoldStoreScene::kName);
    EXPECT_EQ(GoldStoreScene::lastScene(), std::optional<std::string>("UINav")) << "the store returns to the pages";
    screen.shoot("store_over_alliance_pages");

    // The leader sends the member out from the member list.
    leaderJourney.client.activate();
    Screen& leaderScreen = leaderJourney.screen;
    ASSERT_TRUE(showsSoon(leaderJourney.client, leaderScreen, "tab_members"));
    leaderScreen.tap("tab_members");
    const std::string row = "member_" + std::to_string(memberId);
    ASSERT_TRUE(showsSoon(leaderJourney.client, leaderScreen, row + "/manage_button"));
    leaderScreen.tap(row + "/manage_button");
    ASSERT_TRUE(showsSoon(leaderJourney.client, leaderScreen, row + "/kick"));
    leaderScreen.tap(row + "/kick");
    ASSERT_TRUE(showsSoon(leaderJourney.client, leaderScreen, "kick"));
    leaderScreen.tap("kick");
    ASSERT_TRUE(leaderJourney.client.runUntil([&] { return leaderScreen.find(row) == nullptr; }, kPatience));

    // The member hears of it with the store still open: the pages under it are gone, and so is the way back to them.
    member.activate();
    ASSERT_TRUE(member.runUntil(
        [&] {
            return !AllianceController::GetInstance().hasAlliance() &&
                   screen.text("description") == localize("alliancecontrollerclient_kicked");
        },
        kPatience));
    EXPECT_EQ(SceneManager::GetInstance().getActiveSceneName(), GoldStoreScene::kName);
    EXPECT_FALSE(GoldStoreScene::lastScene()) << *GoldStoreScene::lastScene();
    EXPECT_EQ(UINavScene::GetInstance()->getStackSize(), 0);
    screen.shoot("store_over_alliance_pages_kicked");
    ASSERT_TRUE(showsSoon(member, screen, "ok"));
    screen.tap("ok");
    for (int press = 0; press < 4 && SceneManager::GetInstance().getActiveSceneName() != "City"; ++press) {
        screen.pressBack();
        member.advance(0.5);
    }
    EXPECT_EQ(SceneManager::GetInstance().getActiveSceneName(), "City");
    EXPECT_TRUE(member.runUntil([&] { return screen.isUncovered("nav_alliance"); }, kPatience))
        << "the city's own bar shows again: " << testing::PrintToString(screen.documents());
}

/// A daily pack held in the city: the gold button's badge counts the day's reward that waits, and once the pack's days
/// are over it counts it no more.
TEST(StoreJourney, TheGoldButtonsBadgeCountsADailyPacksRewardUntilThePackIsOver) {
    Journey journey;
    TestClient& client = journey.client;
    Screen& screen = journey.screen;
    ASSERT_TRUE(journey.reachGame());
    ASSERT_TRUE(client.runUntil([] { return bool(EmpireInAppSale::Get(kDailyPack)); }, kPatience));
    ASSERT_TRUE(client.runUntil([] { return !PurchasingController::GetInstance().getPriceFromStoreId(1002).empty(); },
                                kPatience));
    ASSERT_TRUE(client.runUntil([&] { return screen.isVisible("favor_bar"); }, kPatience));
    screen.tap("favor_bar");
    ASSERT_TRUE(client.runUntil([&] { return bool(screen.find("sale_9001")); }, kPatience));
    openTab(journey, "storefronttab_dailyloginstore");
    const auto buyButton = [&]() -> Ref<rml::Element> {
        const Ref<rml::Element> cell = screen.find("sale_" + std::to_string(kDailyPack));
        const Ref<rml::Element> box = cell ? cell->GetElementById("buy_or_claim_btn") : nullptr;
        return box ? box->GetElementById("buy_button") : nullptr;
    };
    ASSERT_TRUE(client.runUntil([&] { return bool(buyButton()); }, kPatience)) << storeState(journey);
    buyButton()->Click();
    ASSERT_TRUE(client.runUntil([] { return bool(gfx::Alert::Top()); }, kPatience));
    gfx::Alert::Top()->dismiss(gfx::AlertResult::Confirm);
    const std::int64_t firstDay = kDailyPack * 100 + 1;
    ASSERT_TRUE(client.runUntil(
        [&] { return EmpireInAppSale::Get(firstDay) && EmpireInAppSale::Get(kDailyPack)->extend() == 1; }, kPatience));
    for (int press = 0; press < 4 && SceneManager::GetInstance().getActiveSceneName() != "City"; ++press) {
        screen.pressBack();
        client.advance(0.5);
    }
    ASSERT_EQ(SceneManager::GetInstance().getActiveSceneName(), "City");

    // In the city the badge counts the day's reward that waits.
    ASSERT_TRUE(client.runUntil([&] { return screen.isVisible("gold_button_badge"); }, kPatience));
    const std::string counted = screen.text("gold_button_badge");
    EXPECT_EQ(counted, GoldButtonBadge::Text());
    ASSERT_GE(std::atoi(counted.c_str()), 1) << counted;
    screen.shoot("gold_badge_daily_pack_held");

    // The pack's days run out while the player stays in the city: the kingdom ends the pack and its day's reward, and
    // the store fetches its sales again.
    journey.sandbox.holdClock();
    const double ends = EmpireInAppSale::Get(kDailyPack)->extend_ends().value_or(0);
    ASSERT_GT(ends, serverTime());
    const auto fetches = [&] { return std::ranges::count(journey.sandbox.requests(), "sync/get"); };
    const auto fetchesBefore = fetches();
    const double step = ends - journey.sandbox.advanceClock(0) + 2;
    journey.sandbox.advanceClock(step);
    client.skip(step);
    ASSERT_TRUE(client.runUntil(
        [&] {
            return !EmpireInAppSale::Get(kDailyPack) && fetches() > fetchesBefore &&
                   std::ranges::none_of(EmpireInAppSale::GetAll(), [](const Ref<EmpireInAppSale>& sale) {
                       return sale->optin_sale() == kDailyPack;
                   });
        },
        kPatience))
        << "the pack and its day's reward are over";
    // What the badge says now leaves the day's reward out: one claim fewer, or, with none left, the mark or nothing.
    const int claimsLeft = std::atoi(counted.c_str()) - 1;
    const auto saysWhatIsLeft = [&] {
        const std::string text = GoldButtonBadge::Text();
        const bool right = claimsLeft > 0 ? text == std::to_string(claimsLeft) : text.empty() || text == "!";
        return right && screen.isVisible("gold_button_badge") == !text.empty() &&
               (text.empty() || screen.text("gold_button_badge") == text);
    };
    EXPECT_TRUE(client.runUntil(saysWhatIsLeft, kPatience))
        << "the badge says " << screen.text("gold_button_badge") << ", the sales " << GoldButtonBadge::Text();
    screen.shoot("gold_badge_daily_pack_over");
}

} // namespace
} // namespace veldrane
