#pragma once

#include "base/NotBuilt.h"
#include "framework/data/StaticData.h"

namespace veldrane {

/// A kind of team event.
class EmpireTeamEventType final : public StaticRecord<EmpireTeamEventType> {
public:
    /// Null while no team event runs.
    static const EmpireTeamEventType* GetActiveEvent() {
        NOT_BUILT("EmpireTeamEventType::GetActiveEvent");
        return nullptr;
    }
    /// Whether that is the event of the team event that runs now; 0 is none.
    static bool IsActiveEventId(int eventId) {
        const EmpireTeamEventType* active = eventId != 0 ? GetActiveEvent() : nullptr;
        return active && active->id() == eventId;
    }
};

} // namespace veldrane
