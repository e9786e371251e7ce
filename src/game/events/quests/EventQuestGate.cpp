/*
 * Files gate records under cohort and category as their updates arrive, and answers the static
 * queries from that index. The three queries share one lookup. A category without a gate reads as
 * active, with repetition 0 and end time 0.
 */
#include "game/events/quests/EventQuestGate.h"

#include "game/city/empire/UlvCharacter.h"

#include <map>

namespace veldrane {
namespace {

/// Cohort uid to category uid to the gate.
struct GateIndex {
    std::map<std::string, std::map<std::string, Ref<EventQuestGate>, std::less<>>, std::less<>> event_gates;
};

// Null when the cohort or the category has no entry.
Ref<EventQuestGate> gateOf(std::string_view categoryUid, std::string_view cohortUid) {
    const std::string cohort = cohortUid.empty() ? UlvCharacter::GetDefaultCohortUid() : std::string(cohortUid);
    const auto& gates = Runtime::get<GateIndex>().event_gates;
    const auto ofCohort = gates.find(cohort);
    if (ofCohort == gates.end())
        return nullptr;
    const auto gate = ofCohort->second.find(categoryUid);
    return gate == ofCohort->second.end() ? nullptr : gate->second;
}

} // namespace

// Nothing is filed when the base update returns false; a later update for the same cohort and
// event overwrites the entry.
bool EventQuestGate::_update(const Delta& what) {
    if (!SyncedData::_update(what))
        return false;
    Runtime::get<GateIndex>().event_gates[getCohortUid()][event_uid()] = Ref<EventQuestGate>(this);
    return true;
}

bool EventQuestGate::isCategoryActive(std::string_view categoryUid, std::string_view cohortUid) {
    const Ref<EventQuestGate> gate = gateOf(categoryUid, cohortUid);
    // A gate can close a category, but none is needed to open it.
    return !gate || gate->state();
}

int EventQuestGate::GetRepeatCounter(std::string_view categoryUid, std::string_view cohortUid) {
    const Ref<EventQuestGate> gate = gateOf(categoryUid, cohortUid);
    return gate ? gate->repeat_counter() : 0;
}

double EventQuestGate::GetNextEnd(std::string_view categoryUid, std::string_view cohortUid) {
    const Ref<EventQuestGate> gate = gateOf(categoryUid, cohortUid);
    return gate ? gate->next_end() : 0;
}

} // namespace veldrane
