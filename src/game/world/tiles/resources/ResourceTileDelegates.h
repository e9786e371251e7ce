#pragma once

#include "game/world/controllers/WorldSceneUtils.h"
#include "game/world/model/WorldMapLocation.h"
#include "game/world/tiles/delegates/TileDelegates.h"

namespace veldrane {

class WorldController;

/// A resource tile that stands on terrain: its art and icon, its level plaque, the occupier's mark and shield, and the
/// effects of its level.
class ResourceTileDelegate final : public TileDelegateOf<ResourceTileDelegate, WorldTileDelegate> {
public:
    struct Assets {
        std::string art;
        std::string icon;
    };
    static Assets GetAssets(WorldController& controller, WorldMapLocation::Id locationId);

    void loadResource(WorldMapTile& tile, const Province* province) const override;
    /// The popup of the tile: what it holds and how a gathering there goes.
    void Info(WorldMapTile& tile) const override;
};

/// A resource tile that a world-map object places, with its own art; an alliance's gift tile among them. In a super
/// wonder province it counts down to its end.
class CustomResourceTileDelegate final : public TileDelegateOf<CustomResourceTileDelegate, WorldTileDelegate> {
public:
    void loadResource(WorldMapTile& tile, const Province* province) const override;
    void setEmpty(WorldMapTile& tile) const override;
    void unload(WorldMapTile& tile) const override;

    void Attack(WorldMapTile& tile) const override;
    void Gather(WorldMapTile& tile) const override;
    /// The occupier's own tile opens its information; anyone else's, the occupier's profile.
    void Info(WorldMapTile& tile) const override;
    void Recall(WorldMapTile& tile) const override;
    void Scout(WorldMapTile& tile) const override;
};

/// This build's name plate and occupation marks of custom resource tiles.
namespace CustomResourceTileDelegateVariant {

/// Refreshes the countdown, and ends it once the tile has no timer frame.
void refreshCountdown(WorldMapTile& tile);
void UpdateOccupyState(WorldMapTile& tile);
/// Loads the tile's name plate prefab, then calls back with the tile.
void _loadCityPrefabNameplate(WorldMapTile& tile, std::function<void(WorldMapTile&)> onLoadedCB);
/// Scales the loaded name plate, puts it under `parent` and writes the text into it.
void _updateNameplate(WorldMapTile& tile, const Ref<scenegraph::Node>& parent, const std::string& text,
                      std::optional<ColorB> bgColor, double scale, double yShift,
                      WorldSceneUtils::NameplateCache& nameplate_cache);

} // namespace CustomResourceTileDelegateVariant

} // namespace veldrane
