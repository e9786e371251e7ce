#pragma once

#include "base/NotBuilt.h"
#include "game/buildings/model/BuildingBase.h"
#include "game/rules/bonuses/NamedBonus.h"

namespace veldrane {

/// A kind of building that stands on a tile of the world map.
class TileExpansion : public BuildingBase {
public:
    int getSlotCosts() const { return integer("slot_costs"_k) != 0 ? integer("slot_costs"_k) : 1; }
};

class TileExpansionTarget final : public StaticRecord<TileExpansionTarget, NamedBonusTarget> {
public:
    static constexpr std::string_view MAX_ALLOWED_TARGET = "tile_expansion_max_allowed";
    static constexpr std::string_view MAX_UID_ALLOWED_TARGET = "tile_expansion_max_uid_allowed";
    static constexpr std::string_view MAX_TYPE_ALLOWED_TARGET = "tile_expansion_max_type_allowed";

    static double ApplyBonuses(const BonusSource& source, const TileExpansion& expansion, std::string_view target) {
        return NamedBonus::ApplyDynamicBonuses(
            source, 0, target, {{"tile_expansion_uid", expansion.uid()}, {"tile_expansion_type", expansion.type()}});
    }
};

namespace TileExpansionUtils {
inline constexpr std::string_view EXCEED_TOTAL_LIMIT = "exceed_total_limit";
inline constexpr std::string_view EXCEED_UID_LIMIT = "exceed_uid_limit";
inline constexpr std::string_view EXCEED_TYPE_LIMIT = "exceed_type_limit";

inline std::string_view GetInfoRMLName(std::string_view uid) {
    const std::string_view sheet = StaticData::GetClassnameByUid(uid);
    return sheet == "MonumentTileExpansion" || sheet == "GarrisonTileExpansion" ? "build_information_popup.rml"
                                                                                : "resource_building_info_popup.rml";
}

inline bool IsExpansionClass(const StaticClass& sheet) {
    return sheet.name() == "MonumentTileExpansion" || sheet.name() == "GarrisonTileExpansion" ||
           sheet.name() == "ResourceTileExpansion";
}

/// True when the queue of tile expansions is full, after offering a way out.
inline bool ShowBuildQueuePopup() {
    NOT_BUILT("TileExpansionUtils::ShowBuildQueuePopup");
    return false;
}
} // namespace TileExpansionUtils

} // namespace veldrane
