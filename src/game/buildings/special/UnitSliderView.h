#pragma once

#include "framework/ui/views/View.h"

namespace veldrane {

class Unit;
class Watcher;

/// A slider and a field for each of some units, under a bar of what the chosen ones cost.
class UnitSliderView final : public View {
public:
    static constexpr std::string_view kName = "resource_bar_unit_slider";
    using OnChange = std::function<void(int unitId, double count)>;

    static ViewDeclaration Elements();

    /// Follows the costs, which are by resource name.
    void initResources(std::span<const std::string_view> resources, const Ref<Watcher>& costs);
    /// Each row of "unit_table" has its `unit_id`.
    void initUnits(const std::vector<const Unit*>& units, std::string_view tipKey, OnChange onChange);
    static void ShowRow(ViewModel& row, double selected, double available);

    /// The count that a row may have when the player asks for one.
    std::function<double(int unitId, double requested)> capSliderInputCount;

private:
    void choose(ViewModel& row, const std::string& entered);

    OnChange _onChange;
};

} // namespace veldrane
