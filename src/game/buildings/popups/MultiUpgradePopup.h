#pragma once

#include "framework/ui/documents/DocumentController.h"
#include "game/buildings/planning/InstantUpgradeManager.h"

namespace veldrane {

/// Lets the player pick a level several above a building's own, shows what that takes, and buys it from stock.
class MultiUpgradePopup final : public DocumentController {
    void onLoad() override;
    void replan();
    void select(int level);
    void showNeeds(const InstantUpgradeManager::Cumulative& needs) const;
    void upgrade();

    Ref<SyncedBuilding> _building;
    InstantUpgradeManager::Plan _plan;
    int _target = 0;
};

} // namespace veldrane
