#pragma once

#include "framework/data/StaticData.h"
#include "framework/data/SyncedData.h"

namespace veldrane {

/// A kind of team event.
class EmpireTeamEventType final : public StaticRecord<EmpireTeamEventType> {
public:
    /// Announces the team event type that now runs; 0 ends it.
    static constexpr std::string_view kEventEmpireTeamEventType = "EVENT_TEAMTYPE_ANNOUNCEMENT";

    /// Starts listening to the announcements, for the rest of the session.
    static void Listen();
    /// Null while no team event runs. An announcement overrides what the empire said at login.
    static const EmpireTeamEventType* GetActiveEvent();
    /// Whether that is the event of the team event that runs now.
    static bool IsActiveEventId(int eventId) {
        const EmpireTeamEventType* active = GetActiveEvent();
        return active && active->id() == eventId;
    }
    static void OnUpdate(const std::string& event, const Value& payload);
};

/// The account's tournament titles.
class EmpireTournamentTitle final : public SyncedRecord<EmpireTournamentTitle> {
public:
    int tournament_title_id() const { return integer("tournament_title_id"_k); }

    static std::vector<int> GetTournamentTitleIds();
};

} // namespace veldrane
