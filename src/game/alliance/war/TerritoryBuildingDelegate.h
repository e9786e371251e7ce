#pragma once

#include "game/world/tiles/delegates/TileDelegates.h"

#include <string_view>

namespace veldrane {

class TerritoryBuilding;

/// Draws an alliance's territory building on its anchor tile: the building in the state of its health and power,
/// a name plate in the owner's territory colour, and the mark of the player's army when one holds the building.
class TerritoryBuildingDelegate final : public TileDelegateOf<TerritoryBuildingDelegate, WorldTileDelegate> {
public:
    static constexpr std::string_view kPrefabNameplateName = "worldmap_crewturf_name_plate.qdpf";
    static constexpr double kPrefabNameplateYShift = -18;
    static constexpr double kPrefabNameplateScale = 0.25;
    static constexpr double kPrefabNameplateTextNodeMinimumLengthScale = 0.75;
    static inline const ColorB kPrefabNameplateDarkBackgroundColor{75, 15, 21, 255};

    /// The names of the building prefab's animations, one per state.
    struct State {
        static constexpr std::string_view DESTROYED = "destroyed";
        static constexpr std::string_view CONSTRUCTION = "construction";
        static constexpr std::string_view REPAIRING = "repairing";
        static constexpr std::string_view DAMAGED = "damaged";
        static constexpr std::string_view POWERED = "territory on";
        static constexpr std::string_view POWERING_ON = "powering on";
        static constexpr std::string_view UNPOWERED = "territory off";
    };

    void unload(WorldMapTile& tile) const override;
    void preDelegateSwap(WorldMapTile& tile) const override;
    void loadResource(WorldMapTile& tile, const Province* province) const override;
    int getOwnerAllianceId(const WorldMapTile& tile) const override;
    int getOwnerAllianceGroupId(const WorldMapTile& tile) const override;
    std::string getOwnerAllianceTag(const WorldMapTile& tile) const override;
    std::string getOwnerAllianceGroupTag(const WorldMapTile& tile) const override;
    ColorB getOwnerEmpireNameTextColor(const WorldMapTile& tile) const override;
    ColorB getHealthBarColor(double ratio) const override;
    void setTint(WorldMapTile& tile, const ColorB& color) const override;

    /// The state that the building of a tile is drawn in, from its territory and drain records.
    static std::string_view ChooseState(const WorldMapTile& tile, const TerritoryBuilding& definition);
    /// Fills the loaded name plate of the tile.
    static void updateNameplate(WorldMapTile& tile);

private:
    static void clearRenderBuilding(WorldMapTile& tile);
    static void createRenderBuilding(WorldMapTile& tile, const TerritoryBuilding& definition, int level);
    static void loadNameplate(WorldMapTile& tile);
    static void markOccupation(WorldMapTile& tile);
};

} // namespace veldrane
