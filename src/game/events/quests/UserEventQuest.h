#pragma once

#include "framework/data/SyncedData.h"

#include <vector>

namespace veldrane {

class EventQuest;
class EventQuestCategory;
class EventQuestLevel;

/// The player's progress in one repetition of a quest, keyed by quest id and counter.
class UserEventQuest final : public SyncedRecord<UserEventQuest> {
public:
    int id() const { return keyInteger(0); }
    int quest_counter() const { return keyInteger(1); }
    const EventQuest* quest() const;
    const EventQuestCategory* category() const;
    std::optional<double> score() const { return optionalNumber("score"_k); }
    double milestone_points_earned() const { return number("milestone_points_earned"_k); }
    /// One for each level of the quest, made with the record.
    const std::vector<Ref<EventQuestLevel>>& questLevels() const { return _questLevels; }
    Ref<EventQuestLevel> getQuestLevel(int level) const;

    bool isAllLevelClaimed() const;
    /// Unless the server says it is locked.
    bool isUnlocked() const { return !flag("locked"_k); }
    bool hasPendingClaims() const;
    bool shouldDisplay() const;
    /// Its repetition has passed.
    bool isExpired() const;
    /// A quest that does not repeat is met once every level is claimed.
    bool meetNonRepeatableRequirement() const;

private:
    bool _update(const Delta& what) override;
    void _delete() override;

    std::vector<Ref<EventQuestLevel>> _questLevels;
};

/// A level that the player reached, keyed by quest id, counter and level.
class UserEventQuestCompletion final : public SyncedRecord<UserEventQuestCompletion> {
public:
    bool claimed() const { return flag("claimed"_k); }
    double milestone_points() const { return number("milestone_points"_k); }
};

/// The player's repetition of a category, keyed by category id and repeat counter.
class UserEventQuestCategory final : public SyncedRecord<UserEventQuestCategory> {
public:
    struct CompletionInfo {
        double completed_points = 0;
        double total_points = 0;
        /// Milestones whose points are reached.
        int reached = 0;
    };

    int id() const { return keyInteger(0); }
    int repeat_counter() const { return keyInteger(1); }
    const EventQuestCategory* category() const;
    int guild_id() const { return integer("guild_id"_k); }
    bool obsolete() const { return flag("obsolete"_k); }
    /// Milestones already paid out, counted from the first.
    int claimed_milestones() const { return integer("claimed_milestones"_k); }
    /// Whether the payout of a guild or map event has been claimed in this repetition.
    bool event_claimed() const { return flag("event_claimed"_k); }
    /// The user quests of the category's quests in this repetition.
    std::vector<Ref<UserEventQuest>> userQuests() const;
    CompletionInfo getCompletionInfo() const;

    /// Those of a tab that are not obsolete, by the category's id.
    static std::vector<Ref<UserEventQuestCategory>> TabToSortedUserCategory(std::string_view tab);
    /// The first step of the current sequence that is not yet obsolete.
    static Ref<UserEventQuestCategory> GetCurrentQuestChapterCategory();
    static Ref<UserEventQuestCategory> GetCurrentDisplayableDailyQuestCategory();

    // What the guild screens learn of.
    static Value& currentGuildProgress();
    static std::vector<Ref<UserEventQuestCategory>>& claimableGuildEvents();
    static void onGuildEventProgressUpdate(const Value& progress);
    static void onClaimableGuildEventUpdated();
    static void SetGuildEventClaimed(const Ref<UserEventQuestCategory>& category);
    static constexpr std::string_view kGuildProgressNotification = "EventQuestGuildProgress";
    static constexpr std::string_view kClaimableGuildNotification = "EventQuestClaimableGuild";
};

} // namespace veldrane
