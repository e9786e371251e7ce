#pragma once

#include "game/world/tiles/delegates/CreatureTileDelegate.h"

namespace veldrane {

/// This build's settings of PvE city tiles.
namespace PveCityTileDelegateVariant {
/// Prefab combat animations for PvE cities whose definition asks for them; off in this build.
inline constexpr bool USE_COMBAT_ANIMATION = false;
inline constexpr bool kUsePrefabNameplates = false;
} // namespace PveCityTileDelegateVariant

/// A computer-held city that players attack: drawn like a creature, with its defence and fall when an attack lands
/// and, for a while after a battle, the result of that battle.
class PveCityTileDelegate : public TileDelegateOf<PveCityTileDelegate, WorldTileDelegate> {
public:
    void loadResource(WorldMapTile& tile, const Province* province) const override;
    void unload(WorldMapTile& tile) const override;
    void setEmpty(WorldMapTile& tile) const override;
    bool isTileObjectInfoUnchanged(const WorldMapTile& tile) const override;
    void glowWorldMapObject(WorldMapTile& tile, const std::string& image, bool play) const override;
    virtual TileCombatObjects getWorldMapCombatObjects(const WorldMapTile& tile) const;

private:
    void reset(WorldMapTile& tile, const Province* province) const;
    void drawMode(WorldMapTile& tile, const TileCombatObjects& objects) const;
    static void startModeTimer(WorldMapTile& tile, int mode, int nextMode);
    static void cancelTimers(WorldMapTile& tile);
    static void showBattleResult(WorldMapTile& tile, const WorldMapCombatObjects& combat);
};

/// A radar-intel objective of the player's private tiles, drawn as a PvE city until its last animation has ended.
class PrivateTilePveCityDelegate final : public TileDelegateOf<PrivateTilePveCityDelegate, PveCityTileDelegate> {
public:
    using TileDelegateOf<PrivateTilePveCityDelegate, PveCityTileDelegate>::GetInstance;

    TileCombatObjects getWorldMapCombatObjects(const WorldMapTile& tile) const override;
};

} // namespace veldrane
