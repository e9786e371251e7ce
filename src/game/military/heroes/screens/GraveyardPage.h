#pragma once

#include "game/buildings/pages/BuildingPage.h"

#include <string>

namespace veldrane {

class DeadHeroesHelper;

/// "build_graveyard_upgrade.rml": the cemetery's page, with the heroes that the player's side executed and the player's
/// heroes that died, a page at a time.
class GraveyardPage final : public GeneralBuildingPage {
public:
    static constexpr std::string_view kDocument = "build_graveyard_upgrade.rml";

    DeadHeroesHelper& helper() const { return *_helper; }

private:
    void setUp() override;
    void select(std::string_view action);
    void showMoreButton();

    Ref<DeadHeroesHelper> _helper;
    std::string _action;
};

} // namespace veldrane
