#pragma once

#include "framework/data/StaticData.h"

namespace veldrane {

/// A team of empires in a team event.
class EmpireTeamType final : public StaticRecord<EmpireTeamType> {
public:
    /// Shown on the cities of the team's members while its event runs.
    std::string image() const { return text("image"_k); }
    /// The kind of team, which a team event token names as the kind it joins.
    std::string teamType() const { return text("team_type"_k); }
};

} // namespace veldrane
