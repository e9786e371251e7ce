/*
 * Draws a row with a slider and a text field for each unit, and a bar of costs that follows a
 * watcher. Input from either control goes through `choose`, which cleans it, has the owner cap it,
 * redraws the row and reports the result. The owner calls `initUnits` to make the rows and then
 * `ShowRow` on each to fill in its counts. The queue itself stays with the owner; a row keeps just
 * its unit's id and available count.
 */
#include "game/buildings/special/UnitSliderView.h"

#include "base/Numbers.h"
#include "framework/core/format/NumberFormatter.h"
#include "framework/data/Watcher.h"
#include "framework/ui/views/ModelObserver.h"
#include "game/items/currency/Currency.h"
#include "game/military/troops/Unit.h"

#include <algorithm>
#include <cmath>

namespace veldrane {

ViewDeclaration UnitSliderView::Elements() {
    return {
        {"total_queued_text", MVC::TEXT},
        {"slider_tip", MVC::TEXT},
        {"resource_costs", MVC::TABLE({{"icon", MVC::IMAGE}, {"amount", MVC::TEXT}})},
        {"unit_table", MVC::TABLE({{"unit_name", MVC::TEXT},
                                   {"unit_count", MVC::TEXT},
                                   {"build_item_overlay", MVC::VISIBLE},
                                   {"slide_bar_overlay", MVC::VISIBLE},
                                   {"slider_bar_input_range", MVC::TEXT},
                                   {"unit_input_field", MVC::TEXT}})},
    };
}

void UnitSliderView::initResources(std::span<const std::string_view> resources, const Ref<Watcher>& costs) {
    const auto format = [](const Value& cost) { return Value(NumberFormatter::abbreviateNum(cost.number())); };
    child("resource_costs").clear();
    for (const std::string_view name : resources) {
        const IDisplayable* currency = Currency::GetByName(name);
        const Ref<ViewModel> cell = child("resource_costs").insert();
        // A resource with no known currency still gets its cell and amount, only without an icon.
        cell->child("icon").setSrc(currency ? currency->image() : "");
        // The name is copied into a string because the observer goes on using it after this call,
        // when the view's text may be gone.
        cell->child("amount").setText(make<WatcherModelObserver>(costs, std::string(name), format));
    }
}

void UnitSliderView::initUnits(const std::vector<const Unit*>& units, std::string_view tipKey, OnChange onChange) {
    // `choose` calls this without a test, so it must hold a callable. The rows are cleared below,
    // so calling again replaces them.
    _onChange = std::move(onChange);
    child("slider_tip").setText(tipKey);
    child("unit_table").clear();
    for (const Unit* unit : units) {
        ViewModel& row = *child("unit_table").insert();
        row.set("unit_id"_k, unit->id());
        row.child("unit_name").setText(unit->getName());
        const auto onEntered = [this, &row](ValueChangeEvent& event) { choose(row, event.new_value); };
        row.child("slider_bar_input_range").on<ValueChangeEvent>(onEntered);
        row.child("unit_input_field").on<ValueChangeEvent>(onEntered);
    }
}

// Keeps the available count in the row, since `choose` has to redraw with it later. The slider's
// maximum is set before its value, so the value meets the new limit.
void UnitSliderView::ShowRow(ViewModel& row, double selected, double available) {
    row.set("available"_k, available);
    row.child("build_item_overlay").setVisible(selected != 0);
    row.child("slide_bar_overlay").setVisible(selected != 0);
    row.child("unit_count").setText(comma_format(available));
    row.child("slider_bar_input_range").set("max"_k, available).setText(selected);
    row.child("unit_input_field").setText(comma_format(selected));
}

void UnitSliderView::choose(ViewModel& row, const std::string& entered) {
    // The field shows its count with separators, and the slider may stand between two counts.
    std::string digits = entered;
    // Only text that is not a number is stripped: "1,250" becomes 1250, while "3.7" is left for
    // the rounding below and does not turn into 37.
    if (!Value(entered).optionalNumber())
        std::erase_if(digits, [](char c) { return c < '0' || c > '9'; });
    const int unitId = row.get("unit_id"_k).integer();
    // Rounds down to whole units, so 3.7 gives 3, and lifts a negative entry to 0.
    const double requested = std::max(0.0, std::floor(Value(digits).number()));
    const double allowed = capSliderInputCount ? capSliderInputCount(unitId, requested) : requested;
    // Writes the allowed count back to both controls so that they agree. If 1250 is asked for and
    // the cap gives 900, both show 900 and 900 is reported.
    ShowRow(row, allowed, row.get("available"_k).number());
    _onChange(unitId, allowed);
}

} // namespace veldrane
