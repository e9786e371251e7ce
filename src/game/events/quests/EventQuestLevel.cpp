/*
 * Keeps the player's quest levels in one registry, listed by category, and puts them in order for
 * the quest screens. A level enters its list on construction and leaves it through
 * DeleteEventQuest. Its state is worked out on demand from the user quest, which it holds weakly,
 * and from completion records found by quest id, repetition and level. Both sorts reorder the
 * registry's list in place, so the last one decides what GetAllByCategoryUid returns.
 */
#include "game/events/quests/EventQuestLevel.h"

#include "base/Sort.h"
#include "game/events/quests/EventQuest.h"
#include "game/events/quests/UserEventQuest.h"

namespace veldrane {
namespace {

struct LevelRegistry {
    /// Category uid to its levels, in the order of creation or of the last sort.
    std::map<std::string, EventQuestLevel::List, std::less<>> byCategory;
    std::map<std::string, Ref<EventQuestLevel>, std::less<>> FirstProgressable;
    EventQuestLevel::List none;
};

LevelRegistry& registry() {
    return Runtime::get<LevelRegistry>();
}

// An unknown category gets the shared empty list, emptied again on such a call, so sorting or
// erasing there adds no map entry.
EventQuestLevel::List& listOf(std::string_view categoryUid) {
    LevelRegistry& levels = registry();
    const auto found = levels.byCategory.find(categoryUid);
    if (found != levels.byCategory.end())
        return found->second;
    levels.none.clear();
    return levels.none;
}

} // namespace

EventQuestLevel::EventQuestLevel(const Ref<UserEventQuest>& userQuest, int level)
    : _userQuest(userQuest), _questId(userQuest->id()), _questCounter(userQuest->quest_counter()), _level(level),
      _quest(userQuest->quest()), _category(userQuest->category()) {
    // Falls back to the quest's own category uid when the category record is absent, then to an
    // empty key. The key is stored because DeleteEventQuest needs it to find the same list again.
    _categoryUid = _category ? _category->uid() : (_quest ? _quest->category_uid() : std::string());
    registry().byCategory[_categoryUid].push_back(Ref<EventQuestLevel>(this));
}

Fields EventQuestLevel::levelData() const {
    return _quest ? _quest->levelData(_level) : Fields(Value());
}

// A true result is kept and skips later look-ups, which is why a refused claim has to call
// forgetClaimed. A false result is looked up anew on the next call.
bool EventQuestLevel::isClaimed() {
    if (_is_claimed)
        return true;
    const Ref<UserEventQuestCompletion> completion = UserEventQuestCompletion::Get(_questId, _questCounter, _level);
    _is_claimed = completion && completion->claimed();
    return _is_claimed;
}

// The completion record appears before the claim: present but unclaimed means claimable, absent
// means not yet earned.
bool EventQuestLevel::isClaimable() const {
    if (!isUnlocked())
        return false;
    const Ref<UserEventQuestCompletion> completion = UserEventQuestCompletion::Get(_questId, _questCounter, _level);
    return completion && !completion->claimed();
}

bool EventQuestLevel::isCompleted() {
    if (!_quest || _quest->repeatable_and_mp_only())
        return false;
    // Such a quest's claim took the level's target off the score, so its claimed levels count as done.
    if (_quest->hide_before_pre_level_complete() && _quest->is_level_progress_independent())
        return isClaimed();
    // Reaching the target is enough: score 10 against target 10 is complete. A missing score is
    // not.
    const std::optional<double> score = getScore();
    return score && *score >= levelData().number("target"_k);
}

// Repeatable quests read their points from the user quest; the others read them from the
// completion record of this level.
double EventQuestLevel::gainedMilestonePoints() const {
    if (_quest && _quest->repeatable_and_mp_only()) {
        const Ref<UserEventQuest> user = userQuest();
        return user ? user->milestone_points_earned() : 0;
    }
    const Ref<UserEventQuestCompletion> completion = UserEventQuestCompletion::Get(_questId, _questCounter, _level);
    return completion ? completion->milestone_points() : 0;
}

bool EventQuestLevel::isAllLevelClaimed() const {
    const Ref<UserEventQuest> user = userQuest();
    return !_quest || (user && user->isAllLevelClaimed());
}

bool EventQuestLevel::shouldDisplay() const {
    const Ref<UserEventQuest> user = userQuest();
    if (!user || !user->shouldDisplay())
        return false;
    if (!_quest || !_quest->hide_before_pre_level_complete())
        return true;
    // With that flag, level 3 shows once level 2 is claimed. A level that has no predecessor shows
    // at once.
    const Ref<EventQuestLevel> before = user->getQuestLevel(_level - 1);
    return !before || before->isClaimed();
}

bool EventQuestLevel::isUnlocked() const {
    const Ref<UserEventQuest> user = userQuest();
    return user && user->isUnlocked();
}

bool EventQuestLevel::hasPendingClaims() const {
    const Ref<UserEventQuest> user = userQuest();
    return user && user->hasPendingClaims();
}

// A user quest that has gone counts as expired, while the unlock and pending-claim checks answer
// false for it.
bool EventQuestLevel::isExpired() const {
    const Ref<UserEventQuest> user = userQuest();
    return !user || user->isExpired();
}

bool EventQuestLevel::meetNonRepeatableRequirement() const {
    const Ref<UserEventQuest> user = userQuest();
    return user && user->meetNonRepeatableRequirement();
}

std::optional<double> EventQuestLevel::getScore() const {
    const Ref<UserEventQuest> user = userQuest();
    return user ? user->score() : std::nullopt;
}

const StaticData* EventQuestLevel::getGuildParticipationBonus() const {
    return _category ? GuildEventBonusPayout::GetByUID(_category->guild_rewards_uid()) : nullptr;
}

// Lower groups come first. The order of the tests matters: a claimable level stays in group 0 even
// if it is also completed or hidden, and a completed one goes to 3 whether or not it is unlocked.
// The flags are those GetSortedLevelsByCategoryUid set last, so they must be refreshed before
// sorting by group.
int EventQuestLevel::group() const {
    if (_tmp_is_claimable)
        return 0;
    if (!_tmp_should_display)
        return 4;
    if (_tmp_is_completed)
        return 3;
    return isUnlocked() ? 1 : 2;
}

bool EventQuestLevel::ComesFirstWithinGroup(const EventQuestLevel& a, const EventQuestLevel& b) {
    if (a._questId == b._questId && a._questCounter == b._questCounter)
        return a._level < b._level;
    // A level without a quest ranks as priority 0 with an empty name. Priority 5 comes before 2,
    // and names are compared just between equal priorities.
    const double priorityA = a._quest ? a._quest->priority() : 0;
    const double priorityB = b._quest ? b._quest->priority() : 0;
    if (priorityA != priorityB)
        return priorityA > priorityB;
    // Using the last level's name gives the same text for all levels of a quest, so the comparison
    // cannot pull them apart.
    const auto lastName = [](const EventQuestLevel& level) {
        return level._quest ? level._quest->levelData(level._quest->levelCount()).text("name"_k) : std::string();
    };
    const std::string nameA = lastName(a);
    const std::string nameB = lastName(b);
    if (nameA != nameB)
        return nameA < nameB;
    // Quests alike in all else still keep their own levels together and in order, so the order ends on the quest.
    if (a._questId != b._questId)
        return a._questId < b._questId;
    return a._questCounter < b._questCounter;
}

EventQuestLevel::List EventQuestLevel::GetAllByCategoryUid(std::string_view categoryUid) {
    return listOf(categoryUid);
}

const EventQuestLevel::List& EventQuestLevel::GetSortedLevelsByCategoryUid(std::string_view categoryUid) {
    List& levels = listOf(categoryUid);
    // The states are fixed before the sort, so the comparison sees the same values throughout and
    // the record look-ups are not repeated for each pair.
    for (const Ref<EventQuestLevel>& level : levels) {
        level->_tmp_is_claimable = level->isClaimable();
        level->_tmp_is_completed = level->isCompleted();
        level->_tmp_should_display = level->shouldDisplay();
    }
    stableSort(levels, [](const Ref<EventQuestLevel>& a, const Ref<EventQuestLevel>& b) {
        const int groupA = a->group();
        const int groupB = b->group();
        if (groupA != groupB)
            return groupA < groupB;
        return ComesFirstWithinGroup(*a, *b);
    });
    // This is the registry's own list: a later sort of the category reorders it under the caller,
    // and a new level can invalidate its iterators.
    return levels;
}

// Ignores claim and unlock states, so the order stays put while the player makes progress.
const EventQuestLevel::List& EventQuestLevel::GetSortedCategoryLevelsByPriority(std::string_view categoryUid) {
    List& levels = listOf(categoryUid);
    stableSort(levels, [](const Ref<EventQuestLevel>& a, const Ref<EventQuestLevel>& b) {
        return ComesFirstWithinGroup(*a, *b);
    });
    return levels;
}

Ref<EventQuestLevel> EventQuestLevel::GetFirstProgressableQuestLevel(std::string_view tab) {
    for (const Ref<UserEventQuestCategory>& userCategory : UserEventQuestCategory::TabToSortedUserCategory(tab)) {
        const EventQuestCategory* category = userCategory->category();
        if (!category)
            continue;
        // Copied: a search of another category may sort the registry again.
        const List levels = GetSortedLevelsByCategoryUid(category->uid());
        // Claimable levels sort first, so one of those is found ahead of a level still in
        // progress.
        for (const Ref<EventQuestLevel>& level : levels) {
            if (level->isUnlocked() && !level->isClaimed()) {
                registry().FirstProgressable[std::string(tab)] = level;
                return level;
            }
        }
    }
    return nullptr;
}

// A hit is returned without checking its state again; a successful GetFirstProgressableQuestLevel
// call replaces it.
Ref<EventQuestLevel> EventQuestLevel::GetCachedFirstProgressableQuestLevel(std::string_view tab) {
    const auto& cached = registry().FirstProgressable;
    if (const auto found = cached.find(tab); found != cached.end())
        return found->second;
    return GetFirstProgressableQuestLevel(tab);
}

void EventQuestLevel::DeleteEventQuest(const UserEventQuest& userQuest) {
    for (const Ref<EventQuestLevel>& level : userQuest.questLevels()) {
        // Erasing drops the registry's reference, which otherwise keeps the level alive.
        List& levels = listOf(level->_categoryUid);
        std::erase(levels, level);
    }
}

} // namespace veldrane
