#pragma once

#include "framework/data/StaticData.h"

#include <array>
#include <string_view>
#include <tuple>

namespace veldrane {

class EventQuestCategory;

/// One quest, with its levels: `name`, `target`, `milestone_points` and `rewards` each.
class EventQuest final : public StaticRecord<EventQuest> {
public:
    std::string category_uid() const { return text("category_uid"_k); }
    double priority() const { return number("priority"_k); }
    const EventQuestCategory* category() const;
    bool hide_before_pre_level_complete() const { return flag("hide_before_pre_level_complete"_k); }
    bool is_level_progress_independent() const { return flag("is_level_progress_independent"_k); }
    bool repeatable_and_mp_only() const { return flag("repeatable_and_mp_only"_k); }

    /// The repetition of the quest at that time; 0 without its category or schedule.
    int getQuestCounter(double time) const;
    bool isNeverExpireQuest() const;
    /// Met once the last level of that repetition is claimed; the counter of a quest that never ends is 0.
    RequirementAnswer meetsRequirement(double questCounter) const override;
};

/// The quests of one tab, and the milestones that their claimed levels pay.
class EventQuestCategory final : public StaticRecord<EventQuestCategory> {
public:
    static constexpr std::string_view STORY = "Story";
    static constexpr std::string_view ACHIEVEMENT = "Achievement";
    static constexpr std::string_view DAILY = "Daily";
    static constexpr std::string_view EVENT = "Event";
    static constexpr std::string_view GUILD = "Guild";
    static constexpr std::string_view MAP = "Map";
    /// Tab value and the text key of its name.
    static constexpr std::array<std::pair<std::string_view, std::string_view>, 6> TAB_NAME{{
        {STORY, "story_tab"},
        {ACHIEVEMENT, "achievement_tab"},
        {DAILY, "daily_tab"},
        {EVENT, "event_tab"},
        {GUILD, "guild_tab"},
        {MAP, "map_tab"},
    }};
    /// The one tab that a bonus unlocks.
    static constexpr std::pair<std::string_view, std::string_view> TAB_TO_BONUS{ACHIEVEMENT, "unlock_achievement"};
    static constexpr int DISPLAY_NORMAL = 0;
    static constexpr int DISPLAY_ALL_GOTO = 1;
    static constexpr int DISPLAY_ALL_CLAIMABLE = 2;
    static constexpr int DISPLAY_ALL_CLAIMED = 3;

    static std::string_view TabName(std::string_view tab);

    std::string tab() const { return text("tab"_k); }
    std::string schedule_uid() const { return text("schedule_uid"_k); }
    bool admin_schedule() const { return flag("admin_schedule"_k); }
    bool guild_event() const { return flag("guild_event"_k); }
    std::string guild_rewards_uid() const { return text("guild_rewards_uid"_k); }

    /// The milestone points of all its milestones.
    double getTotalPoints() const;
    bool isMapEvent() const;
    bool isSoloMapEvent() const { return isMapEvent() && !guild_event(); }
    bool isGuildMapEvent() const { return isMapEvent() && guild_event(); }
    bool isDailyQuestCategory() const { return tab() == DAILY; }
    int getCurrentRepeatCounter() const;
    /// The server checks a category's requirements.
    RequirementAnswer meetsRequirement(double count) const override { return {true, count, count}; }
};

/// The quest chapters: categories one after another.
class EventQuestCategorySequence final : public StaticRecord<EventQuestCategorySequence> {
public:
    struct PointsData {
        double total = 0;
        double current = 0;
    };

    static void SetUserSequenceId(const Value& sequenceId);
    static int CurrentSequenceId();
    /// The step of that category; 0 when it is none.
    static int GetStepId(std::string_view categoryUid);
    static PointsData GetPointsData(std::string_view categoryUid);
    static bool IsItemExistsInAllMilestone(std::string_view itemUid);
    static bool IsCategorySequenceStep(std::string_view categoryUid);
};

/// The bonus target of quest claims.
namespace EventQuestTarget {
inline constexpr std::string_view TARGET = "event_quest";
/// `quest_uid`, `category_uid` and `tab`, as the server works them out too.
Value GetParams(const EventQuest& quest);
} // namespace EventQuestTarget

/// One tier of guild events.
class GuildEventTier final : public StaticRecord<GuildEventTier> {
public:
    int tier_order() const { return integer("tier_order"_k); }
    /// The tier below, the tier itself and the tier above; the tier itself where there is none. All null for an id
    /// that finds no tier.
    static std::tuple<const GuildEventTier*, const GuildEventTier*, const GuildEventTier*>
    GetTiersAroundMyTier(std::string_view tierId);
};

/// The bonus that a guild event pays; the quest screens read its rows.
class GuildEventBonusPayout final : public StaticRecord<GuildEventBonusPayout> {};

} // namespace veldrane
