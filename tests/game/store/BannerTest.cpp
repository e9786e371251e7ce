/*
 * Checks how synced sale records become store banners, both in the rotating strip and embedded in
 * a page. The tests sync sales into a plain player, then read either the controller's current sale
 * or the drawn markup. Time moves through the test client, so rotation, slides and countdowns
 * depend on the exact sequence of advance() calls. Sales that name contextual pages stay out of
 * the rotation and are found by page name; creating such a banner also needs a feature switch,
 * while merely asking whether one exists does not.
 */
#include "game/diagnostics/BIClientController.h"
#include "game/store/EmbeddedContextualBanner.h"
#include "game/store/EmpireInAppSale.h"
#include "game/store/FavorView.h"
#include "game/store/banners/BannerController.h"
#include "game/store/banners/FavorBanner.h"
#include "platform/app/ServerTime.h"
#include "platform/device/ExternalServices.h"
#include "platform/rml/Document.h"
#include "support/PlainPlayer.h"
#include "support/Records.h"
#include "support/Screen.h"
#include "support/ScriptedServer.h"
#include "support/TestClient.h"

#include <gtest/gtest.h>

#include <map>

namespace veldrane {
namespace {

// The bracketed names are filled in per sale, so element ids end in the sale's fp_id: sale 2 draws
// countdown_timer_2. Tests use this to tell which sale is on screen.
constexpr std::string_view kThin = R"(<div class="thin_promo" onclick="[onclick]"><span class="what">[header]</span>
<span id="countdown_timer_[id]"/><span id="price_[id]">[price]</span></div>)";

class BannerTest : public testing::Test {
protected:
    BannerTest() {
        syncPlainPlayer();
        client.writeContent("sale_view_thin_2.rml", kThin);
    }

    // Extra fields are set after the defaults and so replace them. By default a sale expires 30
    // seconds after it is synced, which limits how long a test may advance the clock before its
    // sales run out.
    static void syncSale(std::int64_t fpId, double viewOrder, const Value& extra = {}) {
        Value fields = {{"fp_id", fpId},
                        {"status", 1},
                        {"remaining", 1},
                        {"starts", serverTime()},
                        {"expires", serverTime() + 30},
                        {"allowed_formats", "2"},
                        {"view_id", "thin"},
                        {"view_order", viewOrder},
                        {"store_id", 1},
                        {"favor", fpId * 100}};
        if (extra.isTable())
            for (const auto& [name, value] : extra.fields())
                fields.set(name, value);
        syncRecord("empireinappsale", std::to_string(fpId), fields);
    }
    // Zero stands for no current banner, so the sales in these tests use ids from 1 upwards.
    static std::int64_t current() {
        const Ref<EmpireInAppSale> sale = BannerController::getInstance().getCurrentBanner();
        return sale ? sale->fp_id() : 0;
    }

    TestClient client{{.game = true}};
    Screen screen{client};
};

// The rotation runs upwards by view order, 1, 3, 5, but is entered at 3 and wraps round to 1 after
// 5. An ordinary turn ends by the sixth second and sale 1 asks for ten, so the sale changes at 6,
// 12 and 22 seconds, still inside the 30 seconds before expiry.
TEST_F(BannerTest, BannersTurnInViewOrderEachForItsOwnDelay) {
    syncSale(5, 5);
    syncSale(1, 1, {{"banner_rotation_delay", 10}});
    syncSale(3, 3);
    // With view order 0 this sale and the next would come before the others if they were not
    // filtered out.
    syncSale(7, 0, {{"contextual_pages", "cemetery"}});
    syncSale(8, 0, {{"status", 2}});
    BannerController& banners = BannerController::getInstance();
    banners.forceLoadViews();
    ASSERT_EQ(banners.countBanners(), 3) << "a contextual or ended sale is no banner";
    EXPECT_EQ(current(), 3) << "the first turn comes at once";
    client.advance(5);
    EXPECT_EQ(current(), 3);
    client.advance(1);
    EXPECT_EQ(current(), 5);
    client.advance(6);
    EXPECT_EQ(current(), 1);
    client.advance(6);
    EXPECT_EQ(current(), 1) << "this one stays ten seconds";
    client.advance(4);
    EXPECT_EQ(current(), 3);
}

TEST_F(BannerTest, TheBannerSlidesToTheNextSaleCountsItDownAndReportsItsReferrerFirst) {
    syncSale(1, 1);
    syncSale(2, 2);
    const Ref<UIDocument> page = screen.openMarkup("<div id='holder'/>");
    const Ref<FavorBanner> banner = make<FavorBanner>(BIClientController::kReferrerGoldStore, screen.find("holder"));
    ASSERT_EQ(banner->currentPromo()->fp_id(), 2);
    EXPECT_EQ(screen.find("holder")->GetProperty("display"), "block");
    EXPECT_EQ(screen.text("countdown_timer_2"), "00:30");
    banner->viewWillAppear();
    ASSERT_TRUE(banner->hasTimer());
    client.advance(6.1);
    EXPECT_EQ(banner->inner()->GetNumChildren(), 2u) << "the next sale comes in beside the shown one";
    EXPECT_EQ(banner->state(), FavorBanner::State::ANIMATING);
    client.advance(0.7);
    EXPECT_EQ(banner->state(), FavorBanner::State::STOPPED);
    EXPECT_EQ(banner->inner()->GetNumChildren(), 1u);
    EXPECT_EQ(banner->currentPromo()->fp_id(), 1);
    EXPECT_EQ(screen.text("countdown_timer_1"), "00:24") << "23.2 seconds, rounded up";

    // The referrer is cleared first, so the value read after the click must have been set by that
    // click.
    BIClientController::SetReferrer(BIClientController::kReferrerNone);
    screen.find("holder")->GetElementsByClassName("thin_promo").front()->Click();
    client.frame();
    EXPECT_EQ(BIClientController::GetLastReferrer(), BIClientController::kReferrerGoldStore);

    banner->viewWillDisappear();
    EXPECT_FALSE(banner->hasTimer()) << "a hidden document stops the banner's clock";
    banner->close();
}

// Hooks are stored by raw element address, which the allocator may hand out again. An entry whose
// weak pointer is empty must therefore count as stale; if the address alone decided, the new
// element would be taken for hooked and its clicks would go unreported.
TEST_F(BannerTest, AnElementDrawnWhereAFreedOneWasIsHookedAfresh) {
    screen.openMarkup("<div id='holder'><div id='buy' onclick='noop()'/></div>");
    const Ref<rml::Element> buy = screen.find("buy");
    ReferrerHooks hooks;
    // What the address held before: an element whose clicks were heard and which has since been freed.
    hooks[buy.get()].element = Weak<rml::Element>();
    ReportReferrerOnClicks(screen.find("holder"), BIClientController::kReferrerGoldStore, hooks);
    // The second pass meets the entry that the first one renewed, and the map still holds one
    // entry for the one clickable element.
    ReportReferrerOnClicks(screen.find("holder"), BIClientController::kReferrerGoldStore, hooks);
    EXPECT_EQ(hooks.size(), 1u);

    BIClientController::SetReferrer(BIClientController::kReferrerNone);
    client.allowLog("noop");
    buy->Click();
    client.frame();
    EXPECT_EQ(BIClientController::GetLastReferrer(), BIClientController::kReferrerGoldStore);
}

TEST_F(BannerTest, TheBannerShowsItsSalesPriceOnceTheStorePricesItAfterTheBannerWasDrawn) {
    syncSale(1, 1, {{"store_id", 1001}});
    const Ref<UIDocument> page = screen.openMarkup("<div id='holder'/>");
    const Ref<FavorBanner> banner = make<FavorBanner>(BIClientController::kReferrerGoldStore, screen.find("holder"));
    ASSERT_TRUE(banner->currentPromo());
    EXPECT_EQ(screen.text("price_1"), "") << "the store has not priced the product yet";

    platform::PurchaseService::GetInstance().deliverProducts(
        {{.storeId = "1001", .priceText = "$4.99", .price = 4.99}});
    client.frames(2);
    EXPECT_EQ(screen.text("price_1"), "$4.99");
    EXPECT_EQ(banner->inner()->GetNumChildren(), 1u) << "the banner is drawn again in place, not beside itself";
    banner->close();
}

TEST_F(BannerTest, APageSaleIsPickedAmongTheLowestViewOrderAndCountsDownToZero) {
    // Sale 1 matches by the second name in its list but loses on view order. Sale 2 matches once
    // the spaces round its page name are ignored. Sale 4 merely begins with the page's name, and
    // sale 5 would win with order 0 if its status did not rule it out.
    syncSale(1, 2, {{"contextual_pages", "oracle, cemetery"}});
    syncSale(2, 1, {{"contextual_pages", " cemetery "}, {"expires", serverTime() + 3}});
    syncSale(3, 1, {{"contextual_pages", "cemetery"}, {"expires", serverTime() + 3}});
    syncSale(4, 3, {{"contextual_pages", "cemetery_old"}});
    syncSale(5, 0, {{"contextual_pages", "cemetery"}, {"status", 0}});
    EXPECT_TRUE(EmbeddedContextualBanner::HasContextualSale("cemetery")) << "whatever the feature gate says";
    EXPECT_FALSE(EmbeddedContextualBanner::HasContextualSale("nowhere"));
    const Ref<UIDocument> page = screen.openMarkup("<div id='holder'/>");
    EXPECT_FALSE(EmbeddedContextualBanner::Create(1, screen.find("holder"), "cemetery")) << "the feature is off";

    setFeature("EmbeddedSalesFeature");
    // Sales 2 and 3 tie at view order 1, so both must turn up. With an even pick each is expected
    // about 20 times in 40 draws, and five or fewer of either happens roughly once in a million
    // runs.
    std::map<std::int64_t, int> picked;
    for (int i = 0; i < 40; ++i) {
        std::vector<Ref<EmpireInAppSale>> choices =
            EmbeddedContextualBanner::AllGetContextualSales(FavorView::kFormatThin, "cemetery");
        ++picked[EmbeddedContextualBanner::GetRandomSale(choices)->fp_id()];
    }
    EXPECT_EQ(picked.size(), 2u);
    EXPECT_GT(picked[2], 5);
    EXPECT_GT(picked[3], 5);

    const Ref<EmbeddedContextualBanner> banner = EmbeddedContextualBanner::Create(1, screen.find("holder"), "cemetery");
    ASSERT_TRUE(banner && banner->shown());
    const std::string timer = "countdown_timer_" + std::to_string(banner->shown()->fp_id());
    EXPECT_EQ(screen.text(timer), "00:03");
    client.advance(5);
    EXPECT_EQ(screen.text(timer), "00:00") << "it never shows less than nothing";
}

TEST_F(BannerTest, APageSaleShowsItsPriceOnceTheStorePricesItAfterThePageOpenedAndKeepsCountingDown) {
    setFeature("EmbeddedSalesFeature");
    syncSale(1, 1, {{"contextual_pages", "oracle"}, {"store_id", 1001}, {"expires", serverTime() + 20}});
    const Ref<UIDocument> page = screen.openMarkup("<div id='holder'/>");
    const Ref<EmbeddedContextualBanner> banner = EmbeddedContextualBanner::Create(1, screen.find("holder"), "oracle");
    ASSERT_TRUE(banner && banner->shown());
    EXPECT_EQ(screen.text("price_1"), "") << "the store has not priced the product yet";

    platform::PurchaseService::GetInstance().deliverProducts(
        {{.storeId = "1001", .priceText = "$4.99", .price = 4.99}});
    client.frames(2);
    EXPECT_EQ(screen.text("price_1"), "$4.99");
    EXPECT_EQ(screen.visibleWithClass("thin_promo").size(), 1u) << "drawn in place, not beside itself";
    EXPECT_EQ(banner->shown()->fp_id(), 1);
    // 20 seconds less 5 leaves 15. A redraw that lost its timer would stay at the time it was
    // drawn with.
    client.advance(5);
    EXPECT_EQ(screen.text("countdown_timer_1"), "00:15") << "the countdown runs on in the new drawing";
    banner->close();
}

} // namespace
} // namespace veldrane
