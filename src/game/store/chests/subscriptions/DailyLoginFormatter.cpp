/*
 * Fills the daily login documents from a subscription: payouts, countdowns, period, icon, upgrade
 * offer, pending rewards and benefits. Each format function returns early on an unusable document
 * and writes only to elements that the document has, so one set of functions can serve different
 * layouts. What must outlast a call, such as the timers, the day cell and the last reward image,
 * sits in a DocumentState attached to the document. The clean functions close the timers held
 * there.
 */
#include "game/store/chests/DailyLoginFormatter.h"

#include "base/Markup.h"
#include "base/Numbers.h"
#include "base/Printf.h"
#include "framework/data/GameFeatureProvince.h"
#include "framework/engine/Localizator.h"
#include "framework/ui/documents/UIDocument.h"
#include "framework/ui/widgets/timers/CountDownTimer.h"
#include "game/store/chests/EmpireSubscription.h"
#include "game/store/chests/SubscriptionViewController.h"
#include "game/store/chests/screens/DailyCell.h"
#include "game/store/formatter/BonusIconVariant.h"
#include "platform/app/ServerTime.h"
#include "platform/rml/Document.h"

#include <cmath>
#include <ctime>

namespace veldrane::DailyLoginFormatter {

namespace {

constexpr double kDay = 86400;

/// What the formatter keeps on each document.
struct DocumentState final : public Object {
    // Closed and replaced when format_next_timer runs again.
    Ref<CountDownTimer> next_timer;
    // Made once no more than a day is left, then corrected by later calls instead of being rebuilt
    // each time.
    Ref<CountDownTimer> time_left_timer;
    // Made once per document and refilled after that.
    Ref<DailyCell> daily_cell;
    // The image last written. No value means that none was written yet, which is not the same as
    // an empty image.
    std::optional<std::string> reward_image;
};

// stateOf and element dereference the document unchecked, so each format function asks this or
// hasPeriod first.
bool usable(const Ref<rml::Document>& document) {
    return document && !document->IsUnloaded();
}

DocumentState& stateOf(const Ref<rml::Document>& document) {
    return document->attachment<DocumentState>();
}

Ref<rml::Element> element(const Ref<rml::Document>& document, std::string_view id) {
    return document->GetElementById(id);
}

// A missing element is skipped here and in the setters below, so a layout may leave out an id.
void setHidden(const Ref<rml::Document>& document, std::string_view id, bool hidden) {
    if (const Ref<rml::Element> found = element(document, id))
        found->SetClass("hide", hidden);
}

void setLocalized(const Ref<rml::Document>& document, std::string_view id, std::string_view key,
                  const Value& values = {}) {
    if (const Ref<rml::Element> found = element(document, id))
        found->SetLocalizedText(key, values);
}

void setSource(const Ref<rml::Document>& document, std::string_view id, std::string_view source) {
    if (const Ref<rml::Element> found = element(document, id))
        found->SetAttribute("src", source);
}

void switchClass(const Ref<rml::Document>& document, std::string_view id, std::string_view from, std::string_view to) {
    if (const Ref<rml::Element> found = element(document, id))
        found->SwitchClass(from, to);
}

// Null stands for both no subscription and a subscription without a reward, so callers need only
// one check.
const SubscriptionReward* rewardOf(const EmpireSubscription* subscription) {
    return subscription ? subscription->getSubscriptionReward() : nullptr;
}

// Without a reward the answer is false, and the subscription is then formatted as one with an end.
bool isLoop(const EmpireSubscription* subscription) {
    const SubscriptionReward* reward = rewardOf(subscription);
    return reward && reward->isLoop();
}

bool hasPeriod(const Ref<rml::Document>& document, const EmpireSubscription* subscription) {
    return usable(document) && subscription && subscription->hasPeriod();
}

/// A payout's name set off inside a how-to line.
Markup highlighted(std::string_view name) {
    return markup("<span class='orange_text margin_l'>{}</span>", name);
}

std::string lowerCase(std::string text) {
    // std::tolower is undefined for negative values other than EOF, so each char goes through
    // unsigned char first.
    for (char& c : text)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

std::tm localTime(double serverSeconds) {
    const std::time_t seconds = static_cast<std::time_t>(serverSeconds);
    std::tm local{};
    // localtime_r fills the caller's own buffer, where localtime would share a static one. The
    // result is in the device's time zone, with fractions of a second already cut off.
    localtime_r(&seconds, &local);
    return local;
}

} // namespace

void format_payouts(const Ref<rml::Document>& document, const EmpireSubscription* subscription) {
    if (!hasPeriod(document, subscription))
        return;
    const bool loop = isLoop(subscription);
    const ProcessedPayouts payouts = SubscriptionViewController::ProcessPayouts(subscription->field("current"_k));
    setHidden(document, "current_index", loop);
    setLocalized(document, "current_index", "dailylogin_dayn", {{"day", payouts.current_index}});

    // If the current index has no payout, the image and name keep what they showed before and the
    // how-to line further down gets an empty name.
    const PayoutDisplay* today = payouts.at(payouts.current_index);
    if (today) {
        setSource(document, "current_payout_image", today->image);
        if (const Ref<rml::Element> name = element(document, "current_payout_name"))
            name->SetInnerText(today->name);
    }
    if (const Ref<rml::Element> host = element(document, "daily_cell")) {
        DocumentState& state = stateOf(document);
        // The cell is built and its host shown on first use. Later calls only refresh it through
        // initDisplay.
        if (!state.daily_cell) {
            state.daily_cell = make<DailyCell>(host);
            host->RemoveClass("hide");
        }
        state.daily_cell->initDisplay(payouts.current_index, payouts.payout_data);
        const SubscriptionReward* reward = rewardOf(subscription);
        if (reward && lowerCase(reward->end_mode()) == "loop") {
            // The day labels are numbered from 1, so seven payouts hide payout_index_1 to
            // payout_index_7.
            for (std::size_t day = 1; day <= payouts.payout_data.size(); ++day)
                setHidden(document, "payout_index_" + std::to_string(day), true);
        }
        // Names go in as data: the translation keeps its own tags, and a name is escaped.
        if (const Ref<rml::Element> first = element(document, "daily_login_active_howto_1"))
            first->SetInnerRML(localizeMarkup("daily_login_active_howto_1",
                                              {{"current_payout", highlighted(today ? today->name : "").toValue()}}));
        // The streak length is the number of payouts in the data, not a fixed number of days.
        if (const Ref<rml::Element> second = element(document, "daily_login_active_howto_2"))
            second->SetInnerRML(localizeMarkup(
                "daily_login_active_howto_2",
                {{"streak_count", static_cast<double>(payouts.payout_data.size())},
                 {"streak_payout", highlighted(payouts.streak_data ? payouts.streak_data->name : "").toValue()}}));
        setHidden(document, "daily_login_active_howto_3", loop);
        setLocalized(document, "daily_login_active_howto_3", "daily_login_active_howto_3");
    }
    const bool hasNext = payouts.next_payout.has_value();
    for (const char* id : {"next_bonus_label", "next_bonus", "next_bonus_image"})
        setHidden(document, id, !hasNext);
    if (hasNext) {
        if (const Ref<rml::Element> name = element(document, "next_bonus"))
            name->SetInnerText(payouts.next_payout->name);
        setSource(document, "next_bonus_image", payouts.next_payout->image);
    }
}

void format_next_timer(const Ref<rml::Document>& document, const EmpireSubscription* subscription) {
    if (!hasPeriod(document, subscription))
        return;
    const Ref<rml::Element> host = element(document, "next_timer");
    if (!host)
        return;
    // The old timer is closed before a new one takes the same host, or two would write to one
    // element.
    clean_next_timer(document);
    stateOf(document).next_timer = make<CountDownTimer>(document, host, subscription->nextTs() - serverTime());
}

void format_left_timer(const Ref<rml::Document>& document, const EmpireSubscription* subscription) {
    if (!usable(document) || !subscription)
        return;
    const Ref<rml::Element> days = element(document, "time_left");
    const Ref<rml::Element> countdown = element(document, "time_left_timer");
    if (!days || !countdown)
        return;
    DocumentState& state = stateOf(document);
    // An inactive subscription loses its timer, and the blank text wipes the last count shown.
    // This comes ahead of the hasPeriod test so that it also happens when there is no period.
    if (!subscription->isActive()) {
        clean_left_timer(document);
        countdown->SetInnerText(" ");
    }
    if (!subscription->hasPeriod())
        return;
    // A loop has no end to count towards, so both elements are hidden.
    if (isLoop(subscription)) {
        days->AddClass("hide");
        countdown->AddClass("hide");
        return;
    }
    const double left = subscription->period().number("end_ts"_k) - serverTime();
    // Up to and including 86400 seconds a clock is shown, above that whole days rounded up: 90000
    // seconds is about 1.04 days and reads as 2.
    const bool counting = left <= kDay;
    if (counting) {
        // A timer with less than 10 left is closed and made anew. One with more is only set to the
        // current time left, so frequent refreshes keep the same timer.
        if (state.time_left_timer && state.time_left_timer->getTimerTime() < 10) {
            state.time_left_timer->close();
            state.time_left_timer = nullptr;
        }
        if (state.time_left_timer)
            state.time_left_timer->setTimerTime(left);
        else
            state.time_left_timer = make<CountDownTimer>(document, countdown, left);
    } else {
        days->SetLocalizedText("subs_time_left", {{"time", std::ceil(left / kDay)}});
    }
    days->SetClass("hide", counting);
    countdown->SetClass("hide", !counting);
    // The colour is switched in both directions, so a reminder that no longer applies turns back
    // to yellow.
    const bool warn = subscription->needsReminder();
    for (const Ref<rml::Element>& each : {days, countdown})
        warn ? each->SwitchClass("yellow_text", "red_text") : each->SwitchClass("red_text", "yellow_text");
}

void format_event_period(const Ref<rml::Document>& document, const EmpireSubscription* subscription) {
    if (!usable(document) || !subscription)
        return;
    // The inactive branch writes a placeholder period and turns the name and outline red. The
    // active path below reverses both class switches, so one document can go back and forth
    // between the states.
    if (!subscription->isActive()) {
        setLocalized(document, "event_period", "event_period", {{"event_period", "--:--:--"}});
        setLocalized(document, "daily_bonus_reward_short_name", "daily_bonus_club_inactive");
        switchClass(document, "daily_bonus_reward_short_name", "yellow_text", "red_text");
        switchClass(document, "container_outline", "outline_green", "outline_red");
        return;
    }
    switchClass(document, "daily_bonus_reward_short_name", "red_text", "yellow_text");
    switchClass(document, "container_outline", "outline_red", "outline_green");
    if (const SubscriptionReward* reward = rewardOf(subscription)) {
        setLocalized(document, "daily_bonus_reward_name", reward->getName());
        setLocalized(document, "daily_bonus_reward_short_name", reward->short_name());
    }
    if (!subscription->hasPeriod())
        return;
    // The text is emptied for a loop, so that a period written earlier does not stay on screen.
    if (isLoop(subscription)) {
        if (const Ref<rml::Element> period = element(document, "event_period"))
            period->SetInnerText("");
        return;
    }
    const std::tm start = localTime(subscription->period().number("activation_ts"_k));
    const std::tm end = localTime(subscription->period().number("end_ts"_k));
    // tm_mon counts from 0, hence the added 1: a period from 5 March to 4 April at 18:30 reads
    // 3/5-4/4 18:30.
    const std::string text = formatText("%d/%d-%d/%d %02d:%02d", start.tm_mon + 1, start.tm_mday, end.tm_mon + 1,
                                        end.tm_mday, end.tm_hour, end.tm_min);
    setLocalized(document, "event_period", "event_period", {{"event_period", text}});
}

void format_active_icon(const Ref<rml::Document>& document, const EmpireSubscription* subscription) {
    if (!usable(document) || !subscription)
        return;
    // A reward without its own background or text colour, like no reward at all, gets the default
    // icon and black.
    const SubscriptionReward* reward = rewardOf(subscription);
    const std::string background = reward ? reward->active_icon_background() : std::string();
    setSource(document, "subs_icon",
              background.empty() ? std::string(BonusIconVariant::GetDefaultActiveIconSource()) : background);
    const std::string color = reward ? reward->active_icon_textcolor() : std::string();
    if (const Ref<rml::Element> index = element(document, "subs_index"))
        index->SetProperty("color", color.empty() ? std::string("black") : color);
}

// Writes the same element as format_upgrade, so whichever of the two runs last decides the label.
void format_upgrade_on_active(const Ref<rml::Document>& document) {
    if (!usable(document))
        return;
    setLocalized(document, "upgrade_btn_text",
                 GameFeatureProvince::isActive("SubscriptionEliteFeature") ? "upgrade_btn_more" : "upgrade_btn");
}

void format_upgrade(const Ref<rml::Document>& document, const EmpireSubscription* subscription) {
    if (!usable(document) || !subscription)
        return;
    setLocalized(document, "upgrade_btn_text", subscription->isActive() ? "upgrade_btn" : "activate_btn");
    setHidden(document, "upgrade_section", !GameFeatureProvince::isActive("SubUpgradeFeature"));
    const SubscriptionReward* reward = rewardOf(subscription);
    if (!reward)
        return;
    // The feature test above governs the whole section, while the reward's own setting hides only
    // these three parts.
    for (const char* id : {"upgrade_title", "upgrade_icon", "upgrade_btn"})
        setHidden(document, id, !reward->show_upgrade_button());
    DocumentState& state = stateOf(document);
    // The image is written only when it has changed. As reward_image starts without a value, a
    // first image that is empty also counts as a change and hides the element.
    if (const std::string image = reward->getImage(); state.reward_image != image) {
        state.reward_image = image;
        setSource(document, "reward_image", image);
        setHidden(document, "reward_image", image.empty());
    }
    setHidden(document, "reward_container", false);
    setLocalized(document, "upgrade_desc", reward->GetEndRewardDesc());
}

void format_pending(const Ref<rml::Document>& document, const EmpireSubscription* subscription) {
    if (!hasPeriod(document, subscription))
        return;
    Markup headings;
    const std::map<int, const SubscriptionReward*> pending = subscription->getPendingSubscriptionRewards();
    for (const auto& [position, reward] : pending)
        headings += markup("<h6 class='yellow_text'>{}</h6>", localize(reward->getName()));
    // With nothing pending the old headings are left in the container, which is hidden below.
    if (!pending.empty()) {
        if (const Ref<rml::Element> container = element(document, "pending_container"))
            container->SetInnerRML(headings);
    }
    setHidden(document, "pending_subs", pending.empty());
    setHidden(document, "pending_container", pending.empty());
}

// limit_display caps the number of preview lines, and 0 or less means no cap.
void format_benefits(const Ref<rml::Document>& document, const EmpireSubscription* subscription, int limit_display) {
    if (!usable(document) || !subscription)
        return;
    const bool on = GameFeatureProvince::isActive("ClubHubFeature");
    setHidden(document, "daily_login_benefits", !on);
    if (!on)
        return;
    const bool active = subscription->isActive();
    // An inactive subscription is treated as having no reward, which clears the badge and leads to
    // the general text below.
    const SubscriptionReward* reward = active ? rewardOf(subscription) : nullptr;
    if (hasScript(document, "updateBadge"))
        callScript(document, "updateBadge", "benefits_badge",
                   reward && SubscriptionRewardInfo::NeedsReminderAnyLevel(reward->uid()) ? "!" : "");
    const Ref<rml::Element> list = element(document, "short_benefits_list");
    if (!list)
        return;
    // Previews are looked up only with a reward, so past the next test reward is not null.
    const auto previews = reward ? SubscriptionRewardInfo::GetPreviews(reward->uid()) : std::nullopt;
    if (!active || !previews) {
        list->SetInnerRML(markup("{}<br/>{}<br/>{}", localize("daily_bonus_benefits_1"),
                                 localize("daily_bonus_benefits_2"), localize("benefits_and_more")));
        setHidden(document, "benefits_btn", true);
        return;
    }
    for (const char* id : {"active_subs_token", "active_subs_token_2"}) {
        setSource(document, id, reward->getImage());
        setHidden(document, id, reward->getImage().empty());
    }
    setHidden(document, "benefits_btn", false);
    Markup lines;
    int shown = 0;
    for (const Fields& preview : *previews) {
        const std::string text = localize(preview.text("preview"_k));
        // Empty texts do not use up the cap: with a cap of 2 and the texts A, empty, B and C, the
        // list shows A, B and the closing line.
        if (text.empty() || (limit_display > 0 && shown >= limit_display))
            continue;
        lines += markup("{}<br/>", text);
        ++shown;
    }
    lines += markup("{}", localize("benefits_and_more"));
    list->SetInnerRML(lines);
}

// The slot is emptied before close runs, so the state no longer holds a timer that is being
// closed. A second call finds nothing and does nothing.
void clean_next_timer(const Ref<rml::Document>& document) {
    if (!usable(document))
        return;
    if (const Ref<CountDownTimer> timer = std::exchange(stateOf(document).next_timer, nullptr))
        timer->close();
}

// Works like clean_next_timer, and also runs from format_left_timer when the subscription is
// inactive.
void clean_left_timer(const Ref<rml::Document>& document) {
    if (!usable(document))
        return;
    if (const Ref<CountDownTimer> timer = std::exchange(stateOf(document).time_left_timer, nullptr))
        timer->close();
}

} // namespace veldrane::DailyLoginFormatter
