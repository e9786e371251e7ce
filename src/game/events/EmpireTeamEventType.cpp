/*
 * Tracks which team event type runs now, from two sources: an announcement received through RTE
 * and, until one arrives, the current empire's own field. Listen must have been called for
 * announcements to reach OnUpdate, which stores the id that GetActiveEvent reads.
 */
#include "game/events/EmpireTeamEventType.h"

#include "framework/net/RTE.h"
#include "game/city/Empire.h"

#include <optional>

namespace veldrane {
namespace {

struct Announced {
    /// None until an announcement arrives.
    std::optional<int> active_type_id;
    Connection observer;
};

} // namespace

void EmpireTeamEventType::Listen() {
    Announced& announced = Runtime::get<Announced>();
    // A second call keeps the existing observer, so OnUpdate is not registered twice.
    if (!announced.observer)
        announced.observer = RTE::addObserver(std::string(kEventEmpireTeamEventType), &OnUpdate);
}

void EmpireTeamEventType::OnUpdate(const std::string&, const Value& payload) {
    Runtime::get<Announced>().active_type_id = payload["id"_k].integer();
}

const EmpireTeamEventType* EmpireTeamEventType::GetActiveEvent() {
    std::optional<int> id = Runtime::get<Announced>().active_type_id;
    // An announced 0 counts as an answer, so an ended event does not bring the empire's older
    // value back.
    if (!id) {
        const Ref<Empire> empire = Empire::current();
        id = empire ? empire->team_event_type_id() : 0;
    }
    return *id != 0 ? Get(*id) : nullptr;
}

std::vector<int> EmpireTournamentTitle::GetTournamentTitleIds() {
    std::vector<int> ids;
    for (const Ref<EmpireTournamentTitle>& title : GetAll())
        ids.push_back(title->tournament_title_id());
    return ids;
}

} // namespace veldrane
