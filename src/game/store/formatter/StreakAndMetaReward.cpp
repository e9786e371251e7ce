/*
 * Fills the parts of the store that reward spending: the streak bar with its chest, and the
 * meta-reward sale with its contents, button and countdown. The two halves share no state. For the
 * sale, the view is rendered first, and the chest's schedule id then keys the unlock value,
 * contents, button state and end time. Clicks on the sale's button either redeem the chest or move
 * the store to another tab through the watcher that the caller passed in. The countdown is kept in
 * the sale's record, while the streak bar is handed back to the caller.
 */
#include "framework/data/SheetConstants.h"
#include "framework/data/Watcher.h"
#include "framework/engine/Localizator.h"
#include "framework/ui/widgets/Popup.h"
#include "framework/ui/widgets/bars/ProgressBar.h"
#include "framework/ui/widgets/timers/CountDownTimer.h"
#include "game/items/catalogue/display/ContentsDisplay.h"
#include "game/store/chests/EmpireSpenderChest.h"
#include "game/store/chests/SpenderStreak.h"
#include "game/store/formatter/FormatterElements.h"
#include "game/store/formatter/SaleUIData.h"
#include "game/store/formatter/SalesFormatter.h"
#include "platform/app/ServerTime.h"
#include "platform/rml/Document.h"

#include <algorithm>

namespace veldrane::SalesFormatter {

using namespace FormatterElements;

namespace {

constexpr int FIRST_META_REWARD_CHEST = 1;
constexpr std::string_view STORE_TAB_EXCLUSIVE = "storefronttab_exclusive";
constexpr std::string_view STORE_TAB_BUNDLE = "storefronttab_bundle";

/// The last tab state that a meta-reward sale was formatted with.
struct LastTab {
    Ref<Watcher> state;
};

// The clamp keeps the bar from starting empty or nearly full, whatever the sheet says: 0 becomes 1
// and 100 becomes 90.
double headStart() {
    const double fake = SheetConstants::GetNumber("MISC"_k, "IAP_STREAK_FAKE"_k, 60);
    return std::clamp(fake, 1.0, 90.0);
}

// Sends the player to a tab where purchases can be made. The exclusive tab is tried first and the
// bundle tab only when the first has no position; with neither, the click does nothing.
void metaRewardUnlockChest(const Ref<Watcher>& tabState, const Value& tabNames) {
    if (!tabState)
        return;
    for (const std::string_view tab : {STORE_TAB_EXCLUSIVE, STORE_TAB_BUNDLE}) {
        if (const Value position = tabNames[Key(tab)]; position.isPresent()) {
            tabState->set("selected"_k, position);
            return;
        }
    }
}

// The button may be gone by the time the redeem calls back, so it is held weakly. The popup is
// shown either way; only the restyling to the collected state needs the button.
void metaRewardOpenChest(const Ref<rml::Element>& button, int scheduleId) {
    const Weak<rml::Element> weakButton(button.get());
    EmpireSpenderChest::Redeem(scheduleId, [weakButton] {
        Popup::LoadModal("msg_popup.rml", {{"title", "spender_hub_collect_title"},
                                           {"description", "spender_hub_collect_body"},
                                           {"buttons", Value::list({{{"text", "btn_ok"}}})}});
        const Ref<rml::Element> pressed = weakButton.lock();
        if (!pressed)
            return;
        remove_btn_onclick(pressed);
        reset_btn_classes(pressed);
        pressed->AddClass("base_btn_bg_inactive");
        setText(pressed, "sale_buy_btn_recharge_claim", localize("spenderchest_collected"));
    });
}

// Maps the chest's status to a label and, in two cases only, an action: an unlocked first chest is
// redeemed, and a first locked one leads to a store tab. Without a chest or a button the rendered
// markup stays as it is.
void formatMetaRewardButton(const Ref<rml::Element>& document, const Ref<Watcher>& tabState, const Value& tabNames,
                            int scheduleId) {
    const Ref<EmpireSpenderChest> chest = EmpireSpenderChest::GetSpenderChestByScheduleId(scheduleId);
    if (!chest)
        return;
    const int redeemable = chest->chest_id();
    const int status = EmpireSpenderChestHelper::GetSpenderChestStatus(
        redeemable, FIRST_META_REWARD_CHEST, ChestSpenderSchedule::GetRunningSchedule(), scheduleId);
    const Ref<rml::Element> button = byId(document, "buy_button");
    if (!button)
        return;
    // Done before the status is looked at, so the states without an action leave a button that
    // does not react.
    remove_btn_onclick(button);
    std::string_view key;
    std::function<void()> click;
    switch (status) {
    case EmpireSpenderChestHelper::REDEEMED: key = "spenderchest_collected"; break;
    case EmpireSpenderChestHelper::UNLOCKED:
        if (redeemable == FIRST_META_REWARD_CHEST) {
            key = "secretgift_collect_btn";
            // The button's own handler holds it weakly, so that the two do not keep each other alive.
            click = [weakButton = Weak<rml::Element>(button.get()), scheduleId] {
                if (const Ref<rml::Element> pressed = weakButton.lock())
                    metaRewardOpenChest(pressed, scheduleId);
            };
        } else {
            key = "spenderchest_cannot_collect_yet";
        }
        break;
    case EmpireSpenderChestHelper::LOCKED:
        if (EmpireSpenderChest::IsFirstLocked(scheduleId, FIRST_META_REWARD_CHEST)) {
            key = "sale_buy";
            click = [tabState, tabNames] { metaRewardUnlockChest(tabState, tabNames); };
        } else {
            key = "spenderchest_cannot_unlock_yet";
        }
        break;
    default: key = "gift_collect_expired_title"; break;
    }
    setText(button, "sale_buy_btn_recharge_claim", localize(key));
    // An empty function means that the status offers no action, so nothing is bound.
    if (click)
        button->BindEvent("click", [click](rml::Event&) { click(); });
}

} // namespace

// Squeezes the real progress into the room left above the head start. With a head start of 60,
// progress 0 shows 0.6, 0.5 shows (40 * 0.5 + 60) / 100 = 0.8, and 1 shows 1, so the bar still
// fills exactly at the milestone.
double StreakBarShown(double percentage) {
    const double fake = headStart();
    return ((100 - fake) * percentage + fake) / 100;
}

// The chest and the bar are formatted independently, so either may be missing from the element.
// The result is also empty when only the bar is missing, even though the chest was set up.
std::shared_ptr<ProgressBar> FormatStreakBar(const Ref<rml::Element>& element, const StreakProgress& data) {
    if (!element)
        return nullptr;
    const Ref<rml::Element> bar = byId(element, "streak_progress_bar");
    const Ref<rml::Element> chest = byId(element, "chest");
    setHidden(bar, "progress_ratio", true);
    if (chest)
        chest->SetClass("hide", data.completed);
    if (bar) {
        bar->SetClass("bar_warper_full", data.completed);
        bar->SetClass("bar_warper", !data.completed);
    }
    // Once all milestones are done the chest is hidden, so it gets neither a click handler nor an
    // image.
    if (!data.completed && chest) {
        chest->BindEvent("click", [](rml::Event&) {
            Popup::LoadModal("spender_contents_popup.rml", {{"contents", EmpireSpenderStreak::GetChestContents()},
                                                            {"tip", "spender_dynamic_popup_tip"}});
        });
        chest->SetAttribute("src", EmpireSpenderStreak::GetChestImage());
    }
    return bar ? std::make_shared<ProgressBar>(bar, StreakBarShown(data.percentage), 1) : nullptr;
}

void formatMetaRewardSale(const Ref<rml::Element>& element, SaleUIData& record, const Ref<Watcher>& tabState,
                          const Value& tabNames) {
    if (!record.view_rml)
        return;
    Runtime::get<LastTab>().state = tabState;
    const Ref<rml::Document> document = Render(element, *record.view_rml);
    // Checked after rendering, so the view is still shown when no chest is available, just with
    // its markup unfilled.
    if (!EmpireSpenderChest::IsAnyAvailable() || !document)
        return;
    const Ref<EmpireSpenderChest> chest = EmpireSpenderChest::GetSpenderChest();
    if (!chest)
        return;
    const int schedule = chest->schedule_id();
    setText(document, "collect_meta_2",
            " " + comma_format(EmpireSpenderChest::GetUnlockValue(schedule, FIRST_META_REWARD_CHEST)) + "  ");
    const Value contents = EmpireSpenderChest::GetContents(schedule, FIRST_META_REWARD_CHEST);
    setText(document, "tap_meta_2", " " + std::to_string(contents.size()) + " ");
    if (const Ref<rml::Element> layout = byId(document, "treasure_contents_layout")) {
        // One entry of the contents may name several items, so each becomes its own map of item to
        // amount and the grouping is preserved.
        std::vector<CountMap> rewards;
        for (const Value& entry : contents.items()) {
            CountMap items;
            for (const auto& [uid, amount] : entry.fields())
                items[std::string(uid)] = amount.number();
            rewards.push_back(std::move(items));
        }
        ContentsDisplay::renderTreasureMetaRewardContents(rewards, *layout);
    }
    formatMetaRewardButton(document, tabState, tabNames, schedule);
    if (const Ref<rml::Element> time = byId(document, "countdown_time")) {
        time->AppendChildFromRML(Markup::trusted("<span/>"), true);
        // An end time already past gives 0 rather than a negative duration: an end at 100 with the
        // server at 130 counts from 0, not -30. The record holds the timer, so it outlives this
        // call.
        record.meta_reward_countdown_timer =
            make<CountDownTimer>(time, std::max(0.0, EmpireSpenderChest::GetEndTs(schedule) - serverTime()));
    }
    if (const Ref<rml::Element> seeAll = byId(document, "see_all_btn")) {
        seeAll->RemoveAttribute("onclick");
        // The id is copied into the handler, because the click can come after the reference to the
        // record is no longer valid.
        seeAll->BindEvent("click", [fpId = record.fp_id](rml::Event&) { ContentsDisplay::seeAll(fpId, true); });
    }
}

} // namespace veldrane::SalesFormatter
