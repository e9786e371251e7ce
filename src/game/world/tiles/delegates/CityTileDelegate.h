#pragma once

#include "base/Runtime.h"
#include "framework/data/Fields.h"
#include "game/world/tiles/delegates/TileDelegates.h"

#include <optional>
#include <string>
#include <utility>

namespace veldrane {

/// This build's settings of city tiles. A test may change them; the defaults are this build's.
struct CityTileDelegateVariant final : Singleton<CityTileDelegateVariant> {
    Vector3f kVecTitleOverlay{0, 60, 0};
    Vector3f kBountyIconPos{0, 52, 0};
    double kBountyIconScale = 0.3;
    double kTeamIconScale = 1.0;
    double kCapturedIconScale = 0.3;
    double kEmojiIconScale = 1.3;
    double kTitleIconScale = 1;
    /// The headquarters look in place of the sprite city: a prefab with animation states, the owner's display hero
    /// and a base platform. This build draws sprite cities.
    bool kWorldHQ = false;
    std::optional<ColorB> kColorVanityDefeatTint = ColorB{77, 77, 77, 255};
    /// Every effect of a city goes through here.
    static void applyRenderEffect(WorldMapTile& tile, const std::string& effect);
};

/// How a battle's result shows on city-like tiles.
namespace CityTileBuildingConst {
enum class RenderState { RAZED_BATTLE_WITH_INVADER = 1, RAZED_BATTLE = 2, VICTORY_BATTLE = 3 };
/// The effect file of a result on a player's city.
std::string CityBattleEffect(RenderState state);
} // namespace CityTileBuildingConst

/// The animation keys of the headquarters look.
struct WorldHQStates {
    std::string_view IDLE = "idle";
    std::string_view DESTROYED = "destroyed";
    std::string_view DAMAGED = "damaged";
    std::string_view ATTACK = "attack";
};

/// A player's city on its tile: its art by level and owner, the result of its last battle for a while, its truce
/// shield until the truce ends, the defenders' companion while an attack plays, and its icons and name.
class CityTileDelegate final : public TileDelegateOf<CityTileDelegate, WorldTileDelegate> {
public:
    static constexpr WorldHQStates WORLD_HQ_STATES{};
    /// The time of the "destroyed" key at which the fire has faded away.
    static constexpr double kDestroyedFaded = 101;

    /// Captured heroes, and their total bounty.
    static std::pair<int, double> getBountyTotals(const Fields& record);

    void loadResource(WorldMapTile& tile, const Province* province) const override;
    void unload(WorldMapTile& tile) const override;
    void unloadAssets(WorldMapTile& tile) const override;

    void Attack(WorldMapTile& tile) const override;
    void Rally(WorldMapTile& tile) const override;
    void Info(WorldMapTile& tile) const override;
    void EnterCity(WorldMapTile& tile) const override;
    void BuffCity(WorldMapTile& tile) const override;
    void Reinforce(WorldMapTile& tile) const override;
    void Scout(WorldMapTile& tile) const override;

    struct Art {
        int index = 1;
        bool foreignEnemy = false;
        bool own = false;
        bool king = false;
        std::optional<std::string> overrideImage;
        std::optional<std::string> effect;
    };
    static Art ChooseArt(const WorldMapTile& tile);
    /// The steps of the icons and texts over the city, in their order.
    static TileOverlaySteps BuildOverlaySteps(WorldMapTile& tile, bool own);
    /// Plays the effect of the owner's attack march that is setting out, for the rest of its time.
    static void _updateBaseVanity(WorldMapTile& tile);

private:
    static void showTruce(WorldMapTile& tile);
    static void loadCity(WorldMapTile& tile, const Art& art);
    static void loadHeadquarters(WorldMapTile& tile, const Art& art);
    /// Fills the loaded headquarters with its level, the owner's display hero and the base platform.
    static void fillHeadquarters(WorldMapTile& tile, const Art& art);
    static void updateHeadquartersAnimation(WorldMapTile& tile);
    static void setAnimationState(WorldMapTile& tile, std::string_view key);
    static void showBattleResult(WorldMapTile& tile);
    static void showDefence(WorldMapTile& tile);
    static void runOverlaySteps(WorldMapTile& tile, TileOverlaySteps steps, bool own);
};

} // namespace veldrane
