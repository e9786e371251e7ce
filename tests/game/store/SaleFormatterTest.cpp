/*
 * Checks how a sale record is turned into a formatted card. FormatSaleUIData picks the layout and
 * fills a SaleUIData, Render turns view markup into a cached document inside an element, and
 * RenderAndFormat does the rendering and then fills in texts, badges, clocks and the buy button.
 * The SaleUIData also holds the timers and observers of its card, which Clear has to release. The
 * remaining tests cover the contents strip, the checks made on the client before a claim is sent,
 * and the toast texts for unmet rules.
 */
#include "base/Json.h"
#include "framework/engine/Localizator.h"
#include "framework/ui/widgets/Toasts.h"
#include "game/store/EmpireInAppSale.h"
#include "game/store/PurchasingController.h"
#include "game/store/formatter/RMLSalesFormatterVariant.h"
#include "game/store/formatter/SaleFormatUtils.h"
#include "game/store/formatter/SaleUIData.h"
#include "game/store/formatter/SalesFormatter.h"
#include "platform/app/ServerTime.h"
#include "platform/app/ZRNotificationCenter.h"
#include "platform/rml/Document.h"
#include "platform/storage/FileManager.h"
#include "platform/storage/Files.h"
#include "support/PlainPlayer.h"
#include "support/Records.h"
#include "support/Screen.h"
#include "support/ScriptedServer.h"
#include "support/TestClient.h"

#include <gtest/gtest.h>

#include <utility>

namespace veldrane {
namespace {

// The badge and the time limit start with the hide class, so a test can tell whether formatting
// revealed them or left them alone.
constexpr std::string_view kView = R"(<link type="text/rcss" rel="stylesheet" href="theme.rcss"/>
<div class="favor_promo" id="sale_tableview_cell"><div id="sale_text_title"/><div id="percent_badge_container"
class="hide"><span id="percent_text"/></div><div id="time_limit" class="hide"><span id="countdown_time"/></div>
<div id="buy_button"><span id="price"/></div></div>)";

class SaleFormatterTest : public testing::Test {
protected:
    SaleFormatterTest() { syncPlainPlayer(); }

    // Writes the record and returns the model object read back by its id, so tests work on what
    // the sync produced and not on the raw fields. Extra fields replace the defaults of the same
    // name. The default expiry of 90 seconds is what the countdown tests expect to read as 01:30.
    static Ref<EmpireInAppSale> sale(std::int64_t fpId, const Value& extra = {}) {
        Value fields = {{"fp_id", fpId},
                        {"status", 1},
                        {"remaining", 2},
                        {"starts", serverTime()},
                        {"expires", serverTime() + 90},
                        {"allowed_formats", "1"},
                        {"view_id", "formatter_card"},
                        {"store_id", 1},
                        {"voucher_version", "1"},
                        {"dynamic_elements", "{}"}};
        if (extra.isTable())
            for (const auto& [name, value] : extra.fields())
                fields.set(name, value);
        syncRecord("empireinappsale", std::to_string(fpId), fields);
        return EmpireInAppSale::Get(fpId);
    }
    // The file name is derived from the markup itself, so equal markup leads to the same cached
    // file and changed markup to another one.
    static std::string cached(const std::string& markup) {
        return platform::FileManager::GetInstance().getCacheDirectory() + "/sales/" +
               SalesFormatter::CachedDocumentName(markup);
    }

    TestClient client{{.game = true}};
    Screen screen{client};
};

TEST_F(SaleFormatterTest, TheLayoutFollowsTheTabsTheViewAndTheKindOfSale) {
    // This view has a file, while unknown_view has none. That difference alone separates the
    // iframe_sale case from the second default_sale case.
    client.writeContent("sale_view_formatter_card.rml", kView);
    struct Case {
        Value fields;
        std::optional<std::string> templateId;
    };
    std::int64_t fpId = 100;
    // The first case shows that the daily-login tab leaves the template unset, even for a view
    // without a file. The two bundled cases keep the fixture's existing view and still get their
    // own templates, so the kind of sale is decided before the view is.
    for (const Case& each : {
             Case{{{"gold_store_tabs", R"(["storefronttab_dailyloginstore"])"}, {"view_id", "medium_card_x"}}, {}},
             Case{{{"view_id", "default"}}, "default_sale"},
             Case{{{"view_id", "unknown_view"}}, "default_sale"},
             Case{{}, "iframe_sale"},
             Case{{{"is_bundled", 2}}, "progression"},
             Case{{{"is_bundled", 3}}, "daily_login"},
         }) {
        // Each case gets a fresh id, so no fields from an earlier case remain in the record.
        const Ref<SaleUIData> record = SalesFormatter::FormatSaleUIData(sale(++fpId, each.fields), false);
        EXPECT_EQ(record->template_id, each.templateId) << json::encode(each.fields);
    }
    const Ref<SaleUIData> dailyLogin =
        SalesFormatter::FormatSaleUIData(sale(2, {{"gold_store_tabs", R"(["storefronttab_dailyloginstore"])"}}), false);
    EXPECT_TRUE(dailyLogin->no_confirmation);
    // The expected view id is "default" with the fixture's dynamic_elements text, "{}", directly
    // after it.
    EXPECT_EQ(SalesFormatter::FormatSaleUIData(sale(3, {{"view_id", "default"}}), false)->view_id, "default{}");
    // Two different items are still few enough that the card offers no "see all".
    const Value two = Value::list({{{"uid", "a"}, {"amount", 1}}, {{"uid", "b"}, {"amount", 1}}});
    EXPECT_FALSE(SalesFormatter::FormatSaleUIData(sale(4, {{"contents", two}}), false)->see_all);
}

TEST_F(SaleFormatterTest, AViewIsWrittenOnceToTheCacheAndAFreshlyWrittenDocumentIsFoundByName) {
    const std::string markup(kView);
    const Ref<UIDocument> page = screen.openMarkup("<div id='one'/><div id='two'/><div id='frame'/>");
    // The file is created and opened by name within the same call, so the lookup has to notice a
    // file that did not exist a moment before.
    const Ref<rml::Document> first = SalesFormatter::Render(screen.find("one"), markup);
    ASSERT_TRUE(first) << "the document written just now is loaded by its name";
    EXPECT_TRUE(first->GetElementById("buy_button"));
    ASSERT_TRUE(platform::files::isFile(cached(markup)));
    const std::string written = *platform::files::read(cached(markup));
    // The view's own markup has neither this stylesheet nor a body tag; both are added when the
    // cached document is written.
    EXPECT_NE(written.find("global_sale_style.rcss"), std::string::npos);
    EXPECT_NE(written.find("<body style=\"height:auto;\">"), std::string::npos);

    // The appended comment changes the file but not the markup, so the cache name stays the same.
    // If the second Render wrote the file again, the marker would be gone.
    ASSERT_TRUE(platform::files::write(cached(markup), written + "<!-- kept -->"));
    EXPECT_TRUE(SalesFormatter::Render(screen.find("two"), markup));
    EXPECT_NE(platform::files::read(cached(markup))->find("kept"), std::string::npos) << "an existing file is reused";

    // Markup that is already an iframe is not wrapped in a cached document. Its source is looked
    // up directly, which is where the message about x.rml comes from.
    SalesFormatter::Render(screen.find("frame"), "<iframe src='x.rml'/>");
    EXPECT_FALSE(platform::files::isFile(cached("<iframe src='x.rml'/>")));
    client.allowLog("Cannot find the document 'x.rml'");
}

TEST_F(SaleFormatterTest, ThePercentBadgeStaysHiddenWithoutAWorthAndClearingReleasesEveryObserver) {
    client.writeContent("sale_view_formatter_card.rml", kView);
    const Ref<UIDocument> page = screen.openMarkup("<div id='cell'/>");
    // The sale has a bonus of 150 but a gold value of 0, so there is nothing to take a percentage
    // of. The badge must stay hidden although the dynamic elements give it a class.
    const Ref<SaleUIData> record = SalesFormatter::FormatSaleUIData(
        sale(1, {{"dynamic_elements", R"({"badge_bg": {"class": "gold"}})"}, {"bonus_amount", 150}, {"gold_value", 0}}),
        false);
    const Ref<rml::Document> document = SalesFormatter::RenderAndFormat(screen.find("cell"), *record);
    ASSERT_TRUE(document);
    EXPECT_TRUE(document->GetElementById("percent_badge_container")->IsClassSet("hide"));
    EXPECT_EQ(document->GetElementById("percent_text")->GetInnerText(), "");
    EXPECT_FALSE(document->GetElementById("time_limit")->IsClassSet("hide"));
    EXPECT_EQ(document->GetElementById("price")->GetInnerText(), "Free");

    // With a worth of 300 the bonus of 150 makes 150 / 300 = 50%. The record is changed directly
    // and only the bonus step is run again, so no new render is needed.
    record->gold_value = 300;
    SalesFormatter::setBonusValues(document, *record);
    EXPECT_EQ(document->GetElementById("percent_text")->GetInnerText(), "50%");

    int heard = 0;
    // The test puts its own observer into the slot that Clear must release. The lambda refers to a
    // local counter, so an observer that stayed connected would be counted by the post below.
    record->on_sale_redeem =
        ZRNotificationCenter::GetInstance().addObserver(PurchasingController::kRedeemSuccess, [&heard] { ++heard; });
    SalesFormatter::Clear(screen.find("cell"), *record);
    ZRNotificationCenter::GetInstance().post(PurchasingController::kRedeemSuccess);
    EXPECT_EQ(heard, 0);
    EXPECT_FALSE(record->remain_timer.isActive());
    EXPECT_FALSE(record->scheduler.isActive());
}

/// A sale that ends at its expiry, or is in its last cycle, counts down on its card; a renewing sale says when it
/// refreshes in place of the countdown, so that its card shows one clock.
TEST_F(SaleFormatterTest, OnlyASaleThatRenewsAtItsExpirySaysWhenItRefreshes) {
    client.writeContent("sale_view_formatter_card.rml", R"(<link type="text/rcss" rel="stylesheet" href="theme.rcss"/>
<div class="favor_promo" id="sale_tableview_cell">
<div id="time_limit" class="hide"><span id="countdown_time"/><span id="refresh_time"/></div></div>)");
    struct Case {
        const char* what;
        Value fields;
        bool refreshes;
    };
    // All three sales expire in 90 seconds. The second may run until 900, so another cycle follows
    // its expiry; the third ends at 60, before its expiry, so no further cycle can start.
    const std::vector<Case> cases = {
        {"a sale without cycles", {}, false},
        {"a renewing sale", {{"auto_reschedule_every", 90}, {"ends", serverTime() + 900}}, true},
        {"a renewing sale in its last cycle", {{"auto_reschedule_every", 90}, {"ends", serverTime() + 60}}, false},
    };
    const Ref<UIDocument> page = screen.openMarkup("<div id='cell_0'/><div id='cell_1'/><div id='cell_2'/>");
    for (std::size_t i = 0; i < cases.size(); ++i) {
        const Case& each = cases[i];
        const Ref<SaleUIData> record =
            SalesFormatter::FormatSaleUIData(sale(static_cast<std::int64_t>(40 + i), each.fields), false);
        const Ref<rml::Document> document =
            SalesFormatter::RenderAndFormat(screen.find("cell_" + std::to_string(i)), *record);
        ASSERT_TRUE(document) << each.what;
        const Ref<rml::Element> refresh = document->GetElementById("refresh_time");
        const Ref<rml::Element> countdown = document->GetElementById("countdown_time");
        // The countdown text is filled in for every case, also where the element is hidden in
        // favour of the refresh text. Visibility is therefore checked by class and not by an empty
        // text.
        EXPECT_EQ(countdown->GetInnerText(), "01:30") << each.what;
        EXPECT_EQ(!refresh->IsClassSet("hide"), each.refreshes) << each.what;
        EXPECT_EQ(countdown->IsClassSet("hide"), each.refreshes) << each.what << ": one clock for one time";
        EXPECT_FALSE(document->GetElementById("time_limit")->IsClassSet("hide")) << each.what;
        // Comparing two booleans checks both directions: the renewing sale must show exactly this
        // text, and the others must not contain it even while hidden.
        EXPECT_EQ(refresh->GetInnerText() == "Refreshes in 1m 30s", each.refreshes)
            << each.what << ": " << refresh->GetInnerText();
    }
}

TEST_F(SaleFormatterTest, TheContentsStripHighlightsTheLastBonusItemAndShowsFiveSmallItemsBesideIt) {
    // The amounts run from 1 to 8 without repeats, so an amount alone identifies an entry in the
    // checks below.
    const auto entry = [](std::string_view uid, int amount) { return Value{{"uid", uid}, {"amount", amount}}; };
    const Value contents =
        Value::list({entry("pi_wood_1k", 1), entry("pi_food_50k", 2), entry("pi_wood_10k", 3), entry("pi_food_50k", 4),
                     entry("pi_wood_1k", 5), entry("pi_wood_10k", 6), entry("pi_wood_1k", 7), entry("pi_wood_10k", 8)});
    // The bonus names pi_food_50k, which occurs with amounts 2 and 4. The later entry is
    // highlighted and the earlier one stays an ordinary item.
    const Ref<EmpireInAppSale> shown = sale(5, {{"contents", contents}, {"bonus_items", "pi_food_50k:4"}});
    const Ref<UIDocument> page =
        screen.openMarkup("<div id='horizontal_contents'><div id='highlighted_item'><img id='item_icon'/>"
                          "<span id='item_name'/><span id='item_amount'/></div><div id='sale_items'><div>"
                          "<img id='item_icon'/><span id='item_name'/><span id='item_amount'/></div></div></div>");
    SalesFormatter::FormatMVCElements(page, shown);
    client.frames(2);
    const Ref<rml::Element> big = screen.find("highlighted_item");
    ASSERT_TRUE(big);
    EXPECT_TRUE(screen.isVisible("highlighted_item"));
    EXPECT_EQ(big->GetElementById("item_amount")->GetInnerText(), "4") << "the last item of the bonus uid";
    EXPECT_EQ(big->GetElementById("item_name")->GetInnerText(), localize("pi_food_50k_name"));
    std::vector<std::string> amounts;
    const Ref<rml::Element> list = screen.find("sale_items");
    // Rows that exist but are not visible are skipped, so the check covers what a player sees and
    // not how many rows the list keeps.
    for (std::size_t i = 0; i < list->GetNumChildren(); ++i)
        if (const Ref<rml::Element> row = list->GetChild(i); row->IsVisible())
            if (const Ref<rml::Element> amount = row->GetElementById("item_amount"))
                amounts.push_back(amount->GetInnerText());
    // Entry 4 is left out because it is already the big item, the next entries move up, and 7 and
    // 8 fall beyond the five places.
    EXPECT_EQ(amounts, (std::vector<std::string>{"1", "2", "3", "5", "6"}))
        << "the earlier bonus item keeps its place, and five small items show beside the big one";
}

TEST_F(SaleFormatterTest, TheBuyButtonChecksAProgressionClaimOnTheClientFirst) {
    client.writeContent("sale_view_formatter_card.rml", kView);
    // This sale is the banner of chain 7: its optin_sale is its own id. It is synced before the
    // others so that the chain's state is known when their buttons are pressed.
    sale(7, {{"is_bundled", 2}, {"optin_sale", 7}, {"claim_status", 3}});
    const Ref<UIDocument> page = screen.openMarkup("<div id='ready'/><div id='locked'/>");
    // The claim rule is met, but the sale belongs to chain 9, whose banner was never synced. The
    // click must end in a toast without any request to the server.
    const Ref<SaleUIData> ready = SalesFormatter::FormatSaleUIData(
        sale(8, {{"is_bundled", 2}, {"optin_sale", 9}, {"claim_status", 1}, {"free_claim_rule", "player_level:0"}}),
        false);
    const Ref<rml::Document> readyDocument = SalesFormatter::RenderAndFormat(screen.find("ready"), *ready);
    ASSERT_TRUE(readyDocument);
    readyDocument->GetElementById("buy_button")->Click();
    client.frame();
    EXPECT_EQ(client.server().count("purchase/redeem"), 0) << "the chain is not activated";
    ASSERT_FALSE(Toasts::getToasts().empty());
    EXPECT_EQ(Toasts::getToasts().back().unlocalized_title, "sales_toast_activation_required");

    // This sale differs from the refused one in its chain: it belongs to 7, which is active. The
    // same click now sends one redeem.
    const Ref<SaleUIData> claimable = SalesFormatter::FormatSaleUIData(
        sale(10, {{"is_bundled", 2}, {"optin_sale", 7}, {"claim_status", 1}, {"free_claim_rule", "player_level:0"}}),
        false);
    const Ref<rml::Document> document = SalesFormatter::RenderAndFormat(screen.find("locked"), *claimable);
    ASSERT_TRUE(document);
    document->GetElementById("buy_button")->Click();
    client.frame();
    EXPECT_EQ(client.server().count("purchase/redeem"), 1);
    // The button turns grey while the claim is under way, and is back to normal once a little over
    // two seconds have passed.
    EXPECT_TRUE(document->GetElementById("buy_button")->IsClassSet("base_btn_bg_grey"));
    client.advance(2.1);
    EXPECT_FALSE(document->GetElementById("buy_button")->IsClassSet("base_btn_bg_grey"));
}

// A rule is a comma-separated list of metric and threshold, such as "power:0,vip_level:5". Rules
// already met are passed over, so the position in the list does not decide which one the toast
// names.
TEST_F(SaleFormatterTest, TheRequirementToastNamesARuleThatIsNotMetYet) {
    // The power rule is met by every player; the toast speaks of the VIP level that is still missing.
    const RMLSalesFormatterVariant::LockedText locked = RMLSalesFormatterVariant::GetLockedProgressionSaleFormattedText(
        SaleFormatUtils::ParseSaleTextPairs("power:0,vip_level:5"));
    EXPECT_EQ(locked.key, "sales_toast_vip_level_required");
    EXPECT_FALSE(locked.text.empty());
    // A rule that is met, or one on a metric without a toast, gives no text.
    EXPECT_TRUE(
        RMLSalesFormatterVariant::GetLockedProgressionSaleFormattedText(SaleFormatUtils::ParseSaleTextPairs("power:0"))
            .text.empty());
    // Here the key is checked and not the text: a metric without a toast must not yield a key that
    // would later be looked up in vain.
    EXPECT_TRUE(RMLSalesFormatterVariant::GetLockedProgressionSaleFormattedText(
                    SaleFormatUtils::ParseSaleTextPairs("campaign_level:3"))
                    .key.empty());
    // A rule on one thing names it as the player reads it.
    for (const auto& [rule, text] : {std::pair{"hero.herodef_arin:30", "Needs Arin at level 30"},
                                     std::pair{"buildings.building_c_urban_academy:20", "Needs Academy at level 20"},
                                     std::pair{"research.research_t_scholarship:5", "Needs Scholarship at level 5"}})
        EXPECT_EQ(
            RMLSalesFormatterVariant::GetLockedProgressionSaleFormattedText(SaleFormatUtils::ParseSaleTextPairs(rule))
                .text,
            text)
            << rule;
}

} // namespace
} // namespace veldrane
