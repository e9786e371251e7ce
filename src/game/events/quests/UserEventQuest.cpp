/*
 * Joins the player's synced quest records with the quest definitions, and answers what the screens
 * ask: which levels can be claimed, which repetition is current, how many milestones are reached.
 * Records hold only ids and counters, so the definition is looked up again on each call and can be
 * null. The level objects are the exception: they are built on update and dropped on delete. The
 * guild state is shared through static accessors, and the notifications about it are posted by
 * separate calls.
 */
#include "game/events/quests/UserEventQuest.h"

#include "base/Sort.h"
#include "game/events/quests/EventQuest.h"
#include "game/events/quests/EventQuestLevel.h"
#include "platform/app/ServerTime.h"
#include "platform/app/ZRNotificationCenter.h"

namespace veldrane {
namespace {

// One instance, reached through Runtime; the accessors below return references into it, so callers
// change it in place. Progress starts as false, not as an empty value.
struct GuildState {
    Value currentGuildProgress = false;
    std::vector<Ref<UserEventQuestCategory>> claimableGuildEvents;
};

} // namespace

const EventQuest* UserEventQuest::quest() const {
    return EventQuest::Get(id());
}

const EventQuestCategory* UserEventQuest::category() const {
    const EventQuest* definition = quest();
    return definition ? definition->category() : nullptr;
}

Ref<EventQuestLevel> UserEventQuest::getQuestLevel(int level) const {
    for (const Ref<EventQuestLevel>& questLevel : _questLevels) {
        if (questLevel->level() == level)
            return questLevel;
    }
    // Null when the quest has no such level, and also while the levels have not been built yet.
    return nullptr;
}

bool UserEventQuest::_update(const Delta& what) {
    if (!SyncedData::_update(what))
        return false;
    // Levels are built once and kept, so later updates don't replace objects that others may hold.
    // If the definition is not there yet, the list stays empty and the next successful update
    // tries again.
    if (_questLevels.empty()) {
        if (const EventQuest* definition = quest()) {
            for (int level = 1; level <= definition->levelCount(); ++level)
                _questLevels.push_back(make<EventQuestLevel>(Ref<UserEventQuest>(this), level));
        }
    }
    return true;
}

// The quest's levels are deleted while this record still has its list and fields; the base class
// comes last. Each level was handed a Ref to this record, so the list is emptied here as well.
void UserEventQuest::_delete() {
    EventQuestLevel::DeleteEventQuest(*this);
    _questLevels.clear();
    SyncedData::_delete();
}

// An empty list counts as all claimed, because no level contradicts it.
bool UserEventQuest::isAllLevelClaimed() const {
    for (const Ref<EventQuestLevel>& level : _questLevels) {
        if (!level->isClaimed())
            return false;
    }
    return true;
}

bool UserEventQuest::hasPendingClaims() const {
    for (const Ref<EventQuestLevel>& level : _questLevels) {
        if (level->isClaimable())
            return true;
    }
    return false;
}

bool UserEventQuest::isExpired() const {
    const EventQuest* definition = quest();
    if (!definition || definition->isNeverExpireQuest())
        return false;
    // Any other counter means expired, not just a lower one: a record with counter 7 expires as
    // soon as server time gives 8.
    return definition->getQuestCounter(serverTime()) != quest_counter();
}

bool UserEventQuest::shouldDisplay() const {
    return quest() && category() && !isExpired();
}

bool UserEventQuest::meetNonRepeatableRequirement() const {
    return isAllLevelClaimed();
}

const EventQuestCategory* UserEventQuestCategory::category() const {
    return EventQuestCategory::Get(id());
}

std::vector<Ref<UserEventQuest>> UserEventQuestCategory::userQuests() const {
    std::vector<Ref<UserEventQuest>> quests;
    const EventQuestCategory* definition = category();
    if (!definition)
        return quests;
    for (const Ref<UserEventQuest>& userQuest : UserEventQuest::GetAll()) {
        // Compares definition pointers, so a quest whose definition or category is missing never
        // matches.
        if (userQuest->category() == definition)
            quests.push_back(userQuest);
    }
    return quests;
}

UserEventQuestCategory::CompletionInfo UserEventQuestCategory::getCompletionInfo() const {
    CompletionInfo info;
    const EventQuestCategory* definition = category();
    if (!definition)
        return info;
    info.total_points = definition->getTotalPoints();
    for (const Ref<UserEventQuest>& userQuest : userQuests()) {
        for (const Ref<EventQuestLevel>& level : userQuest->questLevels())
            info.completed_points += level->gainedMilestonePoints();
    }
    double needed = 0;
    // Each row's points are what it adds to the rows before it. With rows of 10, 20 and 30 the
    // thresholds are 10, 30 and 60, so 35 completed points reach two milestones.
    for (const Fields& milestone : definition->rows("levels"_k)) {
        needed += milestone.number("points"_k);
        if (info.completed_points >= needed)
            ++info.reached;
    }
    return info;
}

std::vector<Ref<UserEventQuestCategory>> UserEventQuestCategory::TabToSortedUserCategory(std::string_view tab) {
    std::vector<Ref<UserEventQuestCategory>> found;
    for (const Ref<UserEventQuestCategory>& userCategory : GetAll()) {
        const EventQuestCategory* definition = userCategory->category();
        if (definition && definition->tab() == tab && !userCategory->obsolete())
            found.push_back(userCategory);
    }
    sortBy(found, [](const Ref<UserEventQuestCategory>& userCategory) {
        // The repeat counter orders several repetitions of one category, lowest first.
        return std::pair(userCategory->id(), userCategory->repeat_counter());
    });
    return found;
}

Ref<UserEventQuestCategory> UserEventQuestCategory::GetCurrentQuestChapterCategory() {
    for (const Ref<UserEventQuestCategory>& userCategory : TabToSortedUserCategory(EventQuestCategory::STORY)) {
        // category() can be used without a null check here, since TabToSortedUserCategory leaves
        // out records that have no definition.
        if (EventQuestCategorySequence::IsCategorySequenceStep(userCategory->category()->uid()))
            return userCategory;
    }
    return nullptr;
}

Ref<UserEventQuestCategory> UserEventQuestCategory::GetCurrentDisplayableDailyQuestCategory() {
    for (const Ref<UserEventQuestCategory>& userCategory : TabToSortedUserCategory(EventQuestCategory::DAILY)) {
        // A record of an earlier day can still be in the list; only the one whose counter is the
        // current one counts.
        if (userCategory->repeat_counter() == userCategory->category()->getCurrentRepeatCounter())
            return userCategory;
    }
    return nullptr;
}

Value& UserEventQuestCategory::currentGuildProgress() {
    return Runtime::get<GuildState>().currentGuildProgress;
}

std::vector<Ref<UserEventQuestCategory>>& UserEventQuestCategory::claimableGuildEvents() {
    return Runtime::get<GuildState>().claimableGuildEvents;
}

void UserEventQuestCategory::onGuildEventProgressUpdate(const Value& progress) {
    ZRNotificationCenter::GetInstance().post(kGuildProgressNotification, {{"progress", progress}});
}

void UserEventQuestCategory::onClaimableGuildEventUpdated() {
    ZRNotificationCenter::GetInstance().post(kClaimableGuildNotification);
}

// Changes the list only; telling the screens takes a separate onClaimableGuildEventUpdated().
void UserEventQuestCategory::SetGuildEventClaimed(const Ref<UserEventQuestCategory>& category) {
    std::erase(claimableGuildEvents(), category);
}

} // namespace veldrane
