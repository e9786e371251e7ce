#include "base/Numbers.h"
#include "game/items/icons/ItemComponents.h"
#include "support/StoreJourney.h"

// The store: buying through the test store, its tabs, the banner and a progression chain.

namespace veldrane {
namespace {

TEST(StoreJourney, AGiveawayAndAPaidBundleAreBoughtThroughTheTestStoreAndACancelChangesNothing) {
    Journey journey;
    TestClient& client = journey.client;
    ASSERT_TRUE(journey.reachGame());
    ASSERT_TRUE(client.runUntil([] { return EmpireInAppSale::Get(kBundle) && remaining(kGiveaway) == 1; }, kPatience))
        << "the sales come with the sale fetch once the game runs";
    ASSERT_TRUE(client.runUntil([] { return !PurchasingController::GetInstance().getPriceFromStoreId(1001).empty(); },
                                kPatience))
        << "the test store prices its products";
    EXPECT_EQ(PurchasingController::GetInstance().getPriceFromStoreId(1001), "$4.99");

    // A redeem that the server fails takes nothing, and the purchase may be made again.
    journey.sandbox.fail({.match = "purchase/redeem", .count = 1});
    PurchasingController::GetInstance().purchase(kGiveaway, "1");
    ASSERT_TRUE(client.runUntil([&] { return journey.screen.isOpen("error_popup.rml"); }, kPatience));
    Popup::Close("error_popup.rml");
    ASSERT_TRUE(client.runUntil([] { return !PurchasingController::GetInstance().isPurchasing(); }, kPatience));
    ASSERT_TRUE(client.settle());
    EXPECT_EQ(remaining(kGiveaway), 1);

    // The first step: the giveaway costs nothing and needs no store.
    PurchasingController::GetInstance().purchase(kGiveaway, "1");
    ASSERT_TRUE(client.runUntil([] { return remaining(kGiveaway) == 0; }, kPatience));
    EXPECT_FALSE(gfx::Alert::Top());

    // A cancelled purchase leaves the bundle and the balance as they were.
    const double favorBefore = User::current()->favor();
    PurchasingController::GetInstance().purchase(kBundle, "1");
    ASSERT_TRUE(client.runUntil([] { return bool(gfx::Alert::Top()); }, kPatience));
    EXPECT_NE(gfx::Alert::Top()->options().message.find("test purchase"), std::string::npos);
    gfx::Alert::Top()->dismiss(gfx::AlertResult::Cancel);
    ASSERT_TRUE(client.runUntil([] { return !PurchasingController::GetInstance().isPurchasing(); }, kPatience));
    ASSERT_TRUE(client.settle());
    EXPECT_EQ(remaining(kBundle), 3);
    EXPECT_EQ(User::current()->favor(), favorBefore);

    // The second step: the test store signs the receipt, and the server redeems it once.
    PurchasingController::GetInstance().purchase(kBundle, "1");
    ASSERT_TRUE(client.runUntil([] { return bool(gfx::Alert::Top()); }, kPatience));
    gfx::Alert::Top()->dismiss(gfx::AlertResult::Confirm);
    ASSERT_TRUE(client.runUntil([] { return remaining(kBundle) == 2; }, kPatience));
    ASSERT_TRUE(client.settle());
    EXPECT_EQ(User::current()->favor(), favorBefore + 500);

    // The free gift is no purchase: the mail brings it as rewards under the gift's own name.
    ASSERT_TRUE(openReport(client, journey.screen, localize("rewardreport_subject"), "rewards_report.rml"));
    EXPECT_EQ(journey.screen.text("from_label"), localize("sale_title_daily_gift"));
    const std::string gift = journey.screen.text("rewards");
    EXPECT_NE(gift.find(*ComItemTitle::GetTitle("pi_speedup_5m", std::nullopt, 3)), std::string::npos) << gift;
    client.frames(3);
    shoot("store_gift_report");
}

TEST(StoreJourney, TheGoldStoreOpensOverTheCityAndItsBackButtonReturns) {
    Journey journey;
    TestClient& client = journey.client;
    ASSERT_TRUE(journey.reachGame());
    ASSERT_TRUE(client.runUntil([] { return bool(EmpireInAppSale::Get(kBundle)); }, kPatience));
    GoldStoreScene::setParams({});
    GoldStoreScene::show();
    ASSERT_TRUE(client.runUntil([&] { return journey.screen.isOpen("gold_store_page.rml"); }, kPatience));
    EXPECT_TRUE(client.runUntil([&] { return bool(journey.screen.find("sale_9001")); }, kPatience));
    // The list counts each sale that comes into view as seen, and the store reports them when it closes.
    ASSERT_TRUE(client.runUntil([] { return seen(kGiveaway); }, kPatience))
        << testing::PrintToString(GoldStoreManager::GetInstance().pending());
    const std::size_t seenSales = GoldStoreManager::GetInstance().pending().size();
    const auto reports = [&] { return std::ranges::count(journey.sandbox.requests(), "biclient/send_event"); };
    const auto reportsBefore = reports();
    // Back closes what popups came up over the store first, and then the store.
    for (int press = 0; press < 4 && SceneManager::GetInstance().getActiveSceneName() != "City"; ++press) {
        journey.screen.pressBack();
        client.advance(0.5);
    }
    EXPECT_EQ(SceneManager::GetInstance().getActiveSceneName(), "City");
    EXPECT_TRUE(GoldStoreManager::GetInstance().pending().empty());
    EXPECT_TRUE(client.runUntil([&] { return reports() >= reportsBefore + std::ptrdiff_t(seenSales); }, kPatience))
        << "one report for each sale seen";
}

/// Where the store has no tabs for a player, its one list holds the sales of every tab but the gem store's and the
/// daily club's, which live on their own tabs only.
TEST(StoreJourney, WithoutItsTabsTheStoreListsTheSalesOfEveryTabButTheGemsAndTheDailyClubInOneList) {
    Journey journey;
    TestClient& client = journey.client;
    ASSERT_TRUE(journey.reachGame());
    ASSERT_TRUE(client.runUntil(
        [] {
            return EmpireInAppSale::Get(kBundle) && EmpireInAppSale::Get(kGemPile) && EmpireInAppSale::Get(kDailyPack);
        },
        kPatience));
    journey.sandbox.setRecords(User::current()->id(),
                               {{"GameFeatureCohort", {{"Global", {{"GoldStoreTabFeature", false}}}}}});
    ASSERT_TRUE(client.runUntil([] { return !GameFeatureProvince::isActive("GoldStoreTabFeature"); }, kPatience));
    ASSERT_TRUE(client.runUntil([&] { return journey.screen.isVisible("favor_bar"); }, kPatience));
    journey.screen.tap("favor_bar");
    ASSERT_TRUE(client.runUntil([&] { return journey.screen.isOpen("gold_store_page.rml"); }, kPatience));
    // The giveaway's tab, the first tab's own sub-tab and the deals tab, side by side.
    for (const std::int64_t fpId : {kGiveaway, kBundle, kDailyDeal})
        EXPECT_TRUE(
            client.runUntil([&] { return bool(journey.screen.find("sale_" + std::to_string(fpId))); }, kPatience))
            << fpId << ": " << storeState(journey);
    EXPECT_FALSE(journey.screen.find("sale_" + std::to_string(kGemPile))) << "the gems stay on their own tab";
    EXPECT_FALSE(journey.screen.find("sale_" + std::to_string(kDailyPack))) << "so does the daily club";
    for (const EmpireInAppSale::Tab& tab : EmpireInAppSale::GetTabs())
        EXPECT_FALSE(journey.screen.find("tab_" + std::to_string(tab.tab_id))) << tab.tab_name;
    client.frames(3);
    shoot("store_without_tabs");
}

/// A tap on the store's banner shows its sale in the store's list, where the store scrolls to it; the banner of a
/// bundle that holds gold lists the gold first.
TEST(StoreJourney, ATapOnTheBannerShowsItsSaleInTheStore) {
    Journey journey;
    TestClient& client = journey.client;
    ASSERT_TRUE(journey.reachGame());
    ASSERT_TRUE(client.runUntil([] { return bool(EmpireInAppSale::Get(kBundle)); }, kPatience));
    ASSERT_TRUE(client.runUntil([] { return !PurchasingController::GetInstance().getPriceFromStoreId(1006).empty(); },
                                kPatience));
    ASSERT_TRUE(client.runUntil([&] { return journey.screen.isVisible("favor_bar"); }, kPatience));
    journey.screen.tap("favor_bar");
    ASSERT_TRUE(client.runUntil([&] { return journey.screen.isOpen("gold_store_page.rml"); }, kPatience));
    const auto shownBanner = [&]() -> Ref<rml::Element> {
        const Ref<rml::Element> slot = journey.screen.find("store_banner");
        const auto banners = slot ? slot->GetElementsByTagName("widebanner") : std::vector<Ref<rml::Element>>();
        return banners.size() == 1 ? banners.front() : nullptr;
    };
    ASSERT_TRUE(client.runUntil(
        [&] { return shownBanner() && !shownBanner()->GetElementsByClassName("thin_promo").empty(); }, kPatience));
    // The builder's bundle comes round in turn. Its gold stands beside its name, and its three items keep to the two
    // lines below it, inside the banner.
    ASSERT_TRUE(client.advanceUntil(
        [&] { return shownBanner() && journey.screen.find("countdown_timer_" + std::to_string(kBundle)); }, 120));
    client.advance(1);
    {
        const Ref<rml::Element> banner = shownBanner();
        const std::vector<Ref<rml::Element>> gold = banner->GetElementsByClassName("thin_promo_gold");
        ASSERT_EQ(gold.size(), 1u);
        EXPECT_EQ(gold.front()->GetInnerText(),
                  "+" + localize("favor_header", {{"amount", comma_format(EmpireInAppSale::Get(kBundle)->favor())}}));
        const Ref<rml::Element> items = banner->GetElementsByClassName("thin_promo_contents").front();
        EXPECT_EQ(items->GetElementsByClassName("favor_text").size(), 3u);
        const double line = items->GetWrappedTextHeight("+1x", items->GetClientWidth());
        EXPECT_LE(items->GetOffsetHeight(), 2 * line + 0.5) << "the items run past two lines";
        const RectF box = banner->GetElementsByClassName("thin_promo").front()->GetRenderedBounds();
        EXPECT_LE(items->GetRenderedBounds().bottom(), box.bottom()) << "the items run out of the banner";
        shoot("store_banner_builders_bundle");
    }
    // The banner's countdown carries the id of its sale.
    const auto bannerSale = [&] {
        std::int64_t sale = 0;
        for (const Ref<rml::Element>& each : shownBanner()->GetElementsByTagName("div"))
            if (const std::string id = each->GetId(); id.starts_with("countdown_timer_"))
                sale = std::stoll(id.substr(std::string_view("countdown_timer_").size()));
        return sale;
    };
    const std::int64_t shownSale = bannerSale();
    ASSERT_TRUE(EmpireInAppSale::Get(shownSale)) << "the banner names no sale";

    journey.screen.tap(shownBanner()->GetElementsByClassName("thin_promo").front());
    ASSERT_TRUE(client.runUntil(
        [&] { return GoldStoreScene::getParams()["scroll_to_sale"_k].integer64() == shownSale; }, kPatience));
    EXPECT_TRUE(
        client.runUntil([&] { return journey.screen.isVisible("sale_" + std::to_string(shownSale)); }, kPatience))
        << storeState(journey);
    shoot("store_banner_sale");
}

TEST(StoreJourney, TheGoldButtonShowsTheTabsTheBannerAndAProgressionChainThatActivatesAndPaysItsReward) {
    Journey journey;
    TestClient& client = journey.client;
    ASSERT_TRUE(journey.reachGame());
    ASSERT_TRUE(
        client.runUntil([] { return EmpireInAppSale::Get(kChainReward) && EmpireInAppSale::Get(kBundle); }, kPatience));
    ASSERT_TRUE(client.runUntil([] { return !PurchasingController::GetInstance().getPriceFromStoreId(1006).empty(); },
                                kPatience));
    // The button's badge counts the builder's reward, whose milestone a new player has reached already; the warlord's
    // stays locked while its chain cannot be bought.
    ASSERT_TRUE(client.runUntil([&] { return journey.screen.isVisible("gold_button_badge"); }, kPatience));
    EXPECT_EQ(journey.screen.text("gold_button_badge"), "1");
    shoot("city_gold_badge");
    // The badge stands whole inside the window, clear of its top and right edges.
    const RectF badge = journey.screen.find("gold_button_badge")->GetRenderedBounds();
    const SizeF window = SceneManager::GetInstance().getUIContext()->GetDimensions();
    EXPECT_GE(badge.top(), 1);
    EXPECT_LE(badge.left() + badge.size.w, window.w - 1) << "the badge is cut by the window's right edge";
    journey.screen.tap("favor_bar");
    ASSERT_TRUE(client.runUntil([&] { return journey.screen.isOpen("gold_store_page.rml"); }, kPatience));
    ASSERT_TRUE(client.runUntil([&] { return bool(journey.screen.find("sale_9001")); }, kPatience));
    client.frames(5);
    EXPECT_FALSE(journey.screen.isVisible("gold_button_badge")) << "the store has been seen";
    EXPECT_TRUE(journey.screen.find("tab_1"));
    EXPECT_FALSE(journey.screen.find("store_banner")->GetElementsByTagName("widebanner").empty())
        << "the crate is a promotional banner too";
    // After a while the banner slides on to the next promotion, and only that one stays.
    const auto banners = [&] { return journey.screen.find("store_banner")->GetElementsByTagName("widebanner"); };
    ASSERT_EQ(banners().size(), 1u);
    ASSERT_GE(BannerController::getInstance().countBanners(), 2) << "the crate and the builder's bundle take turns";
    const Ref<rml::Element> firstBanner = banners().front();
    const auto turned = [&] {
        const auto shown = banners();
        return shown.size() == 1 && shown.front() != firstBanner;
    };
    for (int second = 0; second < 10 && !turned(); ++second)
        client.skip(1);
    EXPECT_TRUE(turned());
    client.frames(3);
    shoot("store_banner_turned");
    const Ref<rml::Element> icon = inSale(journey, kGiveaway, "dynamic_image");
    ASSERT_TRUE(icon);
    EXPECT_GT(icon->GetClientWidth() * icon->GetClientHeight(), 0)
        << "each item that a sale holds shows its icon beside its name";
    shoot("store_tabs");

    // A bundle that holds gold says how much, beside the items it lists.
    ASSERT_TRUE(client.runUntil([&] { return bool(seekSale(journey, kLuckySale, "header")); }, kPatience));
    EXPECT_EQ(inSale(journey, kLuckySale, "header")->GetInnerText(), "300");
    // The club's card says what its members get, as the toast of its purchase does: a speed-up every hour.
    constexpr std::int64_t club = 9009;
    ASSERT_TRUE(client.runUntil([&] { return bool(seekSale(journey, club, "sale_text_subtitle")); }, kPatience));
    EXPECT_NE(inSale(journey, club, "sale_text_subtitle")->GetInnerText().find("every hour"), std::string::npos)
        << inSale(journey, club, "sale_text_subtitle")->GetInnerText();

    // The spending streak leads the sales, says what fills it, and its chest shows what the streak's end pays.
    ASSERT_TRUE(journey.screen.isVisible("streak_progress_bar"));
    EXPECT_EQ(journey.screen.text("streak_progress_bar"), localize("spender_streak_hint"));
    journey.screen.tap("chest");
    ASSERT_TRUE(client.runUntil([&] { return journey.screen.isOpen("spender_contents_popup.rml"); }, kPatience));
    EXPECT_FALSE(journey.screen.childTexts("contents").empty());
    journey.screen.tap("ok_button");
    ASSERT_TRUE(client.runUntil([&] { return !journey.screen.isOpen("spender_contents_popup.rml"); }, kPatience));

    // The day's gift is free: taking it plays the collect animation and shows it taken.
    tapInSale(journey, kGiveaway, "buy_button");
    ASSERT_TRUE(client.runUntil([] { return remaining(kGiveaway) == 0; }, kPatience));
    ASSERT_TRUE(client.runUntil([&] { return journey.screen.isOpen("v_collect_animation.rml"); }, kPatience));
    ASSERT_TRUE(client.runUntil(
        [&] {
            const Ref<rml::Element> taken = inSale(journey, kGiveaway, "purchased_text");
            return taken && !taken->IsClassSet("hide");
        },
        kPatience))
        << "the sold-out gift stays, marked as taken";
    // A free gift is claimed, not bought, and its card says when the next one comes, with one clock.
    EXPECT_EQ(inSale(journey, kGiveaway, "purchased_text")->GetInnerText(), "Claimed");
    ASSERT_TRUE(inSale(journey, kGiveaway, "refresh_time"));
    EXPECT_TRUE(inSale(journey, kGiveaway, "refresh_time")->GetInnerText().starts_with("Refreshes in 23h"))
        << inSale(journey, kGiveaway, "refresh_time")->GetInnerText();
    EXPECT_TRUE(inSale(journey, kGiveaway, "countdown_time")->IsClassSet("hide"));
    shoot("store_gift_taken");
    ASSERT_TRUE(client.runUntil([&] { return !journey.screen.isOpen("v_collect_animation.rml"); }, kPatience));

    openTab(journey, "storefronttab_exclusive");
    ASSERT_TRUE(client.runUntil([&] { return bool(seekSale(journey, kLockedChain, "buy_button")); }, kPatience));
    client.frames(5);
    shoot("store_progression");

    // The warlord's chain needs a VIP level that a new player lacks: its banner says so and sells nothing.
    Toasts::clearToastTable();
    tapInSale(journey, kLockedChain, "buy_button");
    client.frames(3);
    ASSERT_FALSE(Toasts::getToasts().empty());
    EXPECT_EQ(Toasts::getToasts().back().unlocalized_title, "sales_toast_vip_level_required");
    EXPECT_FALSE(gfx::Alert::Top()) << "nothing went to the store";
    // Its reward's Claim stays grey and takes no tap, and its card says what it waits for.
    constexpr std::int64_t lockedReward = 9011;
    ASSERT_TRUE(
        client.runUntil([&] { return bool(seekSale(journey, lockedReward, "sale_text_subtitle")); }, kPatience));
    EXPECT_TRUE(inSale(journey, lockedReward, "buy_button")->IsClassSet("base_btn_bg_grey"));
    EXPECT_EQ(inSale(journey, lockedReward, "sale_text_subtitle")->GetInnerText(),
              "Free to claim once the Path of the warlord is bought.");

    // The scholar's banner names the building and the level that it waits for; each of its rewards, for a research,
    // a hero's level and power, stays locked while the player falls short of it.
    tapInSale(journey, kScholarChain, "buy_button");
    client.frames(3);
    ASSERT_FALSE(Toasts::getToasts().empty());
    EXPECT_EQ(Toasts::getToasts().back().unlocalized_title, "sales_toast_building_level_required");
    EXPECT_EQ(Toasts::getToasts().back().title.toValue().text(), "Needs Academy at level 20");
    EXPECT_FALSE(gfx::Alert::Top()) << "nothing went to the store";
    for (const std::int64_t reward : kScholarRewards) {
        ASSERT_TRUE(journey.client.runUntil([&] { return bool(seekSale(journey, reward, "buy_button")); }, kPatience))
            << reward;
        EXPECT_TRUE(inSale(journey, reward, "buy_button")->IsClassSet("base_btn_bg_grey")) << reward;
        EXPECT_TRUE(inSale(journey, reward, "claimable_flare")->IsClassSet("hide")) << reward;
        EXPECT_EQ(claimState(reward), SaleFormatUtils::PROGRESSION_SALE_LOCKED) << reward;
    }

    // Before the builder's chain is bought its reward's milestone is reached, and the card says only that: a tap on
    // its claim says what to do first and takes nothing.
    ASSERT_TRUE(client.runUntil([&] { return bool(seekSale(journey, kChainReward, "claimable_flare")); }, kPatience));
    ASSERT_EQ(claimState(kChainReward), SaleFormatUtils::PROGRESSION_SALE_LOCKED);
    const Ref<rml::Element> flare = inSale(journey, kChainReward, "claimable_flare");
    EXPECT_FALSE(flare->IsClassSet("hide"));
    EXPECT_EQ(flare->GetInnerText(), "Milestone reached") << "the reward cannot be claimed yet";
    Toasts::clearToastTable();
    tapInSale(journey, kChainReward, "buy_button");
    client.frames(3);
    ASSERT_FALSE(Toasts::getToasts().empty());
    EXPECT_EQ(Toasts::getToasts().back().unlocalized_title, "sales_toast_activation_required");
    EXPECT_FALSE(gfx::Alert::Top()) << "nothing went to the store";

    // The builder's chain is bought through the test store; its reward is then claimed for free.
    tapInSale(journey, kChain, "buy_button");
    ASSERT_TRUE(client.runUntil([] { return bool(gfx::Alert::Top()); }, kPatience));
    gfx::Alert::Top()->dismiss(gfx::AlertResult::Confirm);
    ASSERT_TRUE(client.runUntil(
        [] {
            return claimState(kChain) == SaleFormatUtils::PROGRESSION_SALE_CLAIMED &&
                   claimState(kChainReward) == SaleFormatUtils::PROGRESSION_SALE_UNLOCKED;
        },
        kPatience));
    ASSERT_TRUE(client.runUntil([&] { return bool(seekSale(journey, kChainReward, "buy_button")); }, kPatience));
    client.frames(3);
    // The kingdom is slow to answer the claim: the button is held for two seconds and then takes taps again, while the
    // claim is still under way.
    journey.sandbox.fail({.match = "purchase/redeem", .mode = SandboxFault::Mode::Delay, .count = 1, .seconds = 6});
    tapInSale(journey, kChainReward, "buy_button");
    const auto held = [&] {
        const Ref<rml::Element> button = inSale(journey, kChainReward, "buy_button");
        return button && button->IsClassSet("base_btn_bg_grey");
    };
    EXPECT_TRUE(held()) << "the tapped claim holds its button";
    EXPECT_TRUE(client.runUntil([&] { return !held(); }, kPatience)) << "the button takes taps again";
    EXPECT_NE(claimState(kChainReward), SaleFormatUtils::PROGRESSION_SALE_CLAIMED) << "before the kingdom answers";
    ASSERT_TRUE(client.runUntil([] { return claimState(kChainReward) == SaleFormatUtils::PROGRESSION_SALE_CLAIMED; },
                                kPatience));
    ASSERT_TRUE(client.runUntil([&] { return journey.screen.isOpen("v_collect_animation.rml"); }, kPatience));
    // A reward of the path is taken for free: its card reads "Claimed", as the day's gift does.
    ASSERT_TRUE(client.runUntil(
        [&] {
            const Ref<rml::Element> mark = inSale(journey, kChainReward, "checkmark");
            return mark && !mark->IsClassSet("hide");
        },
        kPatience));
    EXPECT_EQ(inSale(journey, kChainReward, "checkmark")->GetInnerText(), "Claimed");
    shoot("store_progression_claimed");

    // Back in the city nothing is left to claim, and the gift is taken: the badge stays away.
    ASSERT_TRUE(client.runUntil([&] { return !journey.screen.isOpen("v_collect_animation.rml"); }, kPatience));
    for (int press = 0; press < 4 && SceneManager::GetInstance().getActiveSceneName() != "City"; ++press) {
        journey.screen.pressBack();
        client.advance(0.5);
    }
    ASSERT_EQ(SceneManager::GetInstance().getActiveSceneName(), "City");
    ASSERT_TRUE(journey.screen.find("gold_button_badge"));
    EXPECT_FALSE(journey.screen.isVisible("gold_button_badge")) << journey.screen.text("gold_button_badge");
    // The next day brings the next gift, and the badge with it.
    journey.sandbox.advanceClockPast(EmpireInAppSale::Get(kGiveaway)->expires());
    EXPECT_TRUE(client.runUntil([] { return remaining(kGiveaway) == 1; }, kPatience)) << "the gift did not come back";
    EXPECT_TRUE(client.runUntil([&] { return journey.screen.isVisible("gold_button_badge"); }, kPatience));
}

/// The daily-login pack and the gems show on their tabs, and the other tabs still show their sales after them.
TEST(StoreJourney, TheDailyAndGemsTabsShowTheirSalesAndTheOtherTabsStillShowAfterThem) {
    Journey journey;
    TestClient& client = journey.client;
    ASSERT_TRUE(journey.reachGame());
    ASSERT_TRUE(
        client.runUntil([] { return EmpireInAppSale::Get(kDailyPack) && EmpireInAppSale::Get(kGemPile); }, kPatience));
    ASSERT_TRUE(client.runUntil([] { return !PurchasingController::GetInstance().getPriceFromStoreId(1002).empty(); },
                                kPatience));
    journey.screen.tap("favor_bar");
    ASSERT_TRUE(client.runUntil([&] { return bool(journey.screen.find("sale_9001")); }, kPatience));

    openTab(journey, "storefronttab_dailyloginstore");
    // The store's cards of the daily tab are its own, not in frames of their own.
    const auto inCard = [&](std::string_view id) -> Ref<rml::Element> {
        const Ref<rml::Element> cell = journey.screen.find("sale_" + std::to_string(kDailyPack));
        return cell ? cell->GetElementById(id) : nullptr;
    };
    ASSERT_TRUE(client.runUntil([&] { return inCard("card") && inCard("card")->IsVisible(); }, kPatience));
    client.frames(5);
    shoot("store_daily");
    EXPECT_TRUE(inCard("day_counter_container")->IsClassSet("hide"))
        << "the pack is not yet bought, so no day counts down: " << inCard("day_counter")->GetInnerRML().str();
    EXPECT_EQ(inCard("reward_status_text")->GetInnerRML().str(), localize("daily_login_buy_to_start"));
    // Each item of the card names itself and stands apart from its count: the pack's own item first, then what
    // each day of it gives rather than the pack's item again.
    std::set<std::pair<std::string, std::string>> shown;
    for (const std::string id : {"optin_reward", "reward_item1", "reward_item2", "reward_item3"}) {
        const Ref<rml::Element> item = inCard(id);
        ASSERT_TRUE(item) << id;
        ASSERT_TRUE(item->IsVisible()) << id;
        const Ref<rml::Element> name = item->GetElementById("item_name");
        const Ref<rml::Element> amount = item->GetElementById("item_amount");
        ASSERT_TRUE(name && amount) << id;
        EXPECT_GE(amount->GetAbsoluteLeft(), name->GetAbsoluteLeft() + name->GetOffsetWidth() + 2)
            << id << ": its count runs into its name";
        if (id == "optin_reward") {
            EXPECT_EQ(name->GetInnerRML().str(), localize("pi_speedup_60m_name"));
            EXPECT_EQ(amount->GetInnerRML().str(), "5");
        } else {
            shown.emplace(name->GetInnerRML().str(), amount->GetInnerRML().str());
        }
    }
    EXPECT_EQ(shown, (std::set<std::pair<std::string, std::string>>{{localize("pi_food_50k_name"), "1"},
                                                                    {localize("pi_speedup_5m_name"), "3"},
                                                                    {localize("pi_speedup_60m_name"), "1"}}));
    // The week's pack keeps the art of the tab's document; the month's pack beside it wears the month's own.
    const auto headerOf = [&](std::int64_t fpId, std::string_view id) {
        const Ref<rml::Element> cell = journey.screen.find("sale_" + std::to_string(fpId));
        const Ref<rml::Element> image = cell ? cell->GetElementById(id) : nullptr;
        return image ? image->GetAttribute("src") : std::string("(absent)");
    };
    EXPECT_EQ(headerOf(kDailyPack, "header_sub_img"), "subtitle_daily7day.svg");
    ASSERT_TRUE(
        client.runUntil([&] { return journey.screen.isVisible("sale_" + std::to_string(kDailyMonthPack)); }, kPatience))
        << storeState(journey);
    for (const auto& [id, art] :
         {std::pair{"header_bg_img", "banner_sale_tall_02.png"}, std::pair{"header_img", "hero_sale_orlin_01.png"},
          std::pair{"header_sub_img", "subtitle_ultimatedaily30day.png"}}) {
        EXPECT_EQ(headerOf(kDailyMonthPack, id), art) << id;
        EXPECT_TRUE(gfx::TextureCache::GetInstance().exists(art)) << art << " is in the sample";
    }
    journey.screen.find("sale_" + std::to_string(kDailyMonthPack))->ScrollIntoView();
    client.frames(5);
    shoot("store_daily_month_pack");

    // The gem store's cards show the gold that each sells.
    openTab(journey, "storefronttab_gemstore");
    const auto gems = [&]() -> Ref<rml::Element> {
        const Ref<rml::Element> cell = journey.screen.find("sale_" + std::to_string(kGemPile));
        return cell ? cell->GetElementById("gold_quantity") : nullptr;
    };
    ASSERT_TRUE(client.runUntil([&] { return gems() && gems()->IsVisible(); }, kPatience)) << storeState(journey);
    client.frames(5);
    shoot("store_gems");
    EXPECT_EQ(gems()->GetInnerRML().str(), "1,200");

    // The gem sales stand two to a page on a strip that pages sideways; the dot under it follows the page shown.
    const auto dotImage = [&](std::size_t position) {
        const Ref<rml::Element> dots = journey.screen.find("dots_container");
        const Ref<rml::Element> dot = dots && position < dots->GetNumChildren() ? dots->GetChild(position) : nullptr;
        const Ref<rml::Element> image = dot ? dot->GetFirstChild() : nullptr;
        return image ? image->GetAttribute("src") : std::string();
    };
    ASSERT_TRUE(client.runUntil([&] { return !dotImage(2).empty(); }, kPatience)) << "a second page's dot";
    EXPECT_EQ(dotImage(0), "pagination_dot_02.png");
    EXPECT_EQ(dotImage(2), "pagination_dot_01.png");
    const auto pileLeft = [&] { return journey.screen.find("sale_" + std::to_string(kGemPile))->GetAbsoluteLeft(); };
    const double firstPage = pileLeft();
    journey.screen.drag("gem_pages", {-400.0f, 0});
    ASSERT_TRUE(client.runUntil([&] { return dotImage(2) == "pagination_dot_02.png"; }, kPatience))
        << "the second page's dot lights up";
    EXPECT_EQ(dotImage(0), "pagination_dot_01.png");
    client.advance(1);
    EXPECT_LT(pileLeft(), firstPage) << "the first page has gone to the left";
    const Ref<rml::Element> strip =
        journey.screen.find("sale_" + std::to_string(kGemPile))->GetParentNode()->GetParentNode();
    ASSERT_GE(strip->GetNumChildren(), 3u);
    EXPECT_EQ(strip->GetChild(2)->GetAbsoluteLeft(), firstPage)
        << "the second page's first card stands where the first page's stood";
    shoot("store_gems_second_page");
    journey.screen.drag("gem_pages", {400.0f, 0});
    ASSERT_TRUE(client.runUntil([&] { return dotImage(0) == "pagination_dot_02.png"; }, kPatience));
    EXPECT_EQ(dotImage(2), "pagination_dot_01.png");

    openTab(journey, "storefronttab_deals");
    ASSERT_TRUE(client.runUntil([&] { return bool(seekSale(journey, kDailyDeal, "buy_button")); }, kPatience))
        << "the deals tab shows its sale after the daily tab";
    client.frames(5);
    shoot("store_deals");

    // The week's deal is a banner among the deals: its gold chests stand highlighted beside a strip of the other items,
    // the lines of what it holds are listed under their title, and its info button tells what the deal is.
    ASSERT_TRUE(client.runUntil([&] { return bool(seekSale(journey, kWeekDeal, "sale_items")); }, kPatience))
        << storeState(journey);
    const auto textsOf = [&](std::string_view listId, std::string_view id) {
        std::vector<std::string> texts;
        for (const char* tag : {"span", "div"})
            for (const Ref<rml::Element>& element : inSale(journey, kWeekDeal, listId)->GetElementsByTagName(tag))
                if (element->GetId() == id)
                    texts.push_back(element->GetInnerText());
        return texts;
    };
    const Ref<rml::Element> featured = inSale(journey, kWeekDeal, "highlighted_item");
    ASSERT_TRUE(featured && featured->IsVisible()) << "the deal's bonus item is highlighted";
    EXPECT_EQ(textsOf("highlighted_item", "item_name"), std::vector<std::string>{localize("pi_gold_100_name")});
    EXPECT_EQ(textsOf("highlighted_item", "item_amount"), std::vector<std::string>{"5"});
    EXPECT_EQ(textsOf("sale_items", "item_name"),
              (std::vector<std::string>{localize("pi_speedup_3h_name"), localize("pi_food_50k_name")}));
    EXPECT_EQ(textsOf("sale_items", "item_amount"), (std::vector<std::string>{"2", "3"}));
    EXPECT_EQ(inSale(journey, kWeekDeal, "info_title")->GetInnerText(), localize("sale_list_title_week_deal"));
    EXPECT_EQ(textsOf("simple_bulletlist", "simple_bulletlist_text"),
              (std::vector<std::string>{localize("sale_list_week_deal_1"), localize("sale_list_week_deal_2")}));
    const Ref<rml::Element> listBox = inSale(journey, kWeekDeal, "info_list_container");
    for (const Ref<rml::Element>& line : inSale(journey, kWeekDeal, "simple_bulletlist")->GetElementsByTagName("span"))
        EXPECT_LE(line->GetAbsoluteTop() + line->GetOffsetHeight(),
                  listBox->GetAbsoluteTop() + listBox->GetOffsetHeight())
            << line->GetInnerText() << ": a listed line stands outside the list's room, where it is not drawn";
    EXPECT_FALSE(inSale(journey, kWeekDeal, "hype_video_container")->IsVisible()) << "the deal has no video";
    // The deal shows off a hero: its name, and what it gives at its last level among the bonuses its showcase lists.
    EXPECT_EQ(inSale(journey, kWeekDeal, "hero_name")->GetInnerText(), "Sela");
    EXPECT_EQ(inSale(journey, kWeekDeal, "hero_info_list")->GetInnerText(), "Troop attack :+20%");
    EXPECT_EQ(inSale(journey, kWeekDeal, "banner_character")->GetAttribute("prefab"), "hero_sela_showcase.qdpf")
        << "the model the display would show";
    journey.screen.find("sale_" + std::to_string(kWeekDeal))->ScrollIntoView();
    client.frames(3);
    shoot("store_week_deal");
    tapInSale(journey, kWeekDeal, "info_icon");
    ASSERT_TRUE(client.runUntil([&] { return bool(journey.screen.find("tooltip_headline")); }, kPatience));
    client.frames(3);
    EXPECT_EQ(journey.screen.find("tooltip_headline")->GetInnerText(), localize("sale_title_week_deal"));
    EXPECT_EQ(journey.screen.find("tooltip_text")->GetInnerText(), localize("sale_subtitle_week_deal"));
    shoot("store_week_deal_info");
    journey.screen.tap("tooltip_close");
    ASSERT_TRUE(client.runUntil([&] { return !journey.screen.find("tooltip_headline"); }, kPatience))
        << "the info closes";

    // The month's pack among the deals is a daily-login sale in a form of its own. Once bought, the day's reward waits
    // beside it to be claimed, and the pack's own sale turns to extending it while its days count down.
    const std::int64_t firstDay = kMonthPack * 100 + 1;
    ASSERT_TRUE(client.runUntil([&] { return bool(seekSale(journey, kMonthPack, "buy_button")); }, kPatience))
        << storeState(journey);
    const auto shownIn = [&](std::int64_t fpId, std::string_view id) {
        const Ref<rml::Element> element = inSale(journey, fpId, id);
        return element ? element->GetInnerText() : std::string("(absent)");
    };
    EXPECT_EQ(shownIn(kMonthPack, "cardlong_header"), localize("sale_header_month_pack"));
    EXPECT_EQ(shownIn(kMonthPack, "sale_text_title"), localize("sale_title_month_pack"));
    EXPECT_EQ(shownIn(kMonthPack, "value_gold_content_text"), " " + localize("sale_month_pack_daily") + " ");
    EXPECT_FALSE(inSale(journey, kMonthPack, "price")->IsClassSet("hide")) << "an unbought pack shows its price";
    client.frames(3);
    shoot("store_month_pack");
    tapInSale(journey, kMonthPack, "buy_button");
    ASSERT_TRUE(client.runUntil([] { return bool(gfx::Alert::Top()); }, kPatience));
    gfx::Alert::Top()->dismiss(gfx::AlertResult::Confirm);
    ASSERT_TRUE(client.runUntil(
        [&] { return shownIn(firstDay, "sale_buy_btn_custom_text") == localize("btn_claim_reward"); }, kPatience))
        << storeState(journey);
    ASSERT_TRUE(client.runUntil(
        [&] { return shownIn(kMonthPack, "sale_buy_btn_custom_text") == localize("sale_extend_btn"); }, kPatience));
    EXPECT_FALSE(inSale(journey, kMonthPack, "countdown_time")->IsClassSet("hide")) << "the pack's days count down";
    journey.screen.find("sale_" + std::to_string(firstDay))->ScrollIntoView(false);
    client.frames(3);
    shoot("store_month_pack_bought");
    tapInSale(journey, firstDay, "buy_button");
    ASSERT_TRUE(client.runUntil([&] { return remaining(firstDay) == 0; }, kPatience)) << "the first day's reward taken";

    // The deals also tell of the spending schedule's first chest: what unlocks it and how many prizes it holds. Its
    // button leads to the exclusive tab, whose purchases count towards it.
    ASSERT_TRUE(client.runUntil(
        [&] { return shownIn(kMetaReward, "sale_buy_btn_recharge_claim") == localize("sale_buy"); }, kPatience))
        << storeState(journey);
    EXPECT_EQ(shownIn(kMetaReward, "collect_meta_2"), " 100  ") << "the sample's first chest opens at 100 gold";
    EXPECT_EQ(shownIn(kMetaReward, "tap_meta_2"), " 2 ");
    EXPECT_EQ(inSale(journey, kMetaReward, "treasure_contents_layout")->GetNumChildren(), 2u);
    journey.screen.find("sale_" + std::to_string(kMetaReward))->ScrollIntoView();
    client.frames(3);
    shoot("store_meta_reward");
    // Its "See all" lists what the sale holds, without a buy button of its own.
    tapInSale(journey, kMetaReward, "see_all_btn");
    ASSERT_TRUE(client.runUntil([&] { return journey.screen.isOpen("promo_see_all_popup.rml"); }, kPatience));
    ASSERT_TRUE(client.runUntil([&] { return !journey.screen.childTexts("contents").empty(); }, kPatience));
    EXPECT_FALSE(journey.screen.isVisible("buy_button"));
    Popup::Close("promo_see_all_popup.rml");
    ASSERT_TRUE(client.runUntil([&] { return !journey.screen.isOpen("promo_see_all_popup.rml"); }, kPatience));
    tapInSale(journey, kMetaReward, "buy_button");
    ASSERT_TRUE(client.runUntil([&] { return bool(seekSale(journey, kLockedChain, "buy_button")); }, kPatience))
        << storeState(journey);

    // Gold bought counts on the schedule; once the first chest is unlocked, the card collects it.
    const int schedule = EmpireSpenderChest::GetSpenderChest()->schedule_id();
    ASSERT_TRUE(client.runUntil([] { return !PurchasingController::GetInstance().getPriceFromStoreId(1005).empty(); },
                                kPatience));
    PurchasingController::GetInstance().purchase(kLuckySale, "1");
    ASSERT_TRUE(client.runUntil([] { return bool(gfx::Alert::Top()); }, kPatience));
    gfx::Alert::Top()->dismiss(gfx::AlertResult::Confirm);
    ASSERT_TRUE(client.runUntil([schedule] { return EmpireSpenderChest::IsChestUnlocked(schedule); }, kPatience));
    if (client.runUntil([&] { return journey.screen.isOpen("spender_reward_unlocked_popup.rml"); }, 5))
        journey.screen.tap("ok_button");
    openTab(journey, "storefronttab_deals");
    ASSERT_TRUE(client.runUntil(
        [&] { return shownIn(kMetaReward, "sale_buy_btn_recharge_claim") == localize("secretgift_collect_btn"); },
        kPatience))
        << shownIn(kMetaReward, "sale_buy_btn_recharge_claim");
    journey.screen.find("sale_" + std::to_string(kMetaReward))->ScrollIntoView();
    tapInSale(journey, kMetaReward, "buy_button");
    ASSERT_TRUE(client.runUntil([&] { return journey.screen.isOpen("msg_popup.rml"); }, kPatience));
    EXPECT_EQ(journey.screen.text("title"), localize("spender_hub_collect_title"));
    ASSERT_TRUE(client.runUntil([&] { return EmpireSpenderChest::GetSpenderChest()->chest_id() > 1; }, kPatience))
        << "the first chest redeemed";
    EXPECT_EQ(shownIn(kMetaReward, "sale_buy_btn_recharge_claim"), localize("spenderchest_collected"));
    client.frames(3);
    shoot("store_meta_reward_collected");
}

} // namespace
} // namespace veldrane
