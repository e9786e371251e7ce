/*
 * Checks the specialised sale layouts: progression chains, daily-login packs, gem cards and page
 * dots. Chains and packs are split over several records, where a banner or opt-in sale has its own
 * fp_id and the rewards point to it through optin_sale, so the banner must be synced before its
 * rewards are formatted. The formatters write into elements already on the page, or into a
 * document inside an iframe that the tests then fetch. Each SaleUIData carries timers and
 * observers, so it must outlive its card and be cleared afterwards. Window turns and refreshes are
 * driven by moving the client's clock.
 */
#include "base/Json.h"
#include "framework/core/format/NumberFormatter.h"
#include "framework/engine/Localizator.h"
#include "framework/ui/views/PageView.h"
#include "framework/ui/views/ViewModel.h"
#include "framework/ui/widgets/Toasts.h"
#include "game/quests/gifts/LoginStreakPopupController.h"
#include "game/store/EmpireInAppSale.h"
#include "game/store/PurchasingController.h"
#include "game/store/SalesData.h"
#include "game/store/formatter/SaleFormatUtils.h"
#include "game/store/formatter/SaleUIData.h"
#include "game/store/formatter/SalesFormatter.h"
#include "platform/app/ServerTime.h"
#include "platform/app/ZRNotificationCenter.h"
#include "platform/device/ExternalServices.h"
#include "platform/rml/Document.h"
#include "support/PlainPlayer.h"
#include "support/Records.h"
#include "support/Screen.h"
#include "support/ScriptedServer.h"
#include "support/TestClient.h"

#include <gtest/gtest.h>

namespace veldrane {
namespace {

using namespace SaleFormatUtils;

// The checkmark and the arrow start visible while the flare and the indicator start hidden, so
// formatting has to set the state in both directions.
constexpr std::string_view kNode = R"(<link type="text/rcss" rel="stylesheet" href="theme.rcss"/>
<div class="favor_promo" id="sale_tableview_cell"><div id="sale_text_title"/><div id="claimable_flare" class="hide"/>
<div id="volume_value"/><div id="volume_text"/><div id="checkmark"/><div id="next_arrow"/>
<div id="proceedbanner_size"><div id="indicator" class="hide"/></div>
<div id="buy_button"><span id="price"/><span id="sale_buy_btn_custom_text"/></div></div>)";

// The images have sources of their own. A style that replaces them and a pack that has no style
// can thus be told apart by the source that remains.
constexpr std::string_view kCard = R"(<div id="cell"><div id="card">
<img id="header_bg_img" src="own_bg.png"/><img id="header_img" src="own.png"/><img id="header_sub_img" src="own_sub.png"/>
<div id="price_off_container" class="hide"><img id="price_off_badge"/><span id="price_off_text"/></div>
<div id="reward_status_text"/><div id="reward_timing_text"/>
<div id="day_counter_container" class="hide"><span id="day_counter"/></div><div id="countdown_time"/>
<div id="optin_reward_container"><div id="optin_reward"><img id="item_icon"/><span id="item_amount"/></div></div>
<div id="buy_or_claim_btn"><div id="buy_button"><span id="price"/></div></div>
<div id="extend_btn"><div id="buy_button_extend"/></div>
<div id="reward_item1" class="hide"><img id="item_icon"/><span id="item_amount"/></div></div></div>)";

class SaleLayoutsTest : public testing::Test {
protected:
    SaleLayoutsTest() { syncPlainPlayer(); }

    // Extra fields replace the defaults, and the model is read back after the sync. Syncing an id
    // again updates the same sale, so tests use different ids for sales that must exist side by
    // side.
    static Ref<EmpireInAppSale> sale(std::int64_t fpId, const Value& extra = {}) {
        Value fields = {{"fp_id", fpId},
                        {"status", 1},
                        {"remaining", 2},
                        {"starts", serverTime()},
                        {"expires", serverTime() + 90},
                        {"allowed_formats", "1"},
                        {"view_id", "layout_node"},
                        {"store_id", 1},
                        {"voucher_version", "1"},
                        {"dynamic_elements", "{}"}};
        if (extra.isTable())
            for (const auto& [name, value] : extra.fields())
                fields.set(name, value);
        syncRecord("empireinappsale", std::to_string(fpId), fields);
        return EmpireInAppSale::Get(fpId);
    }
    // Formats one position of a chain and returns the document inside its iframe, or null when
    // none was made. The lookup starts from the cell because all cells repeat the id
    // sales_iframe_container. Index 1 is the banner's place; the default of 2 is an ordinary
    // reward.
    Ref<rml::Document> node(const std::string& cell, const Ref<EmpireInAppSale>& shown, int index = 2, int count = 3) {
        const Ref<SaleUIData> record = SalesFormatter::FormatSaleUIData(shown, false);
        // The formatter receives a reference to the record, and the buttons and clocks of the card
        // go on using it after this method returns, so the fixture keeps it alive.
        records.push_back(record);
        SalesFormatter::formatProgressionSaleContents(screen.find(cell), *record, index, count);
        const Ref<rml::Element> frame = screen.find(cell)->GetElementById("sales_iframe_container");
        return frame && frame->GetFirstChild() ? frame->GetFirstChild()->GetContentDocument() : nullptr;
    }

    TestClient client{{.game = true}};
    Screen screen{client};
    // Declared last and therefore destroyed first: the timers and observers in these records go
    // away before the screen and the client do.
    std::vector<Ref<SaleUIData>> records;
};

TEST_F(SaleLayoutsTest, AProgressionNodeShowsTheStateThatThePlayersOwnProgressGivesIt) {
    client.writeContent("sale_view_layout_node.rml", kNode);
    // The player has VIP level 5, so in the cases below vip_level:5 is just met and vip_level:6 is
    // just missed. The subscription runs well beyond the end of the test.
    syncRecord("UserVip", "1", {{"vip_level", 5}, {"vip_subscription_expires", serverTime() + 1000}});
    // Chain 1 is active because its banner is claimed. Chain 2 could be activated but has not
    // been.
    sale(1, {{"is_bundled", 2}, {"optin_sale", 1}, {"claim_status", PROGRESSION_SALE_CLAIMED}});
    sale(2, {{"is_bundled", 2}, {"optin_sale", 2}, {"claim_status", PROGRESSION_SALE_UNLOCKED}});
    // A chain whose banner asks for more VIP levels than the player has cannot be activated yet.
    sale(3, {{"is_bundled", 2},
             {"optin_sale", 3},
             {"claim_status", PROGRESSION_SALE_LOCKED},
             {"enable_rule", "vip_level:9"}});
    struct Case {
        std::int64_t optin;
        int server;
        std::string rule;
        bool flare;
        std::string style;
        bool checkmark;
    };
    const Ref<UIDocument> page = screen.openMarkup(
        "<div id='c0'><div id='sales_iframe_container'/></div><div id='c1'><div id='sales_iframe_container'/></div>"
        "<div id='c2'><div id='sales_iframe_container'/></div><div id='c3'><div id='sales_iframe_container'/></div>"
        "<div id='c4'><div id='sales_iframe_container'/></div><div id='c5'><div id='sales_iframe_container'/></div>");
    int position = 0;
    // The loop raises the id before use, so the cases become sales 11 to 16 in cells c0 to c5. The
    // clicks further down rely on these numbers.
    std::int64_t fpId = 10;
    for (const Case& each : {
             // Most rewards arrive as locked from the server, yet the first two are drawn as
             // claimable, because the rule is checked against the player's own level. An empty
             // rule is not taken as met: it leaves the reward grey. The last case meets its rule
             // but stays grey because of its chain.
             Case{1, PROGRESSION_SALE_LOCKED, "vip_level:5", true, "base_btn_bg", false},
             Case{2, PROGRESSION_SALE_LOCKED, "vip_level:5", true, "base_btn_bg", false},
             Case{1, PROGRESSION_SALE_LOCKED, "vip_level:6", false, "base_btn_bg_grey", false},
             Case{1, PROGRESSION_SALE_LOCKED, "", false, "base_btn_bg_grey", false},
             Case{1, PROGRESSION_SALE_CLAIMED, "", false, "hide", true},
             Case{3, PROGRESSION_SALE_LOCKED, "vip_level:5", false, "base_btn_bg_grey", false},
         }) {
        const Ref<rml::Document> document =
            node("c" + std::to_string(position++),
                 sale(++fpId, {{"is_bundled", 2},
                               {"optin_sale", each.optin},
                               {"claim_status", each.server},
                               {"free_claim_rule", each.rule},
                               {"contents", Value::list({{{"uid", "pi_food_50k"}, {"amount", 2}}})}}));
        ASSERT_TRUE(document) << fpId;
        const Ref<rml::Element> button = document->GetElementById("buy_button");
        // The flare and the button style are checked together, since a reward that shines while
        // its button is grey would contradict itself.
        EXPECT_EQ(!document->GetElementById("claimable_flare")->IsClassSet("hide"), each.flare) << fpId;
        EXPECT_TRUE(button->IsClassSet(each.style)) << fpId << " " << button->GetClassNames();
        EXPECT_EQ(!document->GetElementById("checkmark")->IsClassSet("hide"), each.checkmark) << fpId;
        EXPECT_EQ(document->GetElementById("volume_value")->GetInnerText(), "50,000 Food x2");
    }
    // The first case is claimable: the chain's banner is bought and the VIP level is met.
    EXPECT_EQ(client.server().count("purchase/redeem"), 0);
    // Formatting the cell again replaces its document, so the button has to be taken from the
    // returned one and not from a document of the loop.
    const Ref<rml::Document> first = node("c0", EmpireInAppSale::Get(11));
    first->GetElementById("buy_button")->Click();
    client.frame();
    EXPECT_EQ(client.server().count("purchase/redeem"), 1);
    // The second is met but its chain is not active: a toast, no claim.
    const Ref<rml::Document> second = node("c1", EmpireInAppSale::Get(12));
    second->GetElementById("buy_button")->Click();
    client.frame();
    EXPECT_EQ(client.server().count("purchase/redeem"), 1);
    EXPECT_EQ(Toasts::getToasts().back().unlocalized_title, "sales_toast_activation_required");
    // The reward of the chain that cannot be activated offers nothing to claim.
    const std::size_t toasts = Toasts::getToasts().size();
    // A grey button must stay silent. Comparing the number of toasts catches a repeated message,
    // which the last toast's title alone would not show.
    const Ref<rml::Document> locked = node("c5", EmpireInAppSale::Get(16));
    locked->GetElementById("buy_button")->Click();
    client.frame();
    EXPECT_EQ(client.server().count("purchase/redeem"), 1);
    EXPECT_EQ(Toasts::getToasts().size(), toasts);
}

// Formats the same banner twice, as happens when a list is drawn again. The mark animates on the
// first drawing; later it must stand still, or it would replay with every refresh.
TEST_F(SaleLayoutsTest, TheBannerOfAnActiveChainAnimatesItsMarkOnlyAtFirst) {
    client.writeContent("sale_view_layout_node.rml", kNode);
    const Ref<EmpireInAppSale> banner =
        sale(1, {{"is_bundled", 2}, {"optin_sale", 1}, {"claim_status", PROGRESSION_SALE_CLAIMED}});
    const Ref<UIDocument> page = screen.openMarkup("<div id='c'><div id='sales_iframe_container'/></div>");
    // Index 1 puts the banner at the head of the chain, which also gives its cell the first_sale
    // class.
    Ref<rml::Document> document = node("c", banner, 1);
    ASSERT_TRUE(document);
    EXPECT_TRUE(screen.find("c")->IsClassSet("first_sale"));
    EXPECT_TRUE(document->GetElementById("buy_button")->IsClassSet("hide")) << "a bought banner sells nothing";
    EXPECT_TRUE(document->GetElementById("indicator")->IsClassSet("proceedbanner_indicator_ani"));
    EXPECT_TRUE(document->GetElementById("proceedbanner_size")->IsClassSet("is_active"));
    // Three seconds pass before the second drawing, so the first animation is over by then.
    client.advance(3);
    document = node("c", banner, 1);
    EXPECT_FALSE(document->GetElementById("indicator")->IsClassSet("proceedbanner_indicator_ani"));
    EXPECT_TRUE(document->GetElementById("indicator")->IsClassSet("proceedbanner_indicator_fixed"));
}

TEST_F(SaleLayoutsTest, ABoughtDailyLoginPackCountsItsWindowAndRefreshesTheListsAndItsStreakAfterIt) {
    // The singleton is created before the window turns; both tests that expect a
    // login_streak/refresh_sale request begin this way.
    LoginStreakPopupController::GetInstance();
    const double now = serverTime();
    // Two days and one hour have passed since the start. With windows of one day, the player is
    // one hour into the third, which leaves 23 hours on the countdown.
    const double starts = now - (86400 * 2 + 3600);
    const Ref<EmpireInAppSale> optIn = sale(1, {{"is_bundled", 3}, {"store_id", 1001}});
    // Its optin_sale refers to sale 1, and the existence of this day's sale is what makes the card
    // show a bought pack.
    const Ref<EmpireInAppSale> day = sale(2, {{"is_bundled", 3},
                                              {"optin_sale", 1},
                                              {"total_rewards", 30},
                                              {"all_claim_starts", starts},
                                              {"all_claim_ends", now + 86400 * 2.5},
                                              {"reward_window", 86400},
                                              {"preview_uid", "streak_daily_30"},
                                              {"contents", Value::list({{{"uid", "pi_food_50k"}, {"amount", 1}}})}});
    const Ref<UIDocument> page = screen.openMarkup(std::string(kCard));
    const Ref<SaleUIData> record = SalesFormatter::FormatSaleUIData(day, false);
    SalesFormatter::formatDailyLoginCard(screen.find("cell"), *record);
    EXPECT_EQ(screen.find("header_img")->GetAttribute("src"), "hero_sale_orlin_01.png") << "a 30-day pack";
    EXPECT_EQ(screen.text("countdown_time"), "23:00:00");
    // The remaining 2.5 days count as 3. The whole span from start to end is 4 days and 13 hours,
    // which counts as 5; the 30 of total_rewards plays no part here.
    EXPECT_EQ(screen.text("day_counter"), "3 of 5 days left");
    // A bought card shows the day's reward in place of the opt-in reward. The unbought pack
    // further down shows the opt-in container instead.
    EXPECT_FALSE(screen.find("reward_item1")->IsClassSet("hide"));
    EXPECT_TRUE(screen.find("optin_reward_container")->IsClassSet("hide"));

    int refreshes = 0;
    const Connection refreshed =
        ZRNotificationCenter::GetInstance().addObserver(SalesData::kRefreshNotification, [&refreshes] { ++refreshes; });
    // This stops half a second after the window's end, where nothing may be refreshed yet. Another
    // 1.5 seconds reach the two-second mark, and then the lists and the streak are refreshed once
    // each.
    client.skip(3600 * 23 + 0.5);
    EXPECT_EQ(refreshes, 0);
    client.advance(1.5);
    EXPECT_EQ(refreshes, 1) << "two seconds after the window's end";
    ASSERT_EQ(client.server().count("login_streak/refresh_sale"), 1);
    // The request identifies the streak by the sale's preview_uid and not by its fp_id.
    EXPECT_EQ(client.server().last("login_streak/refresh_sale").params["streak_uid"].text(), "streak_daily_30");
    // Clear accepts a null element when just the record's timers and observers have to be
    // released.
    SalesFormatter::Clear(nullptr, *record);
    EXPECT_FALSE(record->remain_timer.isActive());
    (void)optIn;
}

/// The day's sale leaves the list as its window ends, and the card formatted in its place a moment later still
/// refreshes the lists for that turn, where counting from the new window would have put it off by a day.
TEST_F(SaleLayoutsTest, ACardFormattedJustAfterAWindowsTurnStillRefreshesForThatTurn) {
    LoginStreakPopupController::GetInstance();
    const double now = serverTime();
    sale(1, {{"is_bundled", 3}, {"store_id", 1001}});
    // The first window ended one second ago, so the refresh belonging to that turn is still due in
    // one second, while the visible countdown already runs towards the next turn.
    const Ref<EmpireInAppSale> day = sale(3, {{"is_bundled", 3},
                                              {"optin_sale", 1},
                                              {"total_rewards", 7},
                                              {"all_claim_starts", now - 86400 - 1},
                                              {"all_claim_ends", now + 86400 * 5},
                                              {"reward_window", 86400},
                                              {"preview_uid", "streak_daily_30"},
                                              {"contents", Value::list({{{"uid", "pi_food_50k"}, {"amount", 1}}})}});
    const Ref<UIDocument> page = screen.openMarkup(std::string(kCard));
    const Ref<SaleUIData> record = SalesFormatter::FormatSaleUIData(day, false);
    SalesFormatter::formatDailyLoginCard(screen.find("cell"), *record);
    EXPECT_EQ(screen.text("countdown_time"), "23:59:59") << "the countdown runs to the end of the new window";

    int refreshes = 0;
    const Connection refreshed =
        ZRNotificationCenter::GetInstance().addObserver(SalesData::kRefreshNotification, [&refreshes] { ++refreshes; });
    // Now 1.5 seconds lie between the turn and the clock, still short of two. The next step makes
    // it 2.5, and the refresh must have come.
    client.advance(0.5);
    EXPECT_EQ(refreshes, 0);
    client.advance(1);
    EXPECT_EQ(refreshes, 1) << "two seconds after the turn that has just passed";
    EXPECT_EQ(client.server().count("login_streak/refresh_sale"), 1);
    // A timer that kept counting from the old turn would fire again within these ten seconds.
    client.advance(10);
    EXPECT_EQ(refreshes, 1) << "the next refresh waits for the next turn";
    SalesFormatter::Clear(nullptr, *record);
}

TEST_F(SaleLayoutsTest, AnUnboughtPackShowsItsDiscountAndItsPrice) {
    // The price is delivered before the card is formatted, so this test does not depend on a later
    // redraw to show it.
    platform::PurchaseService::GetInstance().deliverProducts(
        {{.storeId = "1001", .priceText = "$4.99", .price = 4.99}});
    client.frame();
    // There is no day's sale that refers to this one, so the card is drawn as an offer to buy.
    const Ref<EmpireInAppSale> optIn = sale(1, {{"is_bundled", 3},
                                                {"store_id", 1001},
                                                {"total_rewards", 14},
                                                {"slash_price_multiplier", 2},
                                                {"all_claim_ends", serverTime() + 86400 * 7}});
    const Ref<UIDocument> page = screen.openMarkup(std::string(kCard));
    const Ref<SaleUIData> record = SalesFormatter::FormatSaleUIData(optIn, false);
    // A pack of 14 days has no pictures of its own, so the formatter logs this and leaves the
    // card's images as they are. The message is expected and must be allowed before formatting.
    client.allowLog("A daily-login pack of 14 days has no style of its own");
    SalesFormatter::formatDailyLoginCard(screen.find("cell"), *record);
    EXPECT_EQ(screen.find("header_img")->GetAttribute("src"), "own.png");
    EXPECT_FALSE(screen.find("price_off_container")->IsClassSet("hide"));
    // A slash multiplier of 2 means the pack is worth twice its price, so the discount is 1 - 1/2,
    // or 50%.
    EXPECT_EQ(screen.text("price_off_text"), "50% off");
    EXPECT_EQ(screen.text("price"), "$4.99");
    EXPECT_TRUE(screen.find("extend_btn")->IsClassSet("hide"));
    EXPECT_FALSE(screen.find("optin_reward_container")->IsClassSet("hide"));
}

// Compares two day rewards that differ in claim_starts alone: one opened a minute ago, the other
// opens in ten minutes. Both show a clock, but just the open one shows a button.
TEST_F(SaleLayoutsTest, TheDaysRewardIsClaimedFromItsSaleOnceItsClaimOpensAndWaitsHiddenBeforeThat) {
    constexpr std::string_view kDay = R"(<link type="text/rcss" rel="stylesheet" href="theme.rcss"/>
<div class="favor_promo" id="sale_tableview_cell"><div id="sale_text_title"/><div id="countdown_time" class="hide"/>
<div id="buy_button" class="base_btn_bg"><span id="price"/><span id="sale_buy_btn_custom_text"/></div></div>)";
    client.writeContent("sale_view_daily_day.rml", kDay);
    const double now = serverTime();
    sale(1, {{"is_bundled", 3}, {"store_id", 1001}, {"view_id", "daily_day"}, {"claim_status", 3}});
    // Syncs a day of the pack, formats it into the cell with the same number and returns the
    // document in its iframe, or null if the cell stayed empty. The record goes into the fixture's
    // list so that a later click still finds it alive.
    const auto format = [&](std::int64_t fpId, double claimStarts) {
        const Ref<EmpireInAppSale> day = sale(fpId, {{"is_bundled", 3},
                                                     {"optin_sale", 1},
                                                     {"view_id", "daily_day"},
                                                     {"total_rewards", 7},
                                                     {"all_claim_starts", now - 86400},
                                                     {"all_claim_ends", now + 86400 * 6},
                                                     {"reward_window", 86400},
                                                     {"claim_starts", claimStarts}});
        const Ref<SaleUIData> record = SalesFormatter::FormatSaleUIData(day, false);
        records.push_back(record);
        SalesFormatter::formatDailyLoginSale(screen.find("cell_" + std::to_string(fpId)), *record);
        const Ref<rml::Element> frame = screen.find("cell_" + std::to_string(fpId))->GetFirstChild();
        return frame ? frame->GetContentDocument() : nullptr;
    };
    const Ref<UIDocument> page = screen.openMarkup("<div id='cell_2'/><div id='cell_3'/>");

    // Opened 60 seconds ago, so the claim button must be green and carry the claim text in place
    // of a price.
    const Ref<rml::Document> open = format(2, now - 60);
    ASSERT_TRUE(open);
    const Ref<rml::Element> claim = open->GetElementById("buy_button");
    EXPECT_TRUE(claim->IsClassSet("base_btn_bg_green"));
    EXPECT_FALSE(claim->IsClassSet("hide"));
    EXPECT_EQ(open->GetElementById("sale_buy_btn_custom_text")->GetInnerText(), localize("btn_claim_reward"));
    EXPECT_FALSE(open->GetElementById("countdown_time")->IsClassSet("hide")) << "the claim period counts down";
    claim->Click();
    client.frame();
    // The request must carry the id of the day's sale, 2, and not that of the opt-in sale 1 it
    // belongs to.
    ScriptedRequest& redeem = client.server().next("purchase/redeem");
    EXPECT_EQ(redeem.params["fp_id"], "2") << "the day's own free sale";
    // The answer leaves nothing remaining of sale 2, and the frame after it lets the client take
    // this in before the next day is formatted.
    redeem.answer({}, Value{{"empireinappsale", Value{{"2", Value{{"remaining", 0}}}}}});
    client.frame();

    // The daily window is already running here, so the hidden button follows from claim_starts and
    // not from the window.
    const Ref<rml::Document> ahead = format(3, now + 600);
    ASSERT_TRUE(ahead);
    EXPECT_TRUE(ahead->GetElementById("buy_button")->IsClassSet("hide")) << "nothing to claim before its time";
    EXPECT_FALSE(ahead->GetElementById("countdown_time")->IsClassSet("hide"));
    // Clearing by hand stops the clocks of both days before the page they draw on is released.
    for (const Ref<SaleUIData>& record : records)
        SalesFormatter::Clear(nullptr, *record);
}

TEST_F(SaleLayoutsTest, AnUnboughtPacksSaleShowsItsTextPairsAsTextsAndItsPrice) {
    const double now = serverTime();
    // Each text pair joins an element id to a localization key, so the texts on the page must be
    // the localized strings and never the keys themselves.
    const Ref<EmpireInAppSale> pack =
        sale(1, {{"is_bundled", 3},
                 {"view_id", "daily_login_pack"},
                 {"store_id", 1001},
                 {"total_rewards", 30},
                 {"all_claim_ends", now + 7200},
                 {"text_pairs", "sale_text_header:sale_header_month_pack,sale_text_title:sale_title_month_pack,"
                                "value_gold_content_text:sale_month_pack_daily"}});
    const Ref<UIDocument> page = screen.openMarkup("<div id='cell' style='width: 400px;'/>");
    const Ref<SaleUIData> record = SalesFormatter::FormatSaleUIData(pack, false);
    records.push_back(record);
    // The view id has no part in this: the template follows from the sale being bundled as a daily
    // login. It is asserted because the layout formatted next depends on it.
    ASSERT_EQ(record->template_id, "daily_login");
    SalesFormatter::formatDailyLoginSale(screen.find("cell"), *record);
    const Ref<rml::Element> frame = screen.find("cell")->GetFirstChild();
    const Ref<rml::Document> shown = frame ? frame->GetContentDocument() : nullptr;
    ASSERT_TRUE(shown);
    const auto text = [&](const char* id) { return shown->GetElementById(id)->GetInnerText(); };
    EXPECT_EQ(text("cardlong_header"), localize("sale_header_month_pack"));
    EXPECT_EQ(text("sale_text_title"), localize("sale_title_month_pack"));
    // The formatter puts a space on either side of this text, so the expected value needs both.
    EXPECT_EQ(text("value_gold_content_text"), " " + localize("sale_month_pack_daily") + " ");
    EXPECT_EQ(text("value_gold_text"), localize("sale_receive_text"));
    // The validity comes from all_claim_ends, 7200 seconds ahead, and not from the sale's own
    // expiry after 90 seconds.
    EXPECT_EQ(text("validity_text"), localize("validity_label_time", {{"time", NumberFormatter::formatTimer(7200)}}));
    EXPECT_FALSE(shown->GetElementById("price")->IsClassSet("hide")) << "an unbought pack shows its price";
    // Price and custom text share the button, so one has to be hidden when the other shows. For a
    // day that can be claimed it is the other way round.
    EXPECT_TRUE(shown->GetElementById("sale_buy_btn_custom_text")->IsClassSet("hide"));
    for (const Ref<SaleUIData>& each : records)
        SalesFormatter::Clear(nullptr, *each);
}

TEST_F(SaleLayoutsTest, AGemCardCountsPacksAsTheirUnitsAndPlaysTheCollectAnimationOfItsOwnSaleOnly) {
    const Ref<UIDocument> page = screen.openMarkup(
        "<div id='card'><div id='gold_quantity'/><div id='price'/><div id='buy_btn'><div id='buy_button'/></div>"
        "<img id='top_art'/><img id='badge_top_left' class='hide'/><span id='badge_top_left_text'>own</span></div>");
    // The dynamic elements give the badge an image but no text. That is not enough to reveal it,
    // and the text already in the markup must not be wiped.
    const Ref<SaleUIData> record =
        SalesFormatter::FormatSaleUIData(sale(1, {{"contents", Value::list({{{"uid", "pi_food_50k"}, {"amount", 3}}})},
                                                  {"dynamic_elements", R"({"badge_top_left": {"img": "badge.png"}})"}}),
                                         false);
    SalesFormatter::formatGoldStoreSale(screen.find("card"), *record);
    // Three packs of 50,000 are shown as one total of 150,000, whereas a progression node keeps
    // pack and count apart as "50,000 Food x2".
    EXPECT_EQ(screen.text("gold_quantity"), "150,000");
    EXPECT_TRUE(screen.find("badge_top_left")->IsClassSet("hide")) << "a badge without text stays as it was";
    EXPECT_EQ(screen.text("badge_top_left_text"), "own");

    // Redeem notices go to all listeners, so the card has to compare sale_fp_id with its own sale.
    // Without that, every gem card on the page would play its animation for a single purchase.
    ZRNotificationCenter::GetInstance().post(PurchasingController::kRedeemSuccess,
                                             {{"sale_fp_id", 2}, {"contents", "[]"}});
    client.frame();
    EXPECT_FALSE(PageView::GetPopup("collect_animation")) << "another sale's redeem";
    EXPECT_FALSE(screen.isOpen("v_collect_animation.rml"));
    // The contents travel as JSON text inside the notice. With the matching id 1, the animation
    // opens on the next frame.
    ZRNotificationCenter::GetInstance().post(
        PurchasingController::kRedeemSuccess,
        {{"sale_fp_id", 1}, {"contents", R"([{"uid": "pi_food_50k", "amount": 3}])"}});
    client.frame();
    EXPECT_TRUE(screen.isOpen("v_collect_animation.rml"));
    // The gem card has its own clearing method, and it must drop the redeem observer, or a removed
    // card would still react to later purchases.
    SalesFormatter::GoldStoreSaleClear(nullptr, *record);
    EXPECT_FALSE(record->on_sale_redeem.connected());
}

// Dots and spacers alternate in the container, so the dot for page n is child 2n, counting pages
// from 0. With four dots the valid positions are 0, 2, 4 and 6.
TEST_F(SaleLayoutsTest, PageDotsFollowTheHorizontalPage) {
    const Ref<UIDocument> page = screen.openMarkup(
        "<div id='tab'><div id='dots_container'><div><img/></div><div/><div><img/></div><div/><div><img/></div><div/>"
        "<div><img/></div></div></div>");
    SalesFormatter::formatHorizontalScrollPageDots(screen.find("tab"));
    // Works for the even positions alone: a spacer has no child to read an image from.
    const auto dot = [&](std::size_t position) {
        return screen.find("dots_container")->GetChild(position)->GetFirstChild()->GetAttribute("src");
    };
    // The event is sent to the tab and not to the dots, so the formatter must have attached its
    // listener there. Page 1 lights child 2.
    screen.find("tab")->DispatchEvent("horizontalpage", {{"page", 1}});
    EXPECT_EQ(dot(2), "pagination_dot_02.png");
    EXPECT_EQ(dot(0), "pagination_dot_01.png");
    EXPECT_EQ(dot(4), "pagination_dot_01.png");
    // Moving on to page 2 must light child 4 and also dim child 2 again. Checking the neighbours
    // shows that exactly the current dot is lit among those tested.
    screen.find("tab")->DispatchEvent("horizontalpage", {{"page", 2}});
    EXPECT_EQ(dot(4), "pagination_dot_02.png");
    EXPECT_EQ(dot(2), "pagination_dot_01.png");
    EXPECT_EQ(dot(6), "pagination_dot_01.png");
}

} // namespace
} // namespace veldrane
