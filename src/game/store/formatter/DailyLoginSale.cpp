/*
 * Fills a daily-login pack's card, through formatDailyLoginCard, and its rendered sale view,
 * through formatDailyLoginSale. Both take the sale from a SaleUIData record and branch on whether
 * it is the opt-in sale and whether extend() is 1. The record also owns what must outlive the
 * call: the countdown and refresh timers and the observer that plays the collect animation. A
 * format pass therefore has to replace what an earlier one left, in the record as well as on a
 * recycled card.
 */
#include "base/Json.h"
#include "base/Log.h"
#include "base/Numbers.h"
#include "framework/core/format/NumberFormatter.h"
#include "framework/data/StaticData.h"
#include "framework/engine/DeviceConfig.h"
#include "framework/engine/Localizator.h"
#include "framework/ui/documents/RocketUtils.h"
#include "framework/ui/views/PageView.h"
#include "framework/ui/views/ViewModel.h"
#include "framework/ui/widgets/timers/CountDownTimer.h"
#include "game/store/EmpireInAppSale.h"
#include "game/store/FavorView.h"
#include "game/store/PurchasingController.h"
#include "game/store/SaleDisplayUtil.h"
#include "game/store/SalesData.h"
#include "game/store/SalesService.h"
#include "game/store/formatter/FormatterElements.h"
#include "game/store/formatter/SaleFormatUtils.h"
#include "game/store/formatter/SaleUIData.h"
#include "game/store/formatter/SalesFormatter.h"
#include "game/store/screens/SaleViews.h"
#include "platform/app/ServerTime.h"
#include "platform/app/ZRNotificationCenter.h"
#include "platform/rml/Document.h"

#include <cmath>

namespace veldrane::SalesFormatter {

using namespace FormatterElements;

namespace {

constexpr double kSecondsPerDay = NumberFormatter::SECS_PER_DAY;
/// How long after a reward window's end the lists of a bought pack refresh.
constexpr double kRefreshAfterTurn = 2;

// A missing key gives an empty string, so a caller that must tell missing from empty asks
// contains() first.
std::string pairOf(const SaleFormatUtils::TextPairs& pairs, std::string_view key) {
    const auto found = pairs.find(key);
    return found == pairs.end() ? std::string() : found->second;
}

// Keeps two decimals: 24.948 becomes 24.95. formatPercentOff uses it for a price and also for a
// ratio, where two decimals mean whole percents.
double round2(double value) {
    return std::round(value * 100) / 100;
}

/// A one-shot refresh of every sale list after that many seconds. The sale's preview uid goes along, so that the
/// login streak behind the pack is refreshed too.
void refreshIn(SaleUIData& record, const EmpireInAppSale& sale, double seconds) {
    // With nothing to wait for, the timer already on the record is left as it is.
    if (seconds <= 0)
        return;
    Value values = Value::map();
    if (const std::optional<std::string> preview = sale.optionalText("preview_uid"_k))
        values.set("preview_uid", *preview);
    record.refresh_sale_timer = make<ZRTimer>(
        seconds, [values] { ZRNotificationCenter::GetInstance().post(SalesData::kRefreshNotification, values); });
}

void formatHeader(const Ref<rml::Element>& card, const EmpireInAppSale& sale, const Value& dynamic) {
    const int days = sale.total_rewards();
    // Only a log line: a pack of another length goes on like the 7-day one, with no images chosen
    // here.
    if (days != 7 && days != 30)
        log::warning("A daily-login pack of %s days has no style of its own", days);
    if (days == 30) {
        setSource(card, "header_bg_img", "banner_sale_tall_02.png");
        setSource(card, "header_img", "hero_sale_orlin_01.png");
        setSource(card, "header_sub_img", "subtitle_ultimatedaily30day.png");
    }
    // The sale's own images come after the built-in 30-day ones, so they win; a field that is not
    // text leaves the source as it stands.
    const Value header = dynamic["header"_k];
    for (const auto& [field, id] : {std::pair{"img"_k, "header_img"}, std::pair{"sub_img"_k, "header_sub_img"},
                                    std::pair{"bg_img"_k, "header_bg_img"}})
        if (const Value source = header[field]; source.isText())
            setSource(card, id, source.text());
}

// Works out the discount from the real price and the multiplier that gives the higher price it is
// compared with. For a price of 4.99 and a multiplier of 5, slashed is 24.95, the ratio comes to
// 0.8 and the text says 80 percent. The caller hides the container first, so an early return
// leaves it hidden.
void formatPercentOff(const Ref<rml::Element>& card, const EmpireInAppSale& sale, const Value& dynamic) {
    const double multiplier = sale.number("slash_price_multiplier"_k);
    if (const Value badge = dynamic["badge"_k]["img"_k]; badge.isText())
        setSource(card, "price_off_badge", badge.text());
    if (!byId(card, "price_off_text") || !byId(card, "price_off_container"))
        return;
    const double price = PurchasingController::GetInstance().getPriceAmount(sale.store_id());
    // The negated comparisons turn away NaN along with zero and negative values; a zero in either
    // would make slashed 0 and the division below meaningless.
    if (!(price > 0) || !(multiplier > 0))
        return;
    const double slashed = round2(price * multiplier);
    // Multiplying by 100 can bring back a binary remainder: 0.29 * 100 gives slightly less than
    // 29, which the std::round below removes.
    const double percent = round2(1 - price / slashed) * 100;
    setText(card, "price_off_text",
            localize("daily_login_percent_off", {{"percent_off", numberToText(std::round(percent))}}));
    setHidden(card, "price_off_container", false);
}

void formatDayCounter(const Ref<rml::Element>& card, const EmpireInAppSale& sale, bool claimed, double now) {
    setText(card, "reward_status_text", localize("daily_login_sale_activated"));
    setClass(card, "reward_status_text", "daily_login_green", true);
    setText(card, "reward_timing_text", localize("daily_login_refresh_in"));
    // A started day counts in full and a claimed one no longer counts: with 6.5 days left, ceil
    // gives 7, or 6 when claimed is set.
    const double remaining = std::ceil((sale.all_claim_ends() - now) / kSecondsPerDay) - (claimed ? 1 : 0);
    const double total = std::ceil((sale.all_claim_ends() - sale.all_claim_starts()) / kSecondsPerDay);
    setHidden(card, "day_counter_container", false);
    setText(
        card, "day_counter",
        localize("daily_login_remaining_days", {{"remain", numberToText(remaining)}, {"total", numberToText(total)}}));
}

/// The end of the reward window that now lies in: windows follow each other from the start of the claim period.
double windowEnd(const EmpireInAppSale& sale, double now) {
    // Without a positive window length the whole claim period counts as one window, and std::fmod
    // never divides by zero.
    const double window = sale.reward_window();
    if (!(window > 0))
        return sale.all_claim_ends();
    // std::fmod keeps the sign of its first argument, so a time before the start gives a negative
    // offset, which one added window puts right. With a window of 86400 and now 90000 past the
    // start, into is 3600 and the result lies 172800 past the start. Exactly on a turn, into is 0
    // and the result is a full window ahead.
    const double offset = std::fmod(now - sale.all_claim_starts(), window);
    const double into = offset < 0 ? offset + window : offset;
    return now - into + window;
}

/// The list recycles its cards: the claim button drops the look that another state of the pack gave it.
void resetClaimLook(const Ref<rml::Element>& claim) {
    const Ref<rml::Element> button = claim ? claim->GetElementById("buy_button") : nullptr;
    if (!button)
        return;
    // These are the classes that formatCardButtons adds; a new look there needs its class here
    // too, or a reused card keeps it.
    for (const char* style : {"disabled", "grey_btn_bg", "green_btn_bg"})
        button->RemoveClass(style);
    button->AddClass("base_btn_bg");
}

// Tells three states apart. The opt-in sale not yet claimed offers the purchase. The opt-in sale
// with claimed set greys out the claim button and leaves the extend button to act. A day's own
// sale is collected by the claim button, while the extend button goes to the opt-in sale. The look
// is reset first because the branches build on the base look.
void formatCardButtons(const Ref<rml::Element>& card, SaleUIData& record, bool optIn, bool claimed) {
    const Ref<EmpireInAppSale> sale = record.sale;
    const Ref<rml::Element> claim = byId(card, "buy_or_claim_btn");
    const Ref<rml::Element> extend = byId(card, "extend_btn");
    resetClaimLook(claim);
    if (optIn && !claimed) {
        if (extend)
            extend->AddClass("hide");
        if (claim) {
            setText(claim, "price", record.price);
            formatPrice(claim, *sale);
            formatBuyButton(claim, sale, &record);
        }
        return;
    }
    // A card made for the pack before it was bought hid the button; from then on the pack can always be extended.
    if (extend)
        extend->RemoveClass("hide");
    if (optIn) {
        if (claim)
            if (const Ref<rml::Element> button = claim->GetElementById("buy_button")) {
                button->AddClass("disabled");
                button->AddClass("grey_btn_bg");
                button->RemoveClass("base_btn_bg");
                // The classes only change the look; a handler bound by an earlier format has to be
                // taken off separately.
                remove_btn_onclick(button);
            }
        if (extend)
            formatBuyButton(extend, sale, &record);
        return;
    }
    if (extend) {
        // This button buys the opt-in sale, not the day's sale on the card. The old handler goes
        // first, so that a tap on a reused card does not also act for an earlier sale. The new one
        // captures the id and voucher version by value and needs neither sale nor record later.
        remove_btn_onclick(extend);
        const std::int64_t optin = sale->optin_sale();
        extend->BindEvent("click",
                          [optin, voucher = sale->voucher_version()](rml::Event&) { BuyInAppSale(optin, voucher); });
        if (const Ref<SalesService> service = SalesService::GetInstance(); service && service->isSaleMetadataEnabled())
            extend->BindEvent("longpress", [optin](rml::Event&) { SaleDisplayUtil::ShowSaleMetadataPopup(optin); });
    }
    if (claim) {
        // The day's reward is free: its button says what it does rather than a price.
        setText(claim, "price", localize("btn_claim_reward"));
        if (const Ref<rml::Element> button = claim->GetElementById("buy_button"))
            button->AddClass("green_btn_bg");
        formatBuyButton(claim, sale, &record);
    }
}

/// The items of the card; returns the element that each shown uid flies from.
Value formatCardRewards(const Ref<rml::Element>& card, const EmpireInAppSale& sale, bool optIn, bool claimed) {
    const Value ordered = sale.getOrderedContents();
    if (optIn) {
        // The opt-in element has room for one item, so the first of the ordered contents fills it;
        // empty contents leave it untouched.
        if (ordered.size() > 1)
            log::warning("Opt-in sale %s holds more than one reward; the first shows", sale.fp_id());
        if (const Ref<rml::Element> element = byId(card, "optin_reward"); element && ordered.size() > 0) {
            if (const Ref<ViewModel> model = PageView::BindView(element, "featured_item"))
                if (const Ref<SaleViews::FeaturedItem> item = model->view<SaleViews::FeaturedItem>())
                    item->fill(ordered.at(0)["uid"_k].text(), ordered.at(0)["amount"_k].number(), false);
        }
    }
    Value rewards = Value::list();
    const Value preview = sale.field("preview_reward"_k);
    // The preview maps uid to amount. It is turned into the same kind of entries as the ordered
    // contents, so that one loop can fill the slots; a preview of another shape falls back to
    // those contents.
    if (optIn && preview.isTable() && !preview.isList()) {
        for (const auto& [uid, amount] : preview.fields())
            rewards.push({{"uid", std::string(uid)}, {"amount", amount}});
    } else {
        rewards = ordered;
    }
    // The list recycles its cards, so one may still show the rewards of the sale that it held before.
    for (int slot = 1; const Ref<rml::Element> element = byId(card, "reward_item" + std::to_string(slot)); ++slot)
        element->AddClass("hide");
    Value sources = Value::map();
    // Slot ids must run from 1 without gaps: the loop above stops hiding at the first missing id,
    // and the one below stops filling there.
    int position = 0;
    for (const Value& entry : rewards.items()) {
        const Ref<rml::Element> element = byId(card, "reward_item" + std::to_string(++position));
        if (!element) {
            log::warning("Daily-login sale %s has more rewards than its card shows", sale.fp_id());
            break;
        }
        const std::string uid = entry["uid"_k].text();
        // position has already moved on, so an unknown uid leaves its own slot hidden and later
        // rewards keep their places: with the second of three unknown, slots 1 and 3 show.
        if (!StaticData::FetchByUID(uid))
            continue;
        element->RemoveClass("hide");
        if (const Ref<ViewModel> model = PageView::BindView(element, "featured_item"))
            if (const Ref<SaleViews::FeaturedItem> item = model->view<SaleViews::FeaturedItem>())
                item->fill(uid, entry["amount"_k].number(), claimed);
        sources.set(Key(uid), element);
    }
    return sources;
}

// Starts with the custom text shown, the price hidden and no handler, then picks a case. The
// opt-in sale offers the extension when extend() is 1, and otherwise its price without a
// countdown. A day's own sale offers the claim once its start has passed; before that the button
// hides and the price is written.
void formatDailyLoginSaleButton(const Ref<rml::Element>& document, SaleUIData& record) {
    const Ref<EmpireInAppSale> sale = record.sale;
    const Ref<rml::Element> button = byId(document, "buy_button");
    if (!button)
        return;
    setHidden(button, "price", true);
    setHidden(button, "sale_buy_btn_custom_text", false);
    remove_btn_onclick(button);
    const double now = serverTime();
    const double remaining = sale->all_claim_ends() - now;
    // Captures by reference, which holds because it runs only before this function returns; the
    // timer it makes lives on the record.
    const auto countdown = [&] {
        const Ref<rml::Element> time = byId(document, "countdown_time");
        if (!time)
            return;
        time->AppendChildFromRML(Markup::trusted("<span/>"), true);
        time->RemoveClass("hide");
        record.daily_loging_countdown_timer = make<CountDownTimer>(time, remaining);
    };
    if (FavorView::IsFirstDailyLoginSale(*sale)) {
        if (sale->extend() == 1) {
            reset_btn_classes(button);
            setText(button, "sale_buy_btn_custom_text", localize("sale_extend_btn"));
            formatBuyButton(document, sale, &record);
            return countdown();
        }
        button->RemoveClass("hide");
        setHidden(button, "price", false);
        setHidden(button, "sale_buy_btn_custom_text", true);
        formatBuyButton(document, sale, &record);
        setText(document, "price", record.price);
        formatPrice(document, *sale);
        return;
    }
    reset_btn_classes(button);
    // A sale without a start time counts as open, since the current server time is later than 0.
    if (now > sale->claim_starts().value_or(0)) {
        button->AddClass("base_btn_bg_green");
        setText(button, "sale_buy_btn_custom_text", localize("btn_claim_reward"));
        formatBuyButton(document, sale, &record);
    } else {
        button->AddClass("hide");
        setText(document, "price", record.price);
        formatPrice(document, *sale);
    }
    countdown();
}

void formatDailyRewardDetails(const Ref<rml::Element>& document, const SaleFormatUtils::TextPairs& pairs) {
    const Ref<rml::Element> content = byId(document, "value_gold_content_text");
    if (!content)
        return;
    const bool two = pairs.contains("value_gold_text2");
    const bool tablet = DeviceConfig::isTablet();
    // The limit applies to size(), which counts bytes and includes the two added spaces. On a
    // phone with two values it is 13, so 10 plain letters make 12 and are set as they are, while
    // 11 make 13 and go through shrinkText.
    const std::size_t limit = tablet ? (two ? 26 : 34) : (two ? 13 : 17);
    const Ref<rml::Element> root =
        document->GetOwnerDocument() ? Ref<rml::Element>(document->GetOwnerDocument()) : document;
    const double width = root->GetClientWidth() / (two ? 3 : 2);
    const std::string text = " " + localize(pairOf(pairs, "value_gold_content_text")) + " ";
    const double size = content->GetNumberProperty("font-size", 12);
    if (text.size() < limit)
        content->SetInnerText(text);
    else
        shrinkText(content, text, size, width, true);
    // Read after the text is set, so that a shrunken size carries over to the labels beside it.
    const std::string resulting = content->GetProperty("font-size");
    if (const Ref<rml::Element> label = byId(document, "value_gold_text")) {
        label->SetInnerText(localize(two ? "sale_get_text" : "sale_receive_text"));
        if (!resulting.empty())
            label->SetProperty("font-size", resulting);
    }
    if (const Ref<rml::Element> second = byId(document, "value_gold_text2"); second && !resulting.empty())
        second->SetProperty("font-size", resulting);
}

} // namespace

void formatDailyLoginCard(const Ref<rml::Element>& element, SaleUIData& record) {
    if (!element)
        return;
    if (!record.sale) {
        element->AddClass("hide");
        return;
    }
    const Ref<rml::Element> card = byId(element, "card");
    if (!card)
        return;
    const Ref<EmpireInAppSale> sale = record.sale;
    // Text that does not decode becomes an empty map, and the card goes without overrides.
    const Value dynamic = json::decode(sale->dynamic_elements()).value_or(Value::map());
    const bool optIn = FavorView::IsFirstDailyLoginSale(*sale);
    const bool claimed = sale->extend() == 1;
    // A day's own sale counts as bought, as does the opt-in sale with extend() at 1. The flag
    // picks the day counter, the running clock, the kind of refresh and whether the opt-in reward
    // hides.
    const bool purchased = !optIn || claimed;
    const double now = serverTime();
    formatHeader(card, *sale, dynamic);
    // Hidden on each pass before formatPercentOff may show it; otherwise a reused card could keep
    // the discount of an unbought pack.
    setHidden(card, "price_off_container", true);
    if (sale->number("slash_price_multiplier"_k) > 0 && !purchased)
        formatPercentOff(card, *sale, dynamic);
    if (purchased)
        formatDayCounter(card, *sale, claimed, now);
    double refreshAfter = 0;
    if (purchased) {
        const double end = windowEnd(*sale, now);
        // The repeating timer sits on the record and may outlast the card, so it holds the card
        // weakly and does nothing once that is gone. std::max keeps the clock at zero between the
        // window's end and the refresh.
        const Weak<rml::Element> weakCard(card.get());
        const auto showTime = [weakCard, end] {
            if (const Ref<rml::Element> held = weakCard.lock())
                setText(held, "countdown_time", NumberFormatter::formatTimer(std::max(0.0, end - serverTime())));
        };
        // The old timer stops before the new time is written, and the direct call fills the clock
        // without waiting for the first tick.
        record.remain_timer.cancel();
        showTime();
        record.remain_timer = make<ZRTimer>(1, true, showTime);
        // The refresh comes two seconds after a window's turn. The day's sale leaves the list the moment its window
        // ends, and the card formatted in its place within those two seconds still owes the lists that refresh:
        // counted from the window that now runs, it would wait for the next turn. The claim period's start is no turn.
        const double turn = windowEnd(*sale, now - kRefreshAfterTurn);
        // With an 86400-second window and now 1 second past a turn, turn is that very moment and
        // the refresh comes in 1 second. At 100 seconds past, turn is the next one and the delay
        // 86302. Within the first two seconds of the claim period turn equals its start, so end is
        // used.
        refreshAfter = (turn > sale->all_claim_starts() ? turn : end) + kRefreshAfterTurn - now;
    } else if (sale->all_claim_ends() > now) {
        // An unbought pack refreshes a second after its claim period ends.
        refreshAfter = sale->all_claim_ends() - now + 1;
    }
    refreshIn(record, *sale, refreshAfter);
    setHidden(card, "optin_reward_container", purchased);
    formatCardButtons(card, record, optIn, claimed);
    const Value sources = formatCardRewards(card, *sale, optIn, claimed);
    // The earlier observer goes first, so that one redemption does not start the animation twice
    // or for the sale the card showed before.
    record.on_sale_redeem.disconnect();
    const std::int64_t fpId = sale->fp_id();
    const std::int64_t optin = sale->optin_sale();
    const Weak<rml::Element> optinElement(byId(card, "optin_reward").get());
    record.on_sale_redeem = ZRNotificationCenter::GetInstance().addObserver(
        PurchasingController::kRedeemSuccess,
        [fpId, optin, sources, optinElement](const platform::Notification& notice) {
            // The id decides whether the notice concerns this card. The card's own sale sends its
            // items off from their slots, the related opt-in sale from the opt-in element. An
            // optin of 0 stands for no such sale and must not match a notice whose id is 0.
            const std::int64_t redeemed = notice.userInfo["sale_fp_id"_k].integer64();
            const Value loot = json::decode(notice.userInfo["contents"_k].text()).value_or(Value::list());
            if (redeemed == fpId)
                PageView::Load("collect_animation", {{"loot", loot}, {"source_element_pairs", sources}});
            else if (optin != 0 && redeemed == optin)
                PageView::Load("collect_animation", {{"loot", loot}, {"source_element", optinElement.lock()}});
        });
    const SaleFormatUtils::TextPairs pairs = SaleFormatUtils::ParseSaleTextPairs(sale->text_pairs());
    if (pairs.empty())
        return;
    // The sale's own texts come last so that they replace those set above. Two keys write to
    // reward_status_text; if both are present, immediate_reward comes later and wins.
    for (const auto& [key, id] :
         {std::pair{"daily_login_sale_activated", "reward_status_text"},
          std::pair{"immediate_reward", "reward_status_text"}, std::pair{"daily_login_percent_off", "price_off_text"},
          std::pair{"daily_rewards", "reward_timing_text"}})
        if (const auto found = pairs.find(key); found != pairs.end())
            setText(card, id, localize(found->second));
}

// The view is rendered before the sale is checked, so a record without a sale gets the bare layout
// and no timers.
void formatDailyLoginSale(const Ref<rml::Element>& element, SaleUIData& record) {
    const Ref<EmpireInAppSale> sale = record.sale;
    const SaleFormatUtils::TextPairs pairs =
        SaleFormatUtils::ParseSaleTextPairs(sale ? sale->text_pairs() : std::string());
    const Ref<rml::Document> document = record.view_rml ? Render(element, *record.view_rml) : nullptr;
    if (!document || !sale)
        return;
    formatDailyLoginSaleButton(document, record);
    setClass(document, "sale_tableview_cell", "sale_tableview_cellbg", true);
    sale->renderDynamicSale(document);
    if (pairs.contains("sale_text_header"))
        setText(document, "cardlong_header", localize(pairOf(pairs, "sale_text_header")));
    const double now = serverTime();
    const std::optional<double> extendEnds = sale->extend_ends();
    // The condition is the whole && test: an extended pack with an end time refreshes a second
    // after that end, any other a second after its claim period. With 600 seconds left the delay
    // is 601; an end long past gives a negative delay, which refreshIn ignores.
    refreshIn(record, *sale,
              sale->extend() == 1 && extendEnds ? *extendEnds - now + 1 : sale->all_claim_ends() - now + 1);
    // The opt-in sale still to be bought shows its remaining time as text written once; the other
    // cases have the countdown from formatDailyLoginSaleButton and need only a label.
    if (FavorView::IsFirstDailyLoginSale(*sale) && sale->extend() != 1) {
        if (pairs.contains("sale_text_title"))
            setText(document, "sale_text_title", localize(pairOf(pairs, "sale_text_title")));
        if (byId(document, "validity_text"))
            setText(document, "validity_text",
                    localize("validity_label_time",
                             {{"time", NumberFormatter::formatTimer(std::max(0.0, sale->all_claim_ends() - now))}}));
    } else if (byId(document, "validity_text") && byId(document, "validity_content_text")) {
        setText(document, "validity_content_text", localize("sale_time_remaining"));
    }
    formatDailyRewardDetails(document, pairs);
}

} // namespace veldrane::SalesFormatter
