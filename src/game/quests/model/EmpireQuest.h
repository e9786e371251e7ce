#pragma once

#include "framework/data/SyncedData.h"
#include "framework/net/NetRequest.h"
#include "game/quests/model/PackedQuest.h"

#include <optional>

namespace veldrane {

class Quest;
class Task;

/// The open and the completed, unclaimed story quests, by priority.
struct EmpireQuestLists {
    std::vector<PackedQuest> open;
    std::vector<PackedQuest> completed;
};

/// A story quest that the player has been given, keyed by the quest's id.
class EmpireQuest final : public SyncedRecord<EmpireQuest> {
public:
    static constexpr int kGiven = 0;
    static constexpr int kCompleted = 2;
    static constexpr int kUnclaimed = 0;
    static constexpr int kClaimed = 1;

    int quest_id() const { return keyInteger(0); }
    int status() const { return integer("status"_k); }
    int claimed() const { return integer("claimed"_k); }
    bool isClaimed() const { return claimed() == kClaimed; }
    bool isCompleted() const { return status() == kCompleted; }
    const Quest* definition() const;

    /// The definition with the player's record of it, if any, after the game's post-pack hook.
    static PackedQuest Pack(const Quest& definition);

    /// Up to "MAX_RECOMMENDED_QUESTS" open quests a category and "MAX_COMPLETED_QUESTS" completed ones in all. Yields
    /// twice when `yielding`, which needs a task.
    static EmpireQuestLists GetEmpireQuests(bool yielding = false);
    /// A task whose result is a list of the open and the completed list.
    static Ref<Task> GetEmpireQuestsAsync();
    /// The unclaimed quest of the lowest priority number; none at 999999 or more. Yields after each quest when
    /// `yielding`.
    static std::optional<PackedQuest> GetRecommendedQuest(const EmpireQuestLists& lists, bool yielding = false);
    static const std::vector<const Quest*>& GetAllQuestsByCategory(std::string_view category);
    /// Those of the category that the player has not claimed.
    static std::vector<PackedQuest> GetEmpireQuestsByCategory(std::string_view category);
    /// Those of the category that the player has not completed.
    static std::vector<PackedQuest> GetRecommendedQuestsByCategory(std::string_view category);
    static std::optional<PackedQuest> GetFirstRecommendedQuestByCategory(std::string_view category);

    /// The story-quest screen's claim; `onPaid` runs once the kingdom has taken it.
    static void Claim(int questId, NetCallback onPaid = {});

private:
    bool _update(const Delta& what) override;
};

} // namespace veldrane
