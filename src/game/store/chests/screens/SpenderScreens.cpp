/*
 * Draws the spender hub, the multiplier chest page, the contents popup they share and the HUD icon
 * that leads to the multiplier page. Both pages work the same way: record listeners call refresh,
 * which looks the current chest up again and rebuilds its rows. Redeeming or claiming reads the
 * chest's contents first, disables the button, sends the request, and then shows those contents in
 * the popup and refreshes. The popup accepts its contents in two shapes and under two parameter
 * names.
 */
#include "game/store/chests/screens/SpenderScreens.h"

#include "base/Numbers.h"
#include "framework/data/SyncedClass.h"
#include "framework/data/SyncedData.h"
#include "framework/engine/Localizator.h"
#include "framework/ui/documents/DocumentController.h"
#include "framework/ui/documents/Documents.h"
#include "framework/ui/widgets/CommonPopups.h"
#include "framework/ui/widgets/Popup.h"
#include "framework/ui/widgets/timers/PlainTimer.h"
#include "game/events/GameEventSolo.h"
#include "game/store/chests/EmpireSpenderChest.h"
#include "game/store/chests/MultiplierChest.h"
#include "game/store/chests/SpenderStreak.h"
#include "game/store/chests/screens/ChestContents.h"
#include "platform/app/ServerTime.h"

namespace veldrane {

namespace {

// A status outside the three named ones reads as expired. statusClass makes the same choice for
// the style, so a new status needs a case in both or its label and look will disagree.
std::string_view statusKey(int status) {
    switch (status) {
    case EmpireSpenderChestHelper::REDEEMED: return "spender_status_redeemed";
    case EmpireSpenderChestHelper::UNLOCKED: return "spender_status_unlocked";
    case EmpireSpenderChestHelper::LOCKED: return "spender_status_locked";
    default: return "spender_status_expired";
    }
}

std::string_view statusClass(int status) {
    switch (status) {
    case EmpireSpenderChestHelper::REDEEMED: return "redeemed";
    case EmpireSpenderChestHelper::UNLOCKED: return "unlocked";
    case EmpireSpenderChestHelper::LOCKED: return "locked";
    default: return "expired";
    }
}

/// The chests of one chain with their state, what each holds, the redeem of the current one and the streak.
class SpenderHub final : public DocumentController {
    void onLoad() override {
        publish("getTopTitle", [] { return "spender_hub_title"; });
        closeOnClick("close");
        onClick("redeem_btn", [this] { redeem(); });
        // The contents are fetched at the click, so they match the streak at that moment. No title
        // is passed, which makes the popup use its default one.
        onClick("streak_chest", [] {
            Popup::LoadModal(
                SpenderScreens::kContentsPopup,
                {{"chest_contents", EmpireSpenderStreak::GetChestContents()}, {"tip", "spender_dynamic_popup_tip"}});
        });
        // The hub is drawn from three kinds of record, and a change to one of them redraws the
        // whole of it.
        listenTo<EmpireSpenderChest>([this] { refresh(); });
        listenTo<EmpireSpenderStreak>([this] { refresh(); });
        listenTo<EmpireSpenderDynamic>([this] { refresh(); });
        refresh();
    }

    // An unlocked chest comes first, so that the hub opens on a chain with something to redeem
    // even when another one is available. Null when there is neither.
    Ref<EmpireSpenderChest> chain() const {
        if (const Ref<EmpireSpenderChest> unlocked = EmpireSpenderChest::GetFirstUnlocked())
            return unlocked;
        return EmpireSpenderChest::GetFirstAvailable();
    }

    void refresh() {
        const Ref<EmpireSpenderChest> shown = chain();
        // This condition is the exact opposite of the next line's, so one of the two blocks is
        // visible at a time; keep them in step.
        setVisible("no_chests", !shown || !EmpireSpenderChest::ShowChestPages(shown->schedule_id()));
        setVisible("chain", shown && EmpireSpenderChest::ShowChestPages(shown->schedule_id()));
        // Drawn before the early return because the streak does not depend on a chain and may be
        // shown without one.
        showStreak();
        if (!shown) {
            // The schedule has ended: its countdown and its bonus go with it until the next one arrives.
            setVisible("hub_timer_row", false);
            setVisible("dynamic_bonus", false);
            return;
        }
        const int scheduleId = shown->schedule_id();
        // Remembered for redeem, which acts on the chain that was drawn and not on whatever
        // chain() would pick at the time of the click.
        _scheduleId = scheduleId;
        const double left = EmpireSpenderChest::GetEndTs(scheduleId) - serverTime();
        setVisible("hub_timer_row", left > 0);
        // Each refresh that finds time left starts a new timer from the freshly computed remainder
        // and replaces the reference to the previous one. The timer's callback is refresh itself,
        // which hides the row once nothing is left.
        if (left > 0)
            _timer = make<PlainTimer>(find("hub_timer"), left, [this] { refresh(); });
        showChests(*shown);
        setVisible("redeem_btn", EmpireSpenderChest::IsChestUnlocked(scheduleId));
        showDynamic(scheduleId);
    }

    // Rebuilds one cell per chest of the chain. Chests are numbered from 1 up to and including the
    // total, and that number goes into the ids of a cell's elements, which keeps them distinct
    // within the list.
    void showChests(const EmpireSpenderChest& shown) {
        const int scheduleId = shown.schedule_id();
        const Ref<ChestSpenderSchedule> running = ChestSpenderSchedule::GetRunningSchedule();
        // Without this each refresh would add another full set of cells under ids that already
        // exist.
        removeChildren("chest_list");
        const int total = EmpireSpenderChest::GetTotalChests(scheduleId);
        for (int n = 1; n <= total; ++n) {
            // The record's chest_id is a position in the same numbering as n, so the status comes
            // from comparing chest n with the chain's present chest.
            const int status =
                EmpireSpenderChestHelper::GetSpenderChestStatus(shown.chest_id(), n, running, scheduleId);
            const std::string currency = EmpireSpenderChest::GetCurrencyUid(scheduleId, n);
            // An absent amount spent counts as 0, so a chest without progress still shows its full
            // target.
            const Markup progress =
                markup("<img class='icon tiny' src='{}'/>{} / {} {}", EmpireSpenderChest::GetUnlockImage(currency),
                       numberToText(EmpireSpenderChest::GetAmountSpent(scheduleId, n).value_or(0)),
                       numberToText(EmpireSpenderChest::GetUnlockValue(scheduleId, n)),
                       EmpireSpenderChest::GetCurrencyName(currency));
            // Stays empty when this chest has no extra contents, and the last placeholder of the
            // cell then adds nothing.
            Markup bonus;
            if (const Value extra = EmpireSpenderDynamic::GetContents(scheduleId, n); extra.isTable())
                bonus = markup("<div class='chest_bonus'><span>{}</span>{}</div>", localize("spender_dynamic_bonus"),
                               ChestContents::Lines(extra));
            append(
                "chest_list",
                markup("<div id='chest_{}' class='chest_cell {}'><div class='hbox spread'><span class='bold'>{}</span>"
                       "<span id='chest_status_{}' class='chest_status'>{}</span></div>"
                       "<div id='chest_progress_{}' class='muted'>{}</div><div class='chest_contents'>{}</div>{}</div>",
                       n, statusClass(status), EmpireSpenderChest::GetName(scheduleId, n), n,
                       localize(statusKey(status)), n, progress,
                       ChestContents::Lines(EmpireSpenderChest::GetContents(scheduleId, n)), bonus));
        }
    }

    void showDynamic(int scheduleId) {
        const bool available = EmpireSpenderDynamic::IsAvailable(scheduleId);
        setVisible("dynamic_bonus", available);
        if (!available)
            return;
        // Relies on IsAvailable having said yes, so the early return has to stay ahead of it.
        const Ref<EmpireSpenderDynamic> bonus = EmpireSpenderDynamic::current(scheduleId);
        setLocalizedText("dynamic_name", bonus->text("name"_k));
        setMarkup("dynamic_contents", ChestContents::Lines(bonus->field("contents"_k)));
    }

    void showStreak() {
        const bool available = EmpireSpenderStreak::IsAvailable();
        setVisible("streak", available);
        if (!available)
            return;
        setText("streak_score",
                localize("spender_streak_score", {{"score", numberToText(EmpireSpenderStreak::GetScore())},
                                                  {"next", numberToText(EmpireSpenderStreak::GetNextMilestone())}}));
        // Progress is a fraction: 0.25 becomes a width of 25%.
        setProperty("streak_fill", "width", numberToText(EmpireSpenderStreak::GetProgress() * 100) + "%");
        // With no image name the picture already in the document is left as it is.
        if (const std::string image = EmpireSpenderStreak::GetChestImage(); !image.empty())
            setImage("streak_chest_image", image);
    }

    // Checks the chain again before asking for anything, because it may have ended or been
    // redeemed since the button was drawn. The popup and the redraw wait for the callback of
    // Redeem.
    void redeem() {
        // Empty until a refresh has found a chain.
        if (!_scheduleId)
            return;
        const int scheduleId = *_scheduleId;
        const Ref<EmpireSpenderChest> shown = EmpireSpenderChest::GetSpenderChestByScheduleId(scheduleId);
        if (!shown || !EmpireSpenderChest::IsChestUnlocked(scheduleId))
            return;
        // Taken before the request and captured by value, so the popup lists the chest being
        // redeemed even if the record has moved on to the next one by then.
        const Value contents = EmpireSpenderChest::GetContents(scheduleId, shown->chest_id());
        // Keeps a second click from sending a second request while the first is under way.
        setEnabled("redeem_btn", false);
        EmpireSpenderChest::Redeem(scheduleId, guard([this, contents] {
                                       setEnabled("redeem_btn", true);
                                       Popup::LoadModal(SpenderScreens::kContentsPopup,
                                                        {{"title", "spender_collected_title"},
                                                         {"chest_contents", contents},
                                                         {"tip", "spender_collected_tip"}});
                                       refresh();
                                   }));
    }

    // The schedule of the last chain drawn. It is not cleared when the chain goes away, which is
    // why redeem looks the chest up again.
    std::optional<int> _scheduleId;
    Ref<PlainTimer> _timer;
};

/// What a chest holds: a contents list, or the totals of an inventory chest that a purchase unlocked.
void contentsPopup(DocumentController& popup) {
    popup.closeOnClick("close");
    popup.closeOnClick("ok_button");
    const Value title = popup.param("title"_k);
    // The streak chest and other openers without a title get the general one; the title is a key
    // and is localised here.
    popup.setLocalizedText("title", title.isText() ? title : Value("spender_contents_title"));
    if (const Value tip = popup.param("tip"_k); tip.isText())
        popup.setLocalizedText("tip", tip);
    // The store's streak bar names its chest's list `contents`; the other openers name theirs `chest_contents`.
    const Value given = popup.param("chest_contents"_k);
    const Value contents = given.isPresent() ? given : popup.param("contents"_k);
    // The shape decides: a list such as [{a: 1}, {b: 2}] goes through Lines entry by entry, while
    // a plain map such as {a: 1, b: 2} is a single set of totals.
    popup.setMarkup("contents",
                    contents.isList() ? ChestContents::Lines(contents) : ChestContents::LinesOfTotals(contents));
}

/// The chest of a multiplier event: its windows, its tiers and the claim of the next.
class MultiplierChestPage final : public DocumentController {
    void onLoad() override {
        closeOnClick("close");
        onClick("claim_btn", [this] { claim(); });
        onClick("sync_btn", [this] { sync(); });
        listenTo<MultiplierChest>([this] { refresh(); });
        // A claim's answer moves the player's next tier, which lives in a record of its own.
        if (SyncedClass* progress = SyncedData::FindClass("MultiplierChestUserState"))
            own(progress->_addClassListener([this] { refresh(); }));
        refresh();
    }

    // The chest given by the opener wins over the one currently visible. It is resolved on each
    // call and not stored, so a page opened without one follows the visible chest as it changes.
    Ref<MultiplierChest> chest() const {
        if (const Ref<MultiplierChest> given = param("chest"_k).as<MultiplierChest>())
            return given;
        return MultiplierChestHelper::GetCurrentVisibleChest();
    }

    void refresh() {
        const Ref<MultiplierChest> shown = chest();
        setVisible("chest_body", bool(shown));
        if (!shown)
            return;
        // The order matters: a chest that is both scorable and purchasable reads as scoring, and
        // one that is neither reads as over.
        setLocalizedText("chest_state", shown->isScorable()      ? "multiplier_chest_scoring"
                                        : shown->isPurchasable() ? "multiplier_chest_claiming"
                                                                 : "multiplier_chest_over");
        setText("chest_scaler", "x" + numberToText(shown->getMultiplierScaler()));
        // Empty when no tier is next; no cell is then marked and the claim button stays hidden.
        const std::optional<int> next = MultiplierChestHelper::GetChestNextTier(*shown);
        removeChildren("tiers");
        // Raised before use, so the first entry is tier 1. With next at 2, only the second entry
        // gets "unlocked" and the others get "locked".
        int tier = 0;
        for (const Value& each : shown->getChests().items()) {
            ++tier;
            append("tiers", markup("<div class='chest_cell {}'><span class='bold'>{}</span>{}</div>",
                                   next && *next == tier ? "unlocked" : "locked",
                                   localize("multiplier_chest_tier", {{"tier", tier}}),
                                   ChestContents::Lines(each["contents"_k])));
        }
        setVisible("claim_btn", next && shown->isPurchasable());
    }

    void claim() {
        const Ref<MultiplierChest> shown = chest();
        const std::optional<int> next = shown ? MultiplierChestHelper::GetChestNextTier(*shown) : std::nullopt;
        if (!next)
            return;
        // The tiers count from 1; what the claimed one holds is shown once the server has given it.
        const Value contents = shown->getChests().at(static_cast<std::size_t>(*next - 1))["contents"_k];
        setEnabled("claim_btn", false);
        // The button is enabled again by both outcomes; a failure opens no popup and leaves the
        // tiers as they were drawn.
        MultiplierChestController::ClaimChest(shown->id(), *next, guard([this, contents](const Value&) {
                                                  setEnabled("claim_btn", true);
                                                  Popup::LoadModal(SpenderScreens::kContentsPopup,
                                                                   {{"title", "spender_collected_title"},
                                                                    {"chest_contents", contents},
                                                                    {"tip", "spender_collected_tip"}});
                                                  refresh();
                                              }),
                                              guard([this](const NetError&) { setEnabled("claim_btn", true); }));
    }

    void sync() {
        if (const Ref<MultiplierChest> shown = chest())
            MultiplierChestController::SyncChest(shown->event_id(), guard([this](const Value&) { refresh(); }));
    }
};

/// The HUD icon: the running event, or the chest after it.
void multiplierIcon(DocumentController& icon) {
    const Ref<MultiplierChest> chest = icon.param("chest"_k).as<MultiplierChest>();
    const Ref<GameEventSolo> event = icon.param("event"_k).as<GameEventSolo>();
    // The sign names the event for as long as the chest scores, whether or not the event itself is known yet, so that
    // it does not read "Chest" at the start of the event and "Event" once the event has come.
    const bool scoring = !event && chest && MultiplierChestHelper::IsScoring(*chest);
    icon.setLocalizedText("icon_label", event || scoring ? "multiplier_chest_event" : "multiplier_chest_icon");
    // Picks the moment at which the icon stops being right: the event's end if the event is known,
    // the chest's scoring end while it scores, otherwise its expiry. With neither event nor chest
    // it is 0.
    const double ends = event ? event->getEndTime() : scoring ? chest->getEndTS() : chest ? chest->getExpireTS() : 0;
    const Value refresh = icon.param("refresh_func"_k);
    // A moment already past gives a delay of 0 and not a negative one. The opener's function is
    // captured by value and skipped if it is not callable.
    icon.after(std::max(0.0, ends - serverTime()), [refresh] {
        if (refresh.isFunction())
            refresh();
    });
    // Without a chest of its own, the icon opens the page on the currently visible one.
    icon.onClick("icon_button", [chest] { Popup::LoadModal(SpenderScreens::kMultiplierPage, {{"chest", chest}}); });
}

} // namespace

namespace SpenderScreens {

// The contents popup and the unlocked popup are two documents filled by the same function, so a
// change to contentsPopup affects both.
void Register() {
    Documents::Register<SpenderHub>(kHub);
    Documents::Register(kContentsPopup, contentsPopup);
    Documents::Register(kUnlockedPopup, contentsPopup);
    Documents::Register<MultiplierChestPage>(kMultiplierPage);
    Documents::Register(MultiplierChest::kIconDocument, multiplierIcon);
}

} // namespace SpenderScreens

} // namespace veldrane
