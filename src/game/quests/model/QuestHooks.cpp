/*
 * Keeps one slot for each kind of hook and forwards the calls of the quest model and screens to
 * whatever is plugged in. Setting a hook replaces the previous one, and passing an empty function
 * clears the slot.
 */
#include "game/quests/model/QuestHooks.h"

#include "base/Runtime.h"
#include "framework/data/GameFeatureCohort.h"
#include "game/quests/model/PackedQuest.h"

namespace veldrane::QuestHooks {
namespace {

struct Slots {
    IsActionableHook isActionable;
    GoToQuestHook goToQuest;
    HasCompletedHook hasCompleted;
    PostPackHook postPack;
};

Slots& slots() {
    return Runtime::get<Slots>();
}

} // namespace

void SetIsActionable(IsActionableHook hook) {
    slots().isActionable = std::move(hook);
}

bool IsActionable(const PackedQuest& quest) {
    // The slot is tested before the call because calling an empty std::function throws.
    if (!GameFeatureCohort::isActive("QuestHooks") || quest.isCompleted() || !slots().isActionable)
        return false;
    return slots().isActionable(quest);
}

void SetGoToQuest(GoToQuestHook hook) {
    slots().goToQuest = std::move(hook);
}

void GoToQuest(const PackedQuest& quest) {
    if (slots().goToQuest)
        slots().goToQuest(quest);
}

void SetHasCompleted(HasCompletedHook hook) {
    slots().hasCompleted = std::move(hook);
}

// EmpireQuest::_update calls this once the delta is applied, so the hook sees the record with its
// new status.
void HasCompleted(const EmpireQuest& record, const Value& delta) {
    if (slots().hasCompleted)
        slots().hasCompleted(record, delta);
}

void SetPostPack(PostPackHook hook) {
    slots().postPack = std::move(hook);
}

PackedQuest PostPack(const EmpireQuest* record, const Quest& definition, PackedQuest pack) {
    // Without a hook the pack comes back unchanged; with one, its return value replaces the pack
    // entirely.
    return slots().postPack ? slots().postPack(record, definition, std::move(pack)) : pack;
}

} // namespace veldrane::QuestHooks
