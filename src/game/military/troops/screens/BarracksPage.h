#pragma once

#include "base/Markup.h"
#include "framework/core/containers/Counts.h"
#include "game/buildings/pages/BuildingPage.h"
#include "game/military/troops/TroopCommons.h"

namespace veldrane {

class SyncedTraining;
class Unit;

/// Where troops are trained: a grid of units by tab, how many of the chosen one to train, and the order under way.
class BarracksPage final : public GeneralBuildingPage {
public:
    /// The most of the unit that one order may take now; infinite when nothing limits it.
    static double MaxTrainCount(const Unit& unit);
    /// Why the unit cannot be trained yet, as the player reads it ("Needs Barracks level 2"); empty when it can.
    static std::string Hindrance(const Unit& unit);
    /// A row of what an order costs, each amount marked where the city holds less of it.
    static Markup PriceRow(const CountMap& costs, const CountMap& owned);

private:
    void setUp() override;
    void refresh() override;
    void onUnload() override;

    std::string_view location() const;
    int locationId() const;
    int buildingId() const;
    Ref<SyncedTraining> order() const;

    void fillGrid();
    void choose(const Unit& unit);
    void setCount(double count);
    void showChosen();
    void showOrder();
    void train(bool instant);
    void onTrained(const Unit& unit, double count, bool instant);
    void startCrossFade();

    TroopCommons _troops;
    const Unit* _chosen = nullptr;
    double _count = 0;
    bool _sending = false;
    std::string _shownOrder;
};

} // namespace veldrane
