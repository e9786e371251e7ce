#pragma once

#include "framework/ui/documents/DocumentController.h"
#include "game/items/catalogue/display/TreasureContents.h"

namespace veldrane {

/// "select_chest_popup.rml": the player picks one of a chest's contents, whose uid goes to `callback`.
class SelectChestPopup final : public DocumentController {
    void onLoad() override;
    void addRow(const TreasureContents::Entry& entry);
    void select(const std::string& uid);
    void claim();

    std::vector<std::pair<std::string, Subtree>> _rows;
    std::string _selected;
};

namespace SelectChestPopupVariant {

Markup select_item_rml();
/// The index counts from 1.
void FormatCell(const Subtree& row, const TreasureContents::ItemInfo& item_info, std::size_t index);
void UpdateStatusText(const Subtree& status, bool selected);

} // namespace SelectChestPopupVariant
} // namespace veldrane
