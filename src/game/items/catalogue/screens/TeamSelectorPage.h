#pragma once

#include "framework/ui/documents/DocumentController.h"

#include <vector>

namespace veldrane {

class EmpireTeamType;

/// "summer_games_selector.rml": the teams of the team event that runs, of the kind that the token `item_id` joins
/// (`team_type`). Joining one spends the token; the player's city then shows the team's colours on the map.
class TeamSelectorPage final : public DocumentController {
    void onLoad() override;
    void showTeams();
    void join(const EmpireTeamType& team);
    void setBusy(bool busy);

    std::vector<const EmpireTeamType*> _teams;
};

} // namespace veldrane
