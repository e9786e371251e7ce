/*
 * Runs the event quests page: tabs, and for the chosen tab its categories with milestone bars,
 * guild or map payouts and quest levels. Changed quest data, claim answers and guild notifications
 * lead to refresh, which empties the list and builds it anew from the quest objects and the guild
 * standings that the page holds. On the guild tab the page also asks the server what is claimable,
 * and the progress told next sets off one request for each other guild event. A timer updates the
 * remaining times every second without rebuilding the list.
 */
#include "framework/core/format/NumberFormatter.h"
#include "framework/engine/Localizator.h"
#include "framework/ui/documents/DocumentController.h"
#include "framework/ui/documents/Documents.h"
#include "framework/ui/widgets/Toasts.h"
#include "game/events/GameEventsV2Util.h"
#include "game/events/quests/EventQuest.h"
#include "game/events/quests/EventQuestGate.h"
#include "game/events/quests/EventQuestLevel.h"
#include "game/events/quests/EventQuestManager.h"
#include "game/events/quests/UserEventQuest.h"
#include "game/events/screens/EventScreens.h"
#include "game/items/icons/ItemDenom.h"
#include "platform/app/ServerTime.h"

#include <algorithm>
#include <map>
#include <utility>

// The event quests of a tab: each category with its milestones, and the levels of its quests in their order.

namespace veldrane {
namespace {

// The rewards map a uid to its count, and the icon itself draws the count. Rewards without fields
// give empty markup.
Markup rewardIcons(const Value& rewards) {
    Markup icons;
    for (const auto& [uid, count] : rewards.fields())
        icons += markup("<div class='prize_icon'>{}</div>",
                        ItemDenom::GenerateRML(uid, ItemDenom::Background::Own, count.number()));
    return icons;
}

/// A guild's or a map's prize, once the kingdom has paid it, is told as a level's claim is, with its rewards' icons:
/// with the claim's sound, and not while a tutorial leads.
void toastPrize(const Value& rewards) {
    if (!EventQuestManager::StartClaimFeedback())
        return;
    Toast toast{.unlocalized_title = "quest_reward_received", .title = localize("quest_reward_received")};
    Markup icons;
    for (const auto& [uid, count] : rewards.fields())
        icons += markup("<div class='toast_content_item'>{}</div>",
                        ItemDenom::GenerateRML(uid, ItemDenom::Background::Own, count.number()));
    // A prize without rewards still gets its toast, with the title alone.
    if (!icons.empty())
        toast.content = icons;
    Toasts::pushToastWithOptions(std::move(toast));
}

/// What a guild's or a map's prize pays, for its toast.
NetCallback onPrizePaid(const GuildEventBonusPayout* payout, std::function<void()> refresh) {
    // The rewards are read from the payout now, so the callback does not keep the pointer until
    // the reply; a null payout stands for no rewards. The refresh runs after a refusal too, only
    // the toast is left out then.
    return [rewards = payout ? payout->field("rewards"_k) : Value(), refresh = std::move(refresh)](const Value& reply) {
        if (reply.truthy())
            toastPrize(rewards);
        refresh();
    };
}

// What outlives a rebuild of the list is the chosen tab, the guild standings and the flag for
// asking the others. All else is read from the quest objects, and the click handlers hold
// references to the ones they claim.
class EventQuestPage final : public DocumentController {
    void onLoad() override {
        publish("getTopTitle", [] { return "event_quests_title"; });
        for (const auto& [tab, name] : EventQuestCategory::TAB_NAME) {
            // A tab without categories is left out, except daily and story. Daily must exist in
            // any case, because the page opens on it. The tabs are made once here; refresh does
            // not add to them.
            if (UserEventQuestCategory::TabToSortedUserCategory(tab).empty() && tab != EventQuestCategory::DAILY &&
                tab != EventQuestCategory::STORY)
                continue;
            const std::string id = "quest_tab_" + std::string(tab);
            append("quest_tabs", markup("<div id='{}' class='tab'>{}</div>", id, name));
            // The handler owns a string copy of its tab, as it outlives the loop.
            onClick(id, [this, tab = std::string(tab)] { choose(tab); });
        }
        listenTo<UserEventQuest>([this] { refresh(); });
        listenTo<UserEventQuestCompletion>([this] { refresh(); });
        listenTo<UserEventQuestCategory>([this] { refresh(); });
        observe(UserEventQuestCategory::kGuildProgressNotification,
                [this](const Notification& note) { onGuildProgress(note.userInfo["progress"_k]); });
        observe(UserEventQuestCategory::kClaimableGuildNotification, [this](const Notification&) { refresh(); });
        // Draws the page for the first time from what is already known; the sync below then brings
        // the server's state and draws it again.
        choose(std::string(EventQuestCategory::DAILY));
        every(1, [this] { showEndTimes(); });
        EventQuestManager::GetInstance().syncWithServer("sync_quests_status",
                                                        guard([this](const Value&) { refresh(); }));
    }

    void choose(std::string tab) {
        // The tab must be set before the calls below, since refresh and askGuild both go by it.
        // The list is drawn first from what is held, so the player need not wait for the guild's
        // answer.
        _tab = std::move(tab);
        for (const auto& [value, name] : EventQuestCategory::TAB_NAME)
            setClass("quest_tab_" + std::string(value), "selected", value == _tab);
        refresh();
        askGuild();
    }

    /// The guild's progress and the payouts that the player may claim are the server's to tell, anew whenever a claim
    /// on the guild's tab may have changed them.
    void askGuild() {
        if (_tab == EventQuestCategory::GUILD)
            EventQuestManager::GetInstance().checkAndGetClaimableGuildEvent({}, guard([this] {
                                                                                // The standing that this answer carries
                                                                                // follows at once, as the progress
                                                                                // notification.
                                                                                _askOthers = true;
                                                                                // Draws the claim buttons by the claimable payouts
                                                                                // without waiting for the standings.
                                                                                refresh();
                                                                            }));
    }

    /// The claimable answer carries the alliance's standing in one guild event; each other guild event on the tab
    /// then asks for its own.
    void onGuildProgress(const Value& told) {
        // A later standing replaces the one held for its category. A notification without a table
        // stores nothing but still lets the requests below go out.
        if (told.isTable())
            _progress[told["category_id"_k].integer()] = told;
        // The flag is cleared in the same step as it is read, so notifications that follow from
        // the requests below only store and redraw. Were it left set, each of them would start
        // another round of requests.
        if (std::exchange(_askOthers, false)) {
            for (const Ref<UserEventQuestCategory>& userCategory : shownCategories()) {
                const EventQuestCategory* category = userCategory->category();
                const int id = userCategory->id();
                // Map events have no alliance standing, and without a guild there is none to ask
                // for. The event just told is skipped as well: with 7 told and 7, 8 and 9 on the
                // tab, requests go out for 8 and 9.
                if (!category->guild_event() || category->isMapEvent() || userCategory->guild_id() <= 0 ||
                    (told.isTable() && told["category_id"_k].integer() == id))
                    continue;
                EventQuestManager::GetInstance().getGuildEventProgress(userCategory->guild_id(), id,
                                                                       userCategory->repeat_counter());
            }
        }
        refresh();
    }

    /// The tab's categories; a category that its gate repeats shows only while the gate lets it run, and in the
    /// repetition that the gate names.
    std::vector<Ref<UserEventQuestCategory>> shownCategories() const {
        std::vector<Ref<UserEventQuestCategory>> shown;
        for (const Ref<UserEventQuestCategory>& userCategory : UserEventQuestCategory::TabToSortedUserCategory(_tab)) {
            // Entries without a category are dropped here, which is why the callers of this method
            // may use category() without testing it.
            const EventQuestCategory* category = userCategory->category();
            if (!category)
                continue;
            // Both conditions are needed: while the gate runs repetition 4, the player's entry for
            // repetition 3 belongs to a finished run and must not show, although the category is
            // active.
            if (category->admin_schedule() && (!EventQuestGate::isCategoryActive(category->uid()) ||
                                               userCategory->repeat_counter() != category->getCurrentRepeatCounter()))
                continue;
            shown.push_back(userCategory);
        }
        return shown;
    }

    void refresh() {
        // Rows are never patched in place: all go and are built again, with their click handlers
        // attached anew.
        removeChildren("quest_list");
        const auto categories = shownCategories();
        setVisible("no_quests", categories.empty());
        for (const Ref<UserEventQuestCategory>& userCategory : categories)
            showCategory(userCategory);
        // The new rows start with their time hidden, so it is filled in at once; otherwise each
        // rebuild would blank the times until the next tick of the timer.
        showEndTimes();
    }

    /// How long the running repetition of each gated category still lasts.
    void showEndTimes() {
        for (const Ref<UserEventQuestCategory>& userCategory : shownCategories()) {
            const EventQuestCategory* category = userCategory->category();
            if (!category->admin_schedule())
                continue;
            // Measured against the server's time, as the end is the gate's and the device's clock
            // may differ.
            const double left = EventQuestGate::GetNextEnd(category->uid()) - serverTime();
            // Must match the id that showPayout gives to the time line of a guild row: category 12
            // has guild_time_12.
            const std::string id = "guild_time_" + std::to_string(userCategory->id());
            // At zero or below the line is hidden, so no negative time is shown.
            setVisible(id, left > 0);
            if (left > 0)
                setText(id, Localizator::Localize("guild_event_ends", {{"time", NumberFormatter::formatTimer(left)}}));
        }
    }

    void showCategory(const Ref<UserEventQuestCategory>& userCategory) {
        const EventQuestCategory* category = userCategory->category();
        if (!category)
            return;
        const UserEventQuestCategory::CompletionInfo info = userCategory->getCompletionInfo();
        const std::string id = std::to_string(userCategory->id());
        // With three milestones reached and two claimed the button shows; after the third claim
        // the numbers are equal and it is hidden.
        const bool claimable = info.reached > userCategory->claimed_milestones();
        // The bar is the share of the total, held at 100: 150 of 200 points give 75%. A total of
        // zero gives 0% and avoids the division.
        append("quest_list",
               markup("<div class='panel quest_category'><div class='hbox spread'><h3>{}</h3>"
                      "<div id='milestone_claim_{}' class='button compact primary{}'>quest_claim_milestone</div></div>"
                      "<div class='bar'><div class='bar-fill' style='width: {}%'/>"
                      "<div class='bar-label'><val>{}</val></div></div></div>",
                      category->text("name"_k), id, claimable ? "" : " hide",
                      info.total_points > 0 ? std::min(100.0, 100 * info.completed_points / info.total_points) : 0,
                      Localizator::Localize(
                          "quest_milestone_points",
                          {{"points", GameEventsV2EventDetailsVariant::formatValue(info.completed_points)},
                           {"total", GameEventsV2EventDetailsVariant::formatValue(info.total_points)}})));
        // Attached whether or not the button is hidden. The captured reference keeps the category
        // alive even after a rebuild has removed the row.
        onClick("milestone_claim_" + id, [this, userCategory] {
            EventQuestManager::GetInstance().claimMilestone(userCategory, false,
                                                            guard([this](const Value&) { refresh(); }));
        });
        // A category that is both a guild and a map event counts as a map event. One that is
        // neither goes straight on to its levels.
        if (category->guild_event() && !category->isMapEvent())
            showGuildEvent(userCategory);
        else if (category->isMapEvent())
            showMapEvent(userCategory);
        for (const Ref<EventQuestLevel>& level : EventQuestLevel::GetSortedLevelsByCategoryUid(category->uid()))
            showLevel(level);
    }

    /// The alliance's points and tier in a guild event, and the bonus that the player's own part in it earns.
    void showGuildEvent(const Ref<UserEventQuestCategory>& userCategory) {
        const std::string id = std::to_string(userCategory->id());
        // The standing may not have arrived yet. Both texts then stay empty, and showPayout hides
        // their lines.
        const auto held = _progress.find(userCategory->id());
        const Value progress = held != _progress.end() ? held->second : Value();
        std::string standing;
        std::string nextTier;
        // Tested before the held standing, so that a player without an alliance is not shown one
        // kept from earlier.
        if (userCategory->guild_id() <= 0) {
            standing = localize("guild_event_no_alliance");
        } else if (progress.isTable()) {
            // Yields the player's alliance tier with its neighbours; either may be missing, and an
            // unknown own tier leaves the name empty.
            const auto [lower, tier, higher] = GuildEventTier::GetTiersAroundMyTier(progress["tier_id"_k].text());
            standing = Localizator::Localize(
                "guild_event_progress",
                {{"points", GameEventsV2EventDetailsVariant::formatValue(progress["points"_k].number())},
                 {"tier", tier ? localize(tier->text("name"_k)) : std::string()}});
            // The line names a tier only if there is a higher one that differs from the current
            // one, so it does not offer the tier already held.
            if (higher && higher != tier)
                nextTier = Localizator::Localize("guild_event_next_tier", {{"tier", localize(higher->text("name"_k))}});
        }
        const auto& claimable = UserEventQuestCategory::claimableGuildEvents();
        // Whether the prize may be claimed is taken from the claimable list alone here, unlike a
        // map event, where the page compares the points itself.
        const bool canClaim = std::ranges::find(claimable, userCategory) != claimable.end();
        showPayout("guild", id, standing, userCategory, canClaim, nextTier);
        onClick("guild_claim_" + id, [this, userCategory] {
            // The payout is looked up when the player taps, for the rewards in the toast.
            EventQuestManager::GetInstance().claimGuildEvent(
                {}, userCategory, onPrizePaid(payoutOf(userCategory), guard([this] { refresh(); })));
        });
    }

    /// A map event's prize, which the player claims once its own points reach the event's mark.
    void showMapEvent(const Ref<UserEventQuestCategory>& userCategory) {
        const std::string id = std::to_string(userCategory->id());
        const GuildEventBonusPayout* payout = payoutOf(userCategory);
        // The payout is tested first because the mark is read from it. With a mark of 300, 250
        // points do not open the claim and exactly 300 do, as long as the prize is not yet
        // claimed.
        const bool canClaim = payout && !userCategory->event_claimed() &&
                              claimedPoints(*userCategory->category()) >= payout->number("participation_points"_k);
        showPayout("map", id, {}, userCategory, canClaim);
        onClick("map_claim_" + id, [this, userCategory] {
            EventQuestManager::GetInstance().claimMapEvent(
                {}, userCategory, onPrizePaid(payoutOf(userCategory), guard([this] { refresh(); })));
        });
    }

    /// The milestone points that the player's claimed levels earned in the category's running quests: what its part
    /// in a guild or map event counts.
    static double claimedPoints(const EventQuestCategory& category) {
        double points = 0;
        // Goes through all levels of the category, also those that showLevel leaves out. A level
        // without a user quest, with an expired one or not yet claimed adds nothing: claimed
        // levels of 50 and 30 and an unclaimed one of 20 make 80.
        for (const Ref<EventQuestLevel>& level : EventQuestLevel::GetAllByCategoryUid(category.uid()))
            if (level->userQuest() && !level->userQuest()->isExpired() && level->isClaimed())
                points += level->gainedMilestonePoints();
        return points;
    }

    static const GuildEventBonusPayout* payoutOf(const Ref<UserEventQuestCategory>& userCategory) {
        // Null if there is no category or no payout under its uid, so callers must test the result
        // or pass it on to something that accepts null.
        const EventQuestCategory* category = userCategory->category();
        return category ? GuildEventBonusPayout::GetByUID(category->guild_rewards_uid()) : nullptr;
    }

    /// The payout's row: what it gives, the mark the player's points must reach, and its claim.
    void showPayout(std::string_view kind, const std::string& id, const std::string& standing,
                    const Ref<UserEventQuestCategory>& userCategory, bool canClaim, const std::string& nextTier = {}) {
        const GuildEventBonusPayout* payout = payoutOf(userCategory);
        // Without a payout there is no row at all. Past this test the category is known to exist
        // too, since payoutOf returns a payout only through one.
        if (!payout)
            return;
        const bool claimed = userCategory->event_claimed();
        const double mark = payout->number("participation_points"_k);
        // The mark is told only while it still matters: once the prize is claimed or the points
        // suffice, the text is empty.
        const std::string detail =
            claimed || claimedPoints(*userCategory->category()) >= mark
                ? std::string()
                : Localizator::Localize("event_participation_mark",
                                        {{"points", GameEventsV2EventDetailsVariant::formatValue(mark)}});
        // Kind and category id together make the ids, so category 12 has guild_claim_12 or
        // map_claim_12, the names to which the callers attach their handlers. The kind also picks
        // the texts of the claim button and the claimed label. The time line starts hidden and is
        // left to showEndTimes.
        append("quest_list", markup("<div id='{}_event_{}' class='row quest_row'><div class='grow vbox'>"
                                    "<p id='{}_standing_{}' class='small{}'><val>{}</val></p>"
                                    "<p id='{}_next_{}' class='small muted{}'><val>{}</val></p>"
                                    "<p id='{}_time_{}' class='small muted hide'></p>"
                                    "<p class='small muted'><val>{}</val></p><div class='prize_row'>{}</div></div>"
                                    "<div id='{}_claim_{}' class='button compact primary{}'>{}_event_claim</div>"
                                    "<div id='{}_claimed_{}' class='quest_claimed{}'>{}_event_claimed</div></div>",
                                    kind, id, kind, id, standing.empty() ? " hide" : "", standing, kind, id,
                                    nextTier.empty() ? " hide" : "", nextTier, kind, id, detail,
                                    rewardIcons(payout->field("rewards"_k)), kind, id, canClaim ? "" : " hide", kind,
                                    kind, id, claimed ? "" : " hide", kind));
    }

    void showLevel(const Ref<EventQuestLevel>& level) {
        // A level that is not due for display shows all the same while it can be claimed, so its
        // reward stays within reach.
        if (!level->shouldDisplay() && !level->isClaimable())
            return;
        const Ref<UserEventQuest> userQuest = level->userQuest();
        if (!userQuest)
            return;
        const Fields data = level->levelData();
        // The levels of one quest share the quest's id, so the level number is needed to tell
        // their rows apart: quest 41 at level 3 gives 41_3.
        const std::string id = std::to_string(userQuest->id()) + "_" + std::to_string(level->level());
        const bool claimed = level->isClaimed();
        // Claimed wins over claimable, so the button and the claimed label are never visible
        // together.
        const bool claimable = !claimed && level->isClaimable();
        const double target = data.number("target"_k);
        // The score stops at the target, so 130 of 100 reads as 100 of 100, and a level without a
        // score counts as 0.
        const double score = std::min(level->getScore().value_or(0), target);
        append("quest_list",
               markup("<div id='quest_{}' class='row quest_row{}'><div class='grow vbox'><h3>{}</h3>"
                      "<p class='small muted'><val>{}</val></p><div class='prize_row'>{}</div></div>"
                      "<div id='quest_claim_{}' class='button compact primary{}'>quest_claim</div>"
                      "<div id='quest_claimed_{}' class='quest_claimed{}'>quest_claimed</div></div>",
                      id, claimed ? " claimed" : "", data.text("name"_k),
                      Localizator::Localize("quest_progress",
                                            {{"score", GameEventsV2EventDetailsVariant::formatValue(score)},
                                             {"target", GameEventsV2EventDetailsVariant::formatValue(target)}}),
                      rewardIcons(data.field("rewards"_k)), id, claimable ? "" : " hide", id, claimed ? "" : " hide"));
        onClick("quest_claim_" + id, [this, level, id] {
            // Shown claimed at once; a refusal takes the expectation back and the next refresh shows it again.
            EventQuestManager::GetInstance().claimQuest(level, guard([this](const Value&) {
                                                            refresh();
                                                            askGuild();
                                                        }));
            // Runs without waiting for the answer and must follow claimQuest, as it draws the
            // state that the call leaves behind.
            refresh();
        });
    }

    // One of the keys of TAB_NAME; it decides which categories are drawn and whether the guild is
    // asked.
    std::string _tab;
    /// The alliance's standing in each guild event, by category id, as the server last told it.
    std::map<int, Value> _progress;
    // Set when the claimable answer arrives and used up by the next progress notification.
    bool _askOthers = false;
};

} // namespace

void RegisterEventQuestScreens() {
    Documents::Register<EventQuestPage>(EventScreens::kEventQuests);
}

} // namespace veldrane
