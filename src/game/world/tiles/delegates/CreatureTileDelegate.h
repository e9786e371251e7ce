#pragma once

#include "game/world/tiles/delegates/TileDelegates.h"

#include <optional>
#include <string_view>
#include <utility>

namespace veldrane {

struct Quaternion;
class WorldMapCombatObjects;
class WorldMapObjects;

namespace scenegraph {
class AnimatedMeshActor;
class Sprite;
} // namespace scenegraph

/// The world-map object on a tile and the combat object it stands for; either may be missing.
struct TileCombatObjects {
    const WorldMapObjects* object = nullptr;
    const WorldMapCombatObjects* combat = nullptr;

    /// The object that the tile names, and the combat object that it refers to.
    static TileCombatObjects OfTile(const WorldMapTile& tile);
    /// Both are known, and the character that a tile's mesh was made for (`characterUid`) is the combat object's.
    bool areShownAs(const Value& characterUid) const;
};

/// The animation of a state, by the combat object's field of that name, and how often an idle sequence restarts.
struct CreatureAnimState {
    std::string_view KEY;
    double SQ_LOOP_INTERVAL = 0;
};
struct CreatureAnimStates {
    CreatureAnimState IDLE{"idle", 5.0};
    CreatureAnimState DAMAGE{"damage"};
    CreatureAnimState DEAD{"dead"};
};

/// A creature on its tile: a mesh, prefab or sprite character that idles, takes damage while an attack lands, dies
/// and lies as a corpse, with its shadow and its nameplate.
class CreatureTileDelegate : public TileDelegateOf<CreatureTileDelegate, WorldTileDelegate> {
public:
    using AnimState = CreatureAnimState;
    static constexpr CreatureAnimStates ANIM_STATES{};

    /// Seconds that a creature mode lasts before the next one; empty for a mode that lasts.
    static std::optional<double> ANIM_TIMER_DURATION(int mode);
    /// The standard orientation, turned towards a direction when both parts are given.
    static Quaternion StandardRotation(std::optional<double> dirY = {}, std::optional<double> dirX = {});
    /// A creature's orientation: the standard one, or, where the build turns prefabs on the map, the turn about the
    /// prefab's own upright axis.
    static Quaternion CharacterRotation(std::optional<double> dirY = {}, std::optional<double> dirX = {});
    static void SetCharacterRotation(scenegraph::Node& node, std::optional<double> dirY = {},
                                     std::optional<double> dirX = {});

    // What a creature shares with the characters of other tiles (PvE cities), whose record on the tile is `state`.

    /// The start of a character tile's load. Without both objects, or on an outer tile of a larger creature, the tile
    /// goes back to bare terrain and false says that nothing more is drawn; a tile whose character changed is reset,
    /// any other loses only its overlays.
    static bool BeginCharacterLoad(const WorldTileDelegate& delegate, WorldMapTile& tile, const Province* province,
                                   const TileCombatObjects& objects);
    /// The hidden plate under a character's name, from the scene's shared sprite, registered on the tile.
    static void AddNamePlate(WorldMapTile& tile);
    /// A character's name, hanging from its place over the tile so that its middle stands on the plate and beside the
    /// object icon; its half width, as the plate is sized by.
    static double AddName(WorldMapTile& tile, const std::string& name, const std::string& nodeName);
    /// Whether the tile's mesh was made for the combat object of these objects.
    static bool ShowsCharacter(const WorldMapTile& tile, const TileCombatObjects& objects, const Value& state);
    /// The tile's character mesh, made on first use with the idle, defending and dying clips, and the combat object's
    /// uid kept in `state`; empty when the mesh cannot be had.
    static Ref<scenegraph::AnimatedMeshActor> CharacterMesh(WorldMapTile& tile, const WorldMapCombatObjects& combat,
                                                            Value& state);

    void loadResource(WorldMapTile& tile, const Province* province) const override;
    void unload(WorldMapTile& tile) const override;
    void setEmpty(WorldMapTile& tile) const override;
    void preDelegateSwap(WorldMapTile& tile) const override;
    bool isTileObjectInfoUnchanged(const WorldMapTile& tile) const override;
    virtual TileCombatObjects getWorldMapCombatObjects(const WorldMapTile& tile) const;
    /// The creature's own popup.
    void Info(WorldMapTile& tile) const override;

    // The nameplate.
    static Ref<scenegraph::Sprite> _getIconSprite(WorldMapTile& tile, const WorldMapCombatObjects& combat,
                                                  bool normalise, std::optional<double> verticalFactor);
    static void _updateDespawnTimer(WorldMapTile& tile);
    static std::optional<std::string> _getCreatureName(const WorldMapTile& tile, const WorldMapObjects& object,
                                                       const WorldMapCombatObjects& combat);
    static double _getHealthPercentage(const WorldMapTile& tile);
    /// The shadow sprite under a character, from the scene's shared sprites.
    static void drawShadow(WorldMapTile& tile, const WorldMapCombatObjects& combat);
    /// A tint of the form "key:value", split at the last colon: the driven key and its value.
    static std::optional<std::pair<std::string, double>> TintDrivenKey(std::string_view tint);
    /// Replays the idle sequence of a prefab character every interval, in the timer of that name, while its overlay
    /// stands.
    static void startSequenceLoop(WorldMapTile& tile, const std::string& image, const std::string& animation,
                                  double interval, std::string_view timer);

protected:
    /// Back to bare terrain, with the mode kept.
    void drawMode(WorldMapTile& tile, const TileCombatObjects& objects) const;
    void drawMesh(WorldMapTile& tile, const WorldMapCombatObjects& combat, int mode, double health) const;
    void drawOverlay(WorldMapTile& tile, const TileCombatObjects& objects, const AnimState& state, bool loop) const;
    static void startModeTimer(WorldMapTile& tile, int nextMode);
    static void cancelModeTimers(WorldMapTile& tile);
};

/// A creature of one of the player's private tiles that fights in real time.
class PrivateTileRtcDelegate final : public TileDelegateOf<PrivateTileRtcDelegate, CreatureTileDelegate> {
public:
    using TileDelegateOf<PrivateTileRtcDelegate, CreatureTileDelegate>::GetInstance;

    TileCombatObjects getWorldMapCombatObjects(const WorldMapTile& tile) const override;
};

/// What this build draws around a creature: the name on its plate, the object icon, the level, the health bar and the
/// countdown to the end of the creature's event.
namespace CreatureTileDelegateVariant {

inline constexpr double ATTACK_ANIM_TIMER_DURATION = 9.0;

void _initChildNodesForCreature(const Ref<scenegraph::Sprite>& icon, WorldMapTile& tile,
                                const WorldMapCombatObjects& combat);
void _displayNameplateHealthBarAndIcon(WorldMapTile& tile, const WorldMapObjects& object,
                                       const WorldMapCombatObjects& combat);
void _updateDespawnTimerDisplay(WorldMapTile& tile, double remaining, const ColorB& color);

} // namespace CreatureTileDelegateVariant

} // namespace veldrane
