#pragma once

#include "base/Markup.h"
#include "base/Signal.h"
#include "framework/core/controllers/BaseController.h"
#include "game/quests/model/PackedQuest.h"

#include <optional>
#include <string>
#include <vector>

namespace veldrane {

class GameTimer;
namespace CameraUtils {
struct QuestStatus;
}
class QuestDefinition;
class TimedQuestRecord;

struct QuestBadgeAmounts {
    /// Of every kind; alliance quests only in an alliance.
    int completed = 0;
    int daily = 0;
    int alliance = 0;
    int vip = 0;
};

/// Completed quests by kind.
struct CompletedQuestBadges {
    int empire = 0;
    int daily = 0;
    int alliance = 0;
    int vip = 0;
};

/// One row of a quest's reward table.
struct QuestRewardRow {
    /// A text key, or an item's or currency's name key.
    std::string name;
    std::string image;
    double amount = 0;
    /// A crafted drop's quality background.
    std::optional<std::string> quality;
};

/// The building that a quest is about, and how many new slots it needs; empty when it is about none.
struct BuildingSlotPair {
    std::string uid;
    int slot_needed = 0;

    bool empty() const { return uid.empty(); }
};

struct RefreshItemEntry {
    /// "daily_refresh_items", "alliance_refresh_items" or "vip_refresh_items".
    std::string key;
    double count = 0;
    std::string item_name;
};

struct TimedQuestInfo {
    bool on_quest = false;
    std::optional<RefreshItemEntry> refresh_items;
    /// "illegal quest type" for an unknown kind.
    std::string error;
};

struct TimedQuestList {
    std::vector<PackedQuest> quests;
    TimedQuestInfo info;
};

/// The one way from the quest screens, the quest bar and the navigation bar to the quests: packing, rewards, badges,
/// the building a quest leads to, and the timers that ask the server for new timed quests and a streak reset.
class UlvQuestController final : public BaseController<UlvQuestController> {
public:
    /// Text keys of the qualities 1 to 6.
    static constexpr std::string_view quest_qualities[] = {"questquality_grey",   "questquality_white",
                                                           "questquality_green",  "questquality_blue",
                                                           "questquality_purple", "questquality_orange"};

    /// Reads the quest settings and arms both timers; once a session, after the synced data has come.
    void initQuestGenTimer();
    void _updateTimer();
    void _updateQuestStreakTimer();

    CompletedQuestBadges getCompletedQuestBadgeAmounts() const;
    QuestBadgeAmounts getQuestBadgeAmounts() const;
    std::vector<QuestRewardRow> getRewardsForQuest(const PackedQuest& quest) const;
    /// With the player's status and claim; given and unclaimed without a record.
    PackedQuest packQuestData(int status, int claimed, const QuestDefinition& definition) const;
    std::optional<std::string> imageNameForRewards(std::string_view kind) const;
    std::optional<std::string> localizeKeyForRewards(std::string_view kind) const;

    TimedQuestList getTimedQuestsByType(std::string_view kind) const;
    Ref<TimedQuestRecord> getInProgressQuestByType(std::string_view kind) const;
    PackedQuest packDailyQuestData(const TimedQuestRecord& record, const QuestDefinition& definition) const;
    /// Negative once the streak window has passed.
    double remainingStreakTime() const;

    /// Of claimed story quests.
    static double GetPower();
    static PackedQuest PackQuest(const QuestDefinition& definition);
    static BuildingSlotPair GetBuildingSlotPairFromQuest(const PackedQuest& quest);
    static CameraUtils::QuestStatus getClickStatusArgs(const PackedQuest& quest);
    /// Takes the camera to the quest's building or a free plot for it, from the quest bar or the quests' own Go, and
    /// remembers the quest, so that a tap on the plot that the camera points at starts that quest's guidance.
    static void gotoQuest(const PackedQuest& quest);
    /// The quest that the last Go led to, or empty.
    const std::string& goneToQuest() const { return _goneToQuest; }
    static void onActive();
    static bool CanAutoCompleteType(std::string_view kind);

    /// The text key of a quality, or empty outside 1 to 6.
    static std::string_view QualityKey(int quality);
    /// The sparkling check mark and a paragraph with the text, as the completion toasts show them.
    static Markup CompletionMarkup(std::string_view textKey);

    // The timers' listeners.
    static void generateQuests();
    static void resetQuestStreak();

private:
    void init() override;

    Ref<GameTimer> gen_timer;
    Ref<GameTimer> quest_streak_timer;
    Connections _connections;
    bool _timersArmed = false;
    std::string _goneToQuest;
};

} // namespace veldrane
