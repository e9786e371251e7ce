#pragma once

#include "game/quests/model/PackedQuest.h"

#include <functional>
#include <map>
#include <optional>
#include <vector>

namespace veldrane {

class EmpireQuest;
class SyncedBuilding;

/// Walks a line of story quests and offers the city page that moves the first one still to do forward. It only knows
/// building quests: each requirement is a building count ("count_" and a uid) or a building level.
class QuestQueue {
public:
    /// Opens the page of a step; "no step" is an empty function.
    using StepOpener = std::function<void()>;

    /// Positions of the list count from 1.
    explicit QuestQueue(std::vector<PackedQuest> quests);

    bool isQuestComplete(const PackedQuest& quest) const;
    /// The owner calls this whenever the player's story-quest records change.
    void updateEmpireQuests();
    struct Found {
        const PackedQuest* quest = nullptr;
        /// One past the end when there is none.
        std::size_t index = 0;
    };
    Found findNextUncompletedQuestByIndex(std::size_t index) const;
    void findNextUncompletedQuest();
    bool canProgress() const { return !quests_completed; }
    StepOpener getNextQuestDocFunction();
    /// Looks ahead, past quests whose building is under construction, for a step that can start now.
    StepOpener getNextBuildQuestDocFunction() const;
    std::size_t currentQuestIndex() const { return current_quest_index; }

    static StepOpener GetBuildFunction(std::string_view building_uid);
    static StepOpener GetUnlockFunction(const Ref<SyncedBuilding>& building);
    static StepOpener GetUpgradeFunction(const Ref<SyncedBuilding>& building, int level);

    static constexpr int quest_forward_seek_count = 20;
    static constexpr int kBuildCategorySeekBonus = 10;

private:
    StepOpener openerOf(const PackedQuest& quest) const;
    bool skipsInBuildSearch(const PackedQuest& quest) const;

    std::vector<PackedQuest> static_quests;
    std::map<int, Ref<EmpireQuest>> empire_quests;
    std::size_t current_quest_index = 1;
    bool quests_completed = false;
};

} // namespace veldrane
