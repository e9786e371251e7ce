/*
 * Answers questions about event quests, their categories, the sequence that chains categories, and
 * guild tiers, by combining static records with the player's progress. Repeat counters come from a
 * category's schedule, or from EventQuestGate when the category is scheduled by an admin. The
 * sequence methods share one current sequence id kept in Runtime: until SetUserSequenceId stores
 * an id that has a record, they answer with zero, false or empty points.
 */
#include "game/events/quests/EventQuest.h"

#include "base/Strings.h"
#include "game/events/quests/EventQuestGate.h"
#include "game/events/quests/EventQuestLevel.h"
#include "game/events/quests/UserEventQuest.h"
#include "game/quests/RepeatingSchedule.h"
#include "platform/app/ServerTime.h"

namespace veldrane {
namespace {

// An id of 0 means that no sequence is set.
struct SequenceState {
    int current_sequence_id = 0;
};

// Accepts a null category, so callers can pass the result of a lookup directly and test only the
// schedule.
const RepeatingSchedule* scheduleOf(const EventQuestCategory* category) {
    return category ? RepeatingSchedule::GetByUID(category->schedule_uid()) : nullptr;
}

const EventQuestCategorySequence* currentSequence() {
    const int id = Runtime::get<SequenceState>().current_sequence_id;
    return id != 0 ? EventQuestCategorySequence::Get(id) : nullptr;
}

} // namespace

const EventQuestCategory* EventQuest::category() const {
    return EventQuestCategory::GetByUID(category_uid());
}

int EventQuest::getQuestCounter(double time) const {
    const RepeatingSchedule* schedule = scheduleOf(category());
    return schedule ? schedule->getRepeatCounter(time) : 0;
}

bool EventQuest::isNeverExpireQuest() const {
    const RepeatingSchedule* schedule = scheduleOf(category());
    return schedule && schedule->isNeverExpire();
}

// The requirement is met once the quest's last level has been claimed in the given repetition;
// reaching the score alone is not enough.
RequirementAnswer EventQuest::meetsRequirement(double questCounter) const {
    // Progress of a quest that never expires is looked up under counter 0, whatever counter is
    // passed. For the others the fraction is dropped, so 3.0 selects repetition 3.
    const int counter = isNeverExpireQuest() ? 0 : static_cast<int>(questCounter);
    const Ref<UserEventQuest> userQuest = UserEventQuest::Get(id(), counter);
    bool met = false;
    if (userQuest && userQuest->quest()) {
        const Ref<EventQuestLevel> last = userQuest->getQuestLevel(levelCount());
        met = last && last->isClaimed();
    }
    return {.met = met, .value = userQuest ? userQuest->score().value_or(0) : 0, .requirement = double(counter)};
}

// Returns the name paired with an exactly matching tab value, or an empty view if there is none.
std::string_view EventQuestCategory::TabName(std::string_view tab) {
    for (const auto& [value, name] : TAB_NAME) {
        if (value == tab)
            return name;
    }
    return {};
}

double EventQuestCategory::getTotalPoints() const {
    double total = 0;
    for (const Fields& milestone : rows("levels"_k))
        total += milestone.number("points"_k);
    return total;
}

bool EventQuestCategory::isMapEvent() const {
    // A map uid made only of blanks counts as none.
    return !strings::trim(text("map_uid"_k)).empty();
}

int EventQuestCategory::getCurrentRepeatCounter() const {
    // For these categories the gate supplies the counter, and neither the schedule nor the server
    // time is consulted.
    if (admin_schedule())
        return EventQuestGate::GetRepeatCounter(uid());
    const RepeatingSchedule* schedule = scheduleOf(this);
    return schedule ? schedule->getRepeatCounter(serverTime()) : 0;
}

void EventQuestCategorySequence::SetUserSequenceId(const Value& sequenceId) {
    // An absent id keeps the sequence set before; a present 0 clears it.
    if (sequenceId.isAbsent())
        return;
    Runtime::get<SequenceState>().current_sequence_id = sequenceId.integer();
}

int EventQuestCategorySequence::CurrentSequenceId() {
    return Runtime::get<SequenceState>().current_sequence_id;
}

// The result is the step's "level" field, not its place in the list; 0 stands for no sequence or
// no matching step.
int EventQuestCategorySequence::GetStepId(std::string_view categoryUid) {
    if (const EventQuestCategorySequence* sequence = currentSequence()) {
        for (const Fields& step : sequence->rows("steps"_k)) {
            if (step.text("category_uid"_k) == categoryUid)
                return step.integer("level"_k);
        }
    }
    return 0;
}

// Counts earlier steps in full and the given step by the points completed in the current chapter.
// With levels 1, 2, 3 worth 100, 200, 300 points, the category at level 2 and 50 points completed,
// total is 600 and current is 100 + 50 = 150.
EventQuestCategorySequence::PointsData EventQuestCategorySequence::GetPointsData(std::string_view categoryUid) {
    PointsData points;
    const EventQuestCategorySequence* sequence = currentSequence();
    if (!sequence)
        return points;
    const int currentStep = GetStepId(categoryUid);
    const Ref<UserEventQuestCategory> chapter = UserEventQuestCategory::GetCurrentQuestChapterCategory();
    for (const Fields& step : sequence->rows("steps"_k)) {
        const EventQuestCategory* category = EventQuestCategory::GetByUID(step.text("category_uid"_k));
        const double total = category ? category->getTotalPoints() : 0;
        points.total += total;
        if (step.integer("level"_k) < currentStep)
            points.current += total;
        else if (step.text("category_uid"_k) == categoryUid && chapter)
            points.current += chapter->getCompletionInfo().completed_points;
    }
    return points;
}

// One milestone of one step that rewards the item is enough for true; it need not appear in the
// others.
bool EventQuestCategorySequence::IsItemExistsInAllMilestone(std::string_view itemUid) {
    const EventQuestCategorySequence* sequence = currentSequence();
    if (!sequence)
        return false;
    for (const Fields& step : sequence->rows("steps"_k)) {
        const EventQuestCategory* category = EventQuestCategory::GetByUID(step.text("category_uid"_k));
        if (!category)
            continue;
        for (const Fields& milestone : category->rows("levels"_k)) {
            if (milestone.field("rewards"_k)[Key(itemUid)].isPresent())
                return true;
        }
    }
    return false;
}

bool EventQuestCategorySequence::IsCategorySequenceStep(std::string_view categoryUid) {
    const EventQuestCategorySequence* sequence = currentSequence();
    if (!sequence)
        return false;
    for (const Fields& step : sequence->rows("steps"_k)) {
        if (step.text("category_uid"_k) == categoryUid)
            return true;
    }
    return false;
}

Value EventQuestTarget::GetParams(const EventQuest& quest) {
    Value params{{"quest_uid", quest.uid()}, {"category_uid", quest.category_uid()}};
    // The tab is left out when the quest's category has no record.
    if (const EventQuestCategory* category = quest.category())
        params.set("tab"_k, category->tab());
    return params;
}

std::tuple<const GuildEventTier*, const GuildEventTier*, const GuildEventTier*>
GuildEventTier::GetTiersAroundMyTier(std::string_view tierId) {
    const GuildEventTier* mine = Get(tierId);
    if (!mine)
        return {nullptr, nullptr, nullptr};
    // Both neighbours start as the player's own tier, so at either end of the ladder it appears
    // twice. With orders 1 to 5, order 1 gives 1, 1, 2 and order 5 gives 4, 5, 5.
    const GuildEventTier* lower = mine;
    const GuildEventTier* higher = mine;
    for (const GuildEventTier* tier : GetAll()) {
        if (tier->tier_order() == mine->tier_order() - 1)
            lower = tier;
        else if (tier->tier_order() == mine->tier_order() + 1)
            higher = tier;
    }
    return {lower, mine, higher};
}

} // namespace veldrane
