/*
 * Chooses the popups for a level's end from its payload. ownRewards looks up the current player's
 * share, and ShowReports shows that, the cave's results, or one after the other.
 */
#include "game/modes/caves/alliance/AlliancePrizeCaveBattleReport.h"

#include "framework/ui/documents/scripts/ScriptFunction.h"
#include "framework/ui/widgets/Popup.h"
#include "game/city/Empire.h"

namespace veldrane::AlliancePrizeCaveBattleReport {

namespace {

// The first entry of the player that has a non-empty reward table wins; with no such entry the
// value is absent, which ShowReports takes as nothing to collect.
Value ownRewards(const Value& results) {
    const Ref<Empire> empire = Empire::current();
    if (!empire)
        return {};
    for (const Value& result : results.items()) {
        const Value rewards = result["rewards"_k];
        if (result["user_id"_k].integer64() == empire->user_id() && rewards.isTable() && !rewards.empty())
            return rewards;
    }
    return {};
}

} // namespace

void ShowReports(const Value& payload) {
    const Value rewards = ownRewards(payload["results"_k]);
    const bool over = payload["cave_complete"_k].truthy() || payload["cave_expired"_k].truthy();
    if (!over) {
        if (rewards.isPresent())
            Popup::LoadModal(kRewardsPopup, {{"rewards", rewards}});
        return;
    }
    if (!rewards.isPresent()) {
        Popup::LoadModal(kResultsPopup, payload);
        return;
    }
    // The results open when the rewards are closed, so the callback keeps its own copy of the
    // payload.
    Popup::LoadModal(
        kRewardsPopup,
        {{"rewards", rewards}, {"on_close", scriptValue([payload] { Popup::LoadModal(kResultsPopup, payload); })}});
}

} // namespace veldrane::AlliancePrizeCaveBattleReport
