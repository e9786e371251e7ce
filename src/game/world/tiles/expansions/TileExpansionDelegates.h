#pragma once

#include "framework/data/Fields.h"
#include "game/world/tiles/delegates/TileDelegates.h"

#include <optional>
#include <string>

namespace veldrane {

class StaticClass;
class TileExpansion;

/// A tile expansion on its tile: a render building with its level plaque, its construction or deconstruction, its
/// repair state and its owner's name. The tiles carry every player's expansions; the owner comes from the expansion.
class BaseTileExpansionDelegate : public WorldTileDelegate {
public:
    static constexpr std::string_view STATE_ACTIVE = "Active";
    static constexpr std::string_view STATE_DISABLED = "Disabled";
    static constexpr std::string_view STATE_REPAIRING = "Repairing";

    struct Detail {
        std::string uid;
        int level = 0;
        std::string action;
    };

    virtual const StaticClass* getStaticDataClass() const = 0;
    virtual std::string_view getFeatureGate() const = 0;
    const TileExpansion* getStaticData(std::string_view uid) const;
    /// Width and height in tiles.
    std::pair<int, int> getTileDimensions(const WorldMapTile& tile) const;
    /// Nothing when the feature is off, the tile carries no expansion of this kind or it is not drawn on this tile.
    std::optional<Detail> getExpansionDetail(const WorldMapTile& tile) const;
    void reset(WorldMapTile& tile, const Province* province) const;

    void loadResource(WorldMapTile& tile, const Province* province) const override;
    void unload(WorldMapTile& tile) const override;
    void preDelegateSwap(WorldMapTile& tile) const override;
    bool isTileObjectInfoUnchanged(const WorldMapTile& tile) const override;
    std::string getOwnerEmpireName(const WorldMapTile& tile) const override;
    std::int64_t getOwnerUserId(const WorldMapTile& tile) const override;
    int getOwnerEmpireId(const WorldMapTile& tile) const override;
    int getOwnerAllianceId(const WorldMapTile& tile) const override;
    int getOwnerAllianceGroupId(const WorldMapTile& tile) const override;
    std::string getOwnerAllianceTag(const WorldMapTile& tile) const override;
    std::string getOwnerAllianceGroupTag(const WorldMapTile& tile) const override;
    ColorB getOwnerEmpireNameTextColor(const WorldMapTile& tile) const override;
    ColorB getHealthBarColor(double ratio) const override;
    /// Tints the tile's render building along with the tile.
    void setTint(WorldMapTile& tile, const ColorB& color) const override;

protected:
    virtual bool checkTileAndChunkIds(const WorldMapTile& tile, const Fields& expansion) const;
    virtual void finishIfNotConstructing(WorldMapTile& tile) const;
    virtual void handleOccupierAndPeaceShield(WorldMapTile& tile) const;
    virtual void safeTile(WorldMapTile& tile) const;
    void createRenderBuilding(WorldMapTile& tile, const Detail& detail) const;
    void clearExpansion(WorldMapTile& tile) const;
};

/// Generates a resource, and shows a bar of what is left on the tile, refreshed every second.
class ResourceTileExpansionDelegate final : public BaseTileExpansionDelegate,
                                            public Singleton<ResourceTileExpansionDelegate> {
public:
    /// How full the tile is, from the record that the tile's own world holds; nothing without an expansion there.
    static std::optional<double> GetProgress(const WorldMapTile& tile);

    const StaticClass* getStaticDataClass() const override;
    std::string_view getFeatureGate() const override { return "ResourceTileExpansionFeature"; }
    void setEmpty(WorldMapTile& tile) const override;
    void unload(WorldMapTile& tile) const override;

protected:
    void finishIfNotConstructing(WorldMapTile& tile) const override;
    void handleOccupierAndPeaceShield(WorldMapTile& tile) const override;
    void safeTile(WorldMapTile& tile) const override;
};

/// Drawn on its anchor tile only; the other tiles it covers show plain terrain.
class MonumentTileExpansionDelegate final : public BaseTileExpansionDelegate,
                                            public Singleton<MonumentTileExpansionDelegate> {
public:
    const StaticClass* getStaticDataClass() const override;
    std::string_view getFeatureGate() const override { return "MonumentTileExpansionFeature"; }
    Vector3f getDimensions(const WorldMapTile& tile) const override;

protected:
    bool checkTileAndChunkIds(const WorldMapTile& tile, const Fields& expansion) const override;
};

/// Protects the tiles around it; a touch tints gold the loaded tiles it covers, until the next touch.
class GarrisonTileExpansionDelegate final : public BaseTileExpansionDelegate,
                                            public Singleton<GarrisonTileExpansionDelegate> {
public:
    const StaticClass* getStaticDataClass() const override;
    std::string_view getFeatureGate() const override { return "GarrisonTileExpansionFeature"; }
    Vector3f getDimensions(const WorldMapTile& tile) const override;
    void onTouch(WorldMapTile& tile) const override;
};

} // namespace veldrane
