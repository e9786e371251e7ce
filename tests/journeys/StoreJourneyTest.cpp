#include "base/Json.h"
#include "framework/data/GameFeatureProvince.h"
#include "framework/data/User.h"
#include "framework/engine/Localizator.h"
#include "framework/net/Net.h"
#include "framework/net/NetSession.h"
#include "framework/scene/SceneManager.h"
#include "framework/scene/navigation/DocumentStack.h"
#include "framework/scene/navigation/UINavScene.h"
#include "framework/ui/widgets/Popup.h"
#include "framework/ui/widgets/Toasts.h"
#include "game/alliance/AllianceController.h"
#include "game/buildings/model/SyncedBuilding.h"
#include "game/city/City.h"
#include "game/cityscene/CityScene.h"
#include "game/items/EmpireInventory.h"
#include "game/items/icons/ItemDenomUtils.h"
#include "game/store/EmpireInAppSale.h"
#include "game/store/GoldButtonBadge.h"
#include "game/store/GoldStoreManager.h"
#include "game/store/GoldStoreScene.h"
#include "game/store/PurchasingController.h"
#include "game/store/banners/BannerController.h"
#include "game/store/chests/EmpireSpenderChest.h"
#include "game/store/formatter/SaleFormatUtils.h"
#include "platform/app/NotificationNames.h"
#include "platform/app/ServerTime.h"
#include "platform/app/ZRNotificationCenter.h"
#include "platform/device/ExternalServices.h"
#include "platform/gfx/Alert.h"
#include "platform/gfx/TextureCache.h"
#include "platform/gfx/Window.h"
#include "platform/rml/Document.h"
#include "support/CityTaps.h"
#include "support/Journey.h"
#include "support/Meetings.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <set>
#include <string>
#include <vector>

namespace veldrane {
namespace {

constexpr double kPatience = 60;
constexpr std::int64_t kGiveaway = 9001;
constexpr std::int64_t kBundle = 9002;

constexpr std::int64_t kChain = 9007;
constexpr std::int64_t kChainReward = 9008;
constexpr std::int64_t kLockedChain = 9010;
constexpr std::int64_t kGemPile = 9005;
constexpr std::int64_t kDailyPack = 9012;
constexpr std::int64_t kDailyDeal = 9004;
constexpr std::int64_t kMonthPack = 9016;
/// The month's pack on the daily tab, a card of its own.
constexpr std::int64_t kDailyMonthPack = 9050;
constexpr std::int64_t kMetaReward = 9017;
constexpr std::int64_t kWeekDeal = 9018;
constexpr std::int64_t kSmallCard = 9032;
constexpr std::int64_t kWeekPreview = 9036;
/// The scholar's chain: its banner waits for an academy of level 20, its rewards for scholarship at level 5, for Arin
/// at level 30 and for a million power.
constexpr std::int64_t kScholarChain = 9041;
constexpr std::int64_t kScholarRewards[] = {9042, 9043, 9044};
/// The lucky chest sale, whose gold counts on the spending schedule.
constexpr std::int64_t kLuckySale = 9006;
/// The sale that the oracle temple's page shows.
constexpr std::int64_t kOracleSale = 9015;

/// With VELDRANE_SCREENSHOTS set, the screen goes into that folder.
void shoot(const std::string& name) {
    if (const char* folder = std::getenv("VELDRANE_SCREENSHOTS"))
        gfx::Window::GetInstance().saveScreenshot(std::string(folder) + "/" + name + ".png");
}

int claimState(std::int64_t fpId) {
    const Ref<EmpireInAppSale> sale = EmpireInAppSale::Get(fpId);
    return sale ? sale->claim_status() : -1;
}

/// An element of the sale's own document in the store's list.
Ref<rml::Element> inSale(Journey& journey, std::int64_t fpId, std::string_view id) {
    const Ref<rml::Element> cell = journey.screen.find("sale_" + std::to_string(fpId));
    if (!cell || !cell->IsElementReallyVisible())
        return nullptr;
    for (const Ref<rml::Element>& frame : cell->GetElementsByTagName("iframe"))
        if (const Ref<rml::Document> document = frame->GetContentDocument())
            if (Ref<rml::Element> found = document->GetElementById(id))
                return found;
    return nullptr;
}

/// The same, scrolled to as a player would: the list makes cells only for the sales near its view, so each call
/// that finds nothing moves the list a little further down, and from its foot back to its head.
Ref<rml::Element> seekSale(Journey& journey, std::int64_t fpId, std::string_view id) {
    if (journey.screen.isVisible("sale_" + std::to_string(fpId)))
        if (Ref<rml::Element> found = inSale(journey, fpId, id))
            return found;
    if (const Ref<rml::Element> list = journey.screen.find("sales_table"); list && list->IsElementReallyVisible()) {
        const bool atFoot = list->GetScrollTop() + list->GetClientHeight() >= list->GetScrollHeight() - 1;
        journey.screen.drag("sales_table", {0, atFoot ? 3000.0f : -200.0f});
        journey.client.advance(0.3);
    }
    return nullptr;
}

/// The store tab of that name, tapped.
void openTab(Journey& journey, std::string_view name) {
    for (const EmpireInAppSale::Tab& tab : EmpireInAppSale::GetTabs())
        if (tab.tab_name == name)
            journey.screen.tap("tab_" + std::to_string(tab.tab_id));
    journey.client.frames(3);
}

/// What the store shows, for a failure's message: its tabs, the one chosen, and the cells of its list with what each
/// holds.
std::string storeState(Journey& journey) {
    std::string text = "tabs:";
    for (const EmpireInAppSale::Tab& tab : EmpireInAppSale::GetTabs()) {
        const Ref<rml::Element> element = journey.screen.find("tab_" + std::to_string(tab.tab_id));
        text += " " + tab.tab_name + (!element ? "(absent)" : element->IsClassSet("selected") ? "(chosen)" : "");
    }
    text += "; cells:";
    if (const Ref<rml::Element> list = journey.screen.find("store_list"))
        for (const Ref<rml::Element>& cell : list->GetElementsByTagName("div"))
            if (const std::string id = cell->GetId(); id.starts_with("sale_") && id.find('{') == std::string::npos)
                text += " " + id + (cell->GetNumChildren() == 0 ? "(empty)" : "");
    return text;
}

/// Brings the sale's element into view and clicks it.
void tapInSale(Journey& journey, std::int64_t fpId, std::string_view id) {
    ASSERT_TRUE(journey.client.runUntil([&] { return bool(seekSale(journey, fpId, id)); }, kPatience))
        << fpId << "/" << id << ": " << storeState(journey);
    inSale(journey, fpId, id)->Click();
}

/// Whether the store has counted the sale as seen in this visit and not reported it yet.
bool seen(std::int64_t fpId) {
    return std::ranges::count(GoldStoreManager::GetInstance().pending(), fpId) > 0;
}

double remaining(std::int64_t fpId) {
    const Ref<EmpireInAppSale> sale = EmpireInAppSale::Get(fpId);
    return sale ? sale->remaining() : -1;
}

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

/// A tap on the store's banner shows its sale in the store's list, where the store scrolls to it.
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
    // The banner's countdown carries the id of its sale.
    std::int64_t shownSale = 0;
    for (const Ref<rml::Element>& each : shownBanner()->GetElementsByTagName("div"))
        if (const std::string id = each->GetId(); id.starts_with("countdown_timer_"))
            shownSale = std::stoll(id.substr(std::string_view("countdown_timer_").size()));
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

    // The spending streak leads the sales, and its chest shows what the streak's end pays.
    ASSERT_TRUE(journey.screen.isVisible("streak_progress_bar"));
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
    EXPECT_EQ(days.front(), (std::pair<std::string, std::string>("Day 1", "2 " + localize("pi_speedup_1m_name"))));
    EXPECT_EQ(days.back(), (std::pair<std::string, std::string>("Day 7", "1 " + localize("pi_speedup_60m_name"))));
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
    ASSERT_TRUE(client.runUntil([&] { return shown(kDailyDeal); }, kPatience)) << storeState(journey);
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

/// The position of the shop's tab of that text, from 1; 0 when the row has none.
int shopTab(Journey& journey, std::string_view text) {
    for (int position = 1; journey.screen.find("shop_tab_" + std::to_string(position)); ++position)
        if (journey.screen.text("shop_tab_" + std::to_string(position)).find(text) != std::string::npos)
            return position;
    return 0;
}

int shopSubtab(Journey& journey, std::string_view text) {
    for (int position = 1; journey.screen.find("shop_subtab_" + std::to_string(position)); ++position)
        if (journey.screen.text("shop_subtab_" + std::to_string(position)).find(text) != std::string::npos)
            return position;
    return 0;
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
