#pragma once

#include "framework/core/containers/Counts.h"
#include "game/buildings/pages/BuildingPage.h"

#include <map>

namespace veldrane {

class SyncedHealing;
class TimeBar;
class Unit;

/// Where injured troops wait: how many the hospital holds, which to heal and what that costs, and the healing under
/// way.
class HospitalPage final : public GeneralBuildingPage {
private:
    void setUp() override;
    void refresh() override;
    void onUnload() override;

    Ref<SyncedHealing> order() const;
    std::vector<const Unit*> injured() const;
    /// By resource name.
    CountMap costsOf(const std::map<int, double>& counts) const;
    /// Seconds that healing these takes, bonuses applied.
    double healTimeOf(const std::map<int, double>& counts) const;
    double capOf(const Unit& unit) const;
    double inHealing() const;

    void fillRows();
    void choose(int unitId, double count);
    void showTotals();
    void showOrder();
    void heal();

    std::map<int, double> _queued;
    std::vector<int> _rows;
    Ref<TimeBar> _bar;
    std::optional<double> _shownEnd;
    bool _sending = false;
};

} // namespace veldrane
