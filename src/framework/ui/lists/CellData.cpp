/*
 * Fills a cell with a row's own markup only when its stored type differs, so a reused cell keeps
 * its elements.
 */
#include "framework/ui/lists/CellData.h"

namespace veldrane {

void CellData::SetCellType(rml::Element& cell, std::string_view type, const Markup& rml) {
    if (cell.getField("type"_k) == Value(type))
        return;
    cell.setField("type"_k, type);
    cell.SetInnerRML(rml);
}

} // namespace veldrane
