/*
 * Declares a bar that is drawn from a whole `Data` at a time; the private helpers read the stored
 * copy.
 */
#pragma once

#include "platform/rml/Element.h"

namespace veldrane {

/// Draws the "grid_progress_bar" component: one cell for each step, under a gradient.
class GridProgressBar {
public:
    enum class GRID_STATE { invisible = 1, empty, progressing, finishing };

    // The number makes ids such as "grid_1", by which `render` finds the cell again. `formatCell`
    // then sets or clears the last two classes.
    static constexpr std::string_view GRID_TEMPLATE =
        "<div id='grid_{}' class='unit_block_bg unit_block_finishing highlighted'/>";

    struct Data {
        bool invisible = false;
        int current = 0;
        int total = 0;
    };

    explicit GridProgressBar(Ref<rml::Element> element);

    void render(const Data& data);

private:
    GRID_STATE stateOf(int number) const;
    void formatCell(rml::Element& cell, GRID_STATE state) const;
    void formatOverlay() const;

    Ref<rml::Element> _element;
    // Between renders its `total` is the number of cells built.
    Data _render_data;
};

} // namespace veldrane
