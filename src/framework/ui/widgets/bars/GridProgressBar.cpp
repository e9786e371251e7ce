/*
 * Keeps one numbered cell for each step and restyles all of them, and the overlay, on each
 * `render`. Cells stay between calls: a larger total appends the missing ones, and a smaller one
 * rebuilds the row.
 */
#include "framework/ui/widgets/bars/GridProgressBar.h"

#include "framework/ui/documents/Subtree.h"

namespace veldrane {

GridProgressBar::GridProgressBar(Ref<rml::Element> element) : _element(std::move(element)) {
    // Starts with no cells, to match the total of 0 in the fresh `_render_data`.
    Subtree(_element).removeChildren("content");
}

void GridProgressBar::render(const Data& data) {
    const Subtree bar(_element);
    // Stores the new data and gets the old total, which is the number of cells present. From 5 to
    // 8, only cells 6 to 8 are appended; from 8 to 5, all are removed and 1 to 5 built anew.
    int cells = std::exchange(_render_data, data).total;
    if (data.total < cells) {
        bar.removeChildren("content");
        cells = 0;
    }
    for (int number = 1; number <= data.total; ++number) {
        if (number > cells)
            bar.append("content", markup(GRID_TEMPLATE, number));
        if (const Ref<rml::Element> cell = bar.find(formatText("grid_%d", number)))
            formatCell(*cell, stateOf(number));
    }
    formatOverlay();
}

GridProgressBar::GRID_STATE GridProgressBar::stateOf(int number) const {
    if (_render_data.invisible)
        return GRID_STATE::invisible;
    // A full bar turns all its cells to finishing, not just the last.
    if (_render_data.current == _render_data.total)
        return GRID_STATE::finishing;
    // At 3 of 5, cells 1 to 3 are progressing and 4 and 5 are empty.
    return number <= _render_data.current ? GRID_STATE::progressing : GRID_STATE::empty;
}

void GridProgressBar::formatCell(rml::Element& cell, GRID_STATE state) const {
    cell.SetClass("invisible", state == GRID_STATE::invisible);
    cell.SetClass("unit_block_progressing", state == GRID_STATE::progressing);
    cell.SetClass("unit_block_finishing", state == GRID_STATE::finishing);
    cell.SetClass("highlighted", state == GRID_STATE::finishing);
    // Each cell leaves one percent of the bar to its margins.
    cell.SetProperty("width", formatText("%s%%", (100.0 - _render_data.total) / _render_data.total));
}

void GridProgressBar::formatOverlay() const {
    const Subtree bar(_element);
    const auto [invisible, current, total] = _render_data;
    bar.setVisible("overlay", !invisible);
    if (invisible)
        return;
    bar.setClass("overlay", "finishing_bg", current == total);
    bar.setClass("overlay", "progressing_bg", current != total);
    // A total of 0 gives width 0 instead of a division by zero; 3 of 4 gives 75%.
    bar.setProperty("overlay", "width", formatText("%s%%", total > 0 ? 100.0 * current / total : 0));
}

} // namespace veldrane
