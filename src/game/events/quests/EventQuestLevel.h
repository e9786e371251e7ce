#pragma once

#include "base/Ref.h"
#include "framework/data/Fields.h"

#include <map>
#include <string>
#include <vector>

namespace veldrane {

class EventQuest;
class EventQuestCategory;
class UserEventQuest;
class StaticData;

/// One level of one of the player's quests, as a row of the quest screens shows it.
class EventQuestLevel final : public Object {
public:
    using List = std::vector<Ref<EventQuestLevel>>;

    /// Joins the list of its category.
    EventQuestLevel(const Ref<UserEventQuest>& userQuest, int level);

    Ref<UserEventQuest> userQuest() const { return _userQuest.lock(); }
    int level() const { return _level; }
    const EventQuest* quest() const { return _quest; }
    const EventQuestCategory* category() const { return _category; }
    /// `name`, `target`, `milestone_points` and `rewards`; empty without a quest.
    Fields levelData() const;

    bool isClaimed();
    /// Forgets a claimed state that only an expectation showed, once that claim was refused.
    void forgetClaimed() { _is_claimed = false; }
    bool isClaimable() const;
    bool isCompleted();
    bool isAllLevelClaimed() const;
    bool isUnlocked() const;
    bool hasPendingClaims() const;
    bool shouldDisplay() const;
    bool isExpired() const;
    bool meetNonRepeatableRequirement() const;
    double gainedMilestonePoints() const;
    std::optional<double> getScore() const;
    const StaticData* getGuildParticipationBonus() const;

    /// The category's levels in the order of the last sort.
    static List GetAllByCategoryUid(std::string_view categoryUid);
    /// Claimable first, then progressable, locked, completed and hidden levels; each quest's levels stay together.
    static const List& GetSortedLevelsByCategoryUid(std::string_view categoryUid);
    static const List& GetSortedCategoryLevelsByPriority(std::string_view categoryUid);
    /// The first unlocked, unclaimed level of a tab, kept for the cached search.
    static Ref<EventQuestLevel> GetFirstProgressableQuestLevel(std::string_view tab);
    static Ref<EventQuestLevel> GetCachedFirstProgressableQuestLevel(std::string_view tab);
    static void DeleteEventQuest(const UserEventQuest& userQuest);

private:
    /// Same quest by level; else higher priority; else the lower name of the quest's last level.
    static bool ComesFirstWithinGroup(const EventQuestLevel& a, const EventQuestLevel& b);
    int group() const;

    Weak<UserEventQuest> _userQuest;
    /// The record's key, for look-ups once the record has gone.
    int _questId = 0;
    int _questCounter = 0;
    std::string _categoryUid;
    int _level = 0;
    const EventQuest* _quest = nullptr;
    const EventQuestCategory* _category = nullptr;
    bool _is_claimed = false;

    bool _tmp_is_claimable = false;
    bool _tmp_is_completed = false;
    bool _tmp_should_display = false;
};

} // namespace veldrane
