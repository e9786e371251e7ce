#pragma once

#include "base/Runtime.h"
#include "game/world/controllers/WorldSceneUtils.h"
#include "game/world/tiles/delegates/CityTileDelegate.h"
#include "game/world/tiles/delegates/CreatureTileDelegate.h"

#include <functional>
#include <string>

namespace veldrane {

class PveCityTileDelegate;

/// This build's settings of PvE city tiles; an absent hook switches its feature off. A test may change them; the
/// defaults are this build's.
struct PveCityTileDelegateVariant final : Singleton<PveCityTileDelegateVariant> {
    /// PvE cities whose definition asks for it play prefab combat animations; off in this build.
    bool USE_COMBAT_ANIMATION = false;
    /// A prefab name plate in place of the sprite plate and its text; off in this build.
    bool kUsePrefabNameplates = false;
    std::string kPrefabNameplateName;
    std::function<void(const PveCityTileDelegate& delegate, WorldMapTile& tile, const TileCombatObjects& objects)>
        loadPrefabNameplate;

    /// The effect of a battle's result: razed or victory; empty for any other.
    static std::string BATTLE_RENDER_STATE(CityTileBuildingConst::RenderState state);
    /// Adds the effect to the tile in the damaged state, or logs that it could not.
    static void applyRenderEffect(WorldMapTile& tile, const std::string& effect);
};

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
    /// The city's own popup, as a creature's.
    void Info(WorldMapTile& tile) const override;
    /// Loads the name plate prefab under `parent`, fills it with the text, then calls back with the tile.
    static void addPrefabNameplate(WorldMapTile& tile, const Ref<scenegraph::Node>& parent, const std::string& text,
                                   std::optional<ColorB> background, double scale, double yShift,
                                   WorldSceneUtils::NameplateCache& cache,
                                   std::function<void(WorldMapTile&)> callback = {});

private:
    void drawMode(WorldMapTile& tile, const TileCombatObjects& objects) const;
    static void startModeTimer(WorldMapTile& tile, int mode, int nextMode);
    static void cancelTimers(WorldMapTile& tile);
    static void showBattleResult(WorldMapTile& tile, const WorldMapCombatObjects& combat);
    /// A prefab character through its combat animations, by mode.
    void drawCombatAnimation(WorldMapTile& tile, const TileCombatObjects& objects, int mode, double troops) const;
    void drawIdleOverlay(WorldMapTile& tile, const TileCombatObjects& objects, int mode) const;
    void drawName(WorldMapTile& tile, const TileCombatObjects& objects) const;
};

/// A radar-intel objective of the player's private tiles, drawn as a PvE city until its last animation has ended.
class PrivateTilePveCityDelegate final : public TileDelegateOf<PrivateTilePveCityDelegate, PveCityTileDelegate> {
public:
    using TileDelegateOf<PrivateTilePveCityDelegate, PveCityTileDelegate>::GetInstance;

    TileCombatObjects getWorldMapCombatObjects(const WorldMapTile& tile) const override;
    static void addPrefabNameplate(WorldMapTile& tile, const Ref<scenegraph::Node>& parent, const std::string& text,
                                   std::optional<ColorB> background, double scale, double yShift,
                                   WorldSceneUtils::NameplateCache& cache,
                                   std::function<void(WorldMapTile&)> callback = {}) {
        PveCityTileDelegate::addPrefabNameplate(tile, parent, text, background, scale, yShift, cache,
                                                std::move(callback));
    }
};

} // namespace veldrane
