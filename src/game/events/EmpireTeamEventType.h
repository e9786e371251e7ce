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
};

} // namespace veldrane
