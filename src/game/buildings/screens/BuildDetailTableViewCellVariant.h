#pragma once

#include "framework/data/StaticData.h"
#include "game/store/FavorView.h"

namespace veldrane::BuildDetailTableViewCellVariant {

/// The store page that sells what a requirement of that type lacks; nothing for an empty type.
inline std::optional<std::string> getPiCellPageId(bool isResearch, std::string_view type, const StaticData& item) {
    if (isResearch)
        return std::string(FavorView::PAGE_RESEARCH_GATE_BASE) + item.uid();
    if (type.empty())
        return std::nullopt;
    if (type == "pi" || type == "craft")
        return std::string(FavorView::PAGE_ITEM_GATE_BASE) + item.uid();
    if (type == "building_u_cemetery")
        return std::string(FavorView::PAGE_CEMETERY);
    if (type == "building_c_urban_enchantershall")
        return std::string(FavorView::PAGE_UPGRADE_ENCHANTERS_HALL);
    if (type == "building_u_officer_train")
        return std::string(FavorView::PAGE_UPGRADE_OFFICER_TRAIN);
    return std::string(FavorView::PAGE_BUILDING_GATES);
}

} // namespace veldrane::BuildDetailTableViewCellVariant
