#pragma once

#include "platform/rml/Element.h"

namespace veldrane {

/// One row of a `TableView`. It can leave values of its own on a cell with `setField`.
class CellData : public Object {
public:
    explicit CellData(bool ignoreHeightFixup = false) : ignore_cell_height_fixup(ignoreHeightFixup) {}

    /// The cell may be new, or show this row or another, so this sets everything. Rows count from 0.
    virtual void formatCell(int /*index*/, rml::Element& /*cell*/) {}
    /// The cell is about to show another row.
    virtual void cellRecycled(rml::Element& /*cell*/) {}

    /// Keeps the row's height as computed, whatever its cell measures.
    const bool ignore_cell_height_fixup;

protected:
    /// For a row whose markup is not the table's: puts it into the cell unless the cell is of that type already.
    static void SetCellType(rml::Element& cell, std::string_view type, const Markup& rml);
};

/// An empty row that closes a list.
class TableSpacerCell final : public CellData {
public:
    static constexpr std::string_view type = "spacer";
    static Markup rml() { return markup("<div class='spacer'></div>"); }

    void formatCell(int /*index*/, rml::Element& cell) override { SetCellType(cell, type, rml()); }
};

} // namespace veldrane
