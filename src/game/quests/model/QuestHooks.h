#pragma once

#include "base/Value.h"

#include <functional>

namespace veldrane {

class EmpireQuest;
class Quest;
struct PackedQuest;

/// Where the game plugs its own behaviour into the story quests. An empty slot answers neutrally.
namespace QuestHooks {

using IsActionableHook = std::function<bool(const PackedQuest&)>;
using GoToQuestHook = std::function<void(const PackedQuest&)>;
using HasCompletedHook = std::function<void(const EmpireQuest&, const Value& delta)>;
/// The record is null when the player has none.
using PostPackHook = std::function<PackedQuest(const EmpireQuest*, const Quest&, PackedQuest)>;

void SetIsActionable(IsActionableHook hook);
/// Whether an action can help the player complete the quest; never for a completed one, nor while "QuestHooks" is off.
bool IsActionable(const PackedQuest& quest);

void SetGoToQuest(GoToQuestHook hook);
void GoToQuest(const PackedQuest& quest);

void SetHasCompleted(HasCompletedHook hook);
void HasCompleted(const EmpireQuest& record, const Value& delta);

void SetPostPack(PostPackHook hook);
PackedQuest PostPack(const EmpireQuest* record, const Quest& definition, PackedQuest pack);

} // namespace QuestHooks

} // namespace veldrane
