/*
 * Declares the controller of a building kind's information document, whose onLoad picks which of
 * the private show methods fill it.
 */
#pragma once

#include "framework/core/tasks/Task.h"
#include "framework/ui/documents/DocumentController.h"

namespace veldrane {

class BuildingBase;
struct MaxDisplayLevel;

/// What a kind of building gives, level by level.
class InformationPage final : public DocumentController {
private:
    void onLoad() override;
    void onUnload() override { _filling.cancel(); }

    void showLevels(const MaxDisplayLevel& highest, const std::vector<std::string>& onlyBonuses = {});
    void showAdditionalBonuses(int highestLevel);
    void showTowerLevels();
    void showDeposits();
    void showResourceTotals();
    Subtree addSection(std::string_view titleKey) const;

    const BuildingBase* _kind = nullptr;
    int _level = 0;
    // Set only by showDeposits. Its task uses this page, so onUnload cancels it.
    ScopedTask _filling;
};

} // namespace veldrane
