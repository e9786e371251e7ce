#pragma once

#include "game/items/catalogue/FavorItem.h"
#include "game/items/catalogue/display/TreasureContents.h"

/// What a row looks like both as markup and as a cell.
namespace veldrane::RowStyle {

inline std::string nameOf(const TreasureContents::Row& row) {
    return TreasureContents::GetSaleItemNameWithMultiplier(row.item_name, FavorItem::GetItemObject(row.uid));
}

inline std::string_view textClassOf(const TreasureContents::Row& row) {
    return row.override_bg == "bg_bundle_items_rarity_legendary.png" ? "legendary_yellow_text" : "";
}

} // namespace veldrane::RowStyle
