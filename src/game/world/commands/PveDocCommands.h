#pragma once

#include "base/Markup.h"
#include "game/world/controllers/WorldController.h"

namespace veldrane {

namespace rml {
class Element;
}

class FavorItem;
class WorldMapTile;

/// What the popups of creatures and other PvE targets share.
namespace PveDocCommands {

/// Opens the popup in which the player names a bookmark of the tile.
void CreateBookmark(const WorldMapTileData& tile, const std::string& name);
void ShowHeroEnergyStore(const Ref<Hero>& selected);
/// Whether the attack went out, or the march to a black market was asked for.
bool TryHeroAttack(const HeroAttackRequest& attack);

/// Whether the player may attack that kind of object again; `rally` asks for rallies.
bool IsAttackAllowed(const Fields& object, bool rally);
/// The items that give more attacks on that kind of object.
std::vector<const FavorItem*> GetAttackRefillFavorItems(const Fields& object, bool rally);

} // namespace PveDocCommands

/// The pieces of the tile effects popup.
namespace TileEffectsHelper {

inline constexpr std::string_view WORLD_BAR_RADIUS_EFFECT_TOGGLED_NOTIFICATION =
    "WORLD_BAR_RADIUS_EFFECT_TOGGLED_NOTIFICATION";

/// Of that tile, or else of the tile of the open world popup.
void OpenTileEffectsPopup(const Ref<WorldMapTile>& tile = {});
void CheckForTileEffects(const Ref<rml::Element>& button, const Ref<WorldMapTile>& tile);
/// One row for each benefit whose bonus is known.
Markup GetBenefitRmlFromBuff(const Fields& buff);

} // namespace TileEffectsHelper

} // namespace veldrane
