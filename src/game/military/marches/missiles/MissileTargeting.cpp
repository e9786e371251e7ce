/*
 * Decides what a missile may be aimed at, how long it flies and how its model is shown. An area is
 * turned into tiles by getMissileAreaTiles, each tile is judged by isTileValidInMissileArea, and
 * hasVaildTilesInMissileArea sums the answers up. Validation of the chosen tile is a separate
 * question, asked about creatures only, so a caller needs both answers. Bonuses, alliance and
 * ownership are read at the moment of the call, so the same tile can be judged differently later.
 */
#include "base/Numbers.h"
#include "framework/data/SheetConstants.h"
#include "framework/scene/rtt/PrefabRTTScene.h"
#include "game/app/PlayerContext.h"
#include "game/city/City.h"
#include "game/city/buffs/CityBuff.h"
#include "game/military/marches/Army.h"
#include "game/military/marches/missiles/Missile.h"
#include "game/world/WorldMapTile.h"
#include "game/world/WorldScene.h"
#include "game/world/WorldUtils.h"
#include "game/world/controllers/WorldController.h"
#include "game/world/model/WorldMapLocation.h"
#include "game/world/model/WorldMapObjects.h"
#include "game/world/provinces/Province.h"
#include "platform/rml/Element.h"
#include "platform/scenegraph/graph/Node.h"
#include "platform/scenegraph/prefab/PrefabComponent.h"

#include <algorithm>
#include <cmath>

namespace veldrane {

namespace {

using namespace WorldMapTileObject;

bool contains(const std::vector<int>& kinds, int overlay) {
    return std::find(kinds.begin(), kinds.end(), overlay) != kinds.end();
}

/// A wonder that no missile may strike now: protected, or while the player's own province forbids wonder attacks.
bool wonderClosed(const WorldMapTile& tile) {
    if (Province::isProtectedWonder(tile))
        return true;
    // The province in the tile's data is preferred to the one on the tile object.
    const int provinceId = tile.data.has("province_id"_k) ? tile.data.integer("province_id"_k) : tile.province_id;
    // An unknown province leaves the wonder open, whatever the bonuses below would say.
    if (!Province::getProvinceInfo(provinceId))
        return false;
    return City::GetProvinceBonus("no_wonder") > 0 || City::GetProvinceBonus("truce") > 0;
}

/// What the kingdom spares from a missile of that kind: it falls on nothing of the player's own; one that strikes or
/// takes, on no alliance-mate's tile and on no city under a shield. Shield breakers weigh their own tier.
bool sparedByTheKingdom(const WorldMapTile& tile, std::string_view kind) {
    const WorldController* source = tile.getDataSource();
    // Ownership is tested before the kind, so the player's own tiles are spared even from the
    // kinds let through next.
    if (source && source->isOwnedByCurrentPlayer(tile.data))
        return true;
    if (kind == Missile::AWARD_ITEM_STR || kind == Missile::CREATURE_ATTACK_STR)
        return false;
    // The tile must have an owner as well as the alliance's id; one with no user is not spared on
    // this ground.
    if (PlayerContext::hasAlliance() && tile.data.user_id() > 0 &&
        safenumber(tile.data.field("alliance_id"_k)) == PlayerContext::allianceId())
        return true;
    return tile.data.overlay() == kObjectCity && CityBuff::isRegularTruce(tile.data.integer("truce_type"_k));
}

// Gives an empty reference when the scene or its prefab instance is absent, so callers need a
// single test.
Ref<scenegraph::PrefabComponent> componentOf(const Ref<PrefabRTTScene>& scene) {
    if (!scene || !scene->pfInstance)
        return {};
    return scene->pfInstance->getPrefabComponent();
}

} // namespace

std::vector<Ref<WorldMapTile>> Missile::getMissileAreaTiles(int province_id, int chunk_id, int tile_id) const {
    std::vector<Ref<WorldMapTile>> tiles;
    const MissileArea* area = MissileArea::GetByUID(missile_area_uid());
    const Ref<WorldScene> scene = WorldScene::GetInstance();
    // An unknown area or a missing world scene gives an empty list, which
    // hasVaildTilesInMissileArea reports as invalid with no reasons.
    if (!area || !scene)
        return tiles;
    // The offsets are added on the visual grid, where neighbouring cells differ by plain x and y
    // even across chunks; the sums are then turned back into chunk and tile ids.
    const auto [x, y] = WorldUtils::getTileCoordsVisualXY(chunk_id, tile_id);
    for (const int cell : area->area()) {
        const MissileCellOffset offset = MissileAreaCellOffset(cell);
        // A cell past the province's edge has no tile, rather than the edge tile nearest to it.
        const std::optional<WorldUtils::ChunkAndTile> ids = WorldUtils::TileIdsOnGrid(x + offset.x, y + offset.y);
        if (!ids)
            continue;
        // Each cell is looked up in the centre's province, and one for which the scene has no tile
        // is left out. The list can therefore be shorter than the area.
        if (Ref<WorldMapTile> tile = scene->getWorldTileById(province_id, ids->chunk_id, ids->tile_id))
            tiles.push_back(std::move(tile));
    }
    return tiles;
}

Missile::AreaCheck Missile::hasVaildTilesInMissileArea(int province_id, int chunk_id, int tile_id) const {
    AreaCheck check;
    for (const Ref<WorldMapTile>& tile : getMissileAreaTiles(province_id, chunk_id, tile_id)) {
        const TileCheck each = isTileValidInMissileArea(tile);
        // The first valid tile ends the search and drops the reasons gathered so far. With cells
        // refused, refused, valid, the result is valid with an empty reasons list; the reasons
        // come back only when no cell is valid.
        if (each.valid)
            return {.valid = true};
        if (each.reason)
            check.reasons.push_back(*each.reason);
    }
    return check;
}

// Shield breakers take this path instead of the one through sparedByTheKingdom, so ownership and
// alliance are tested again here. A shielded city is not ruled out; its truce tier is weighed
// against the missile's profiles.
Missile::TileCheck Missile::checkShieldTarget(const WorldMapTile& tile) const {
    const WorldController* source = tile.getDataSource();
    if (source && source->isOwnedByCurrentPlayer(tile.data))
        return {};
    if (PlayerContext::hasAlliance() && safenumber(tile.data.field("alliance_id"_k)) == PlayerContext::allianceId())
        return {};
    if (!contains(AREA_TILES_TYPE_STR_OVERLAY_MAP(SHIELD_ATTACK_STR), tile.data.overlay()))
        return {};
    const double truceTier = safenumber(tile.data.field("truce_tier"_k));
    for (const MissileAttackProfile* profile : attackProfiles()) {
        const double tier = profile->shieldTier();
        // One profile of equal or higher tier suffices: against truce tier 2, tiers 1 and 3 pass
        // through the 3. The test for more than zero keeps a profile without a shield tier from
        // matching a tile of tier 0.
        if (tier > 0 && tier >= truceTier)
            return {.valid = true};
    }
    // This is the one refusal in the tile checks that carries a reason; the others return an empty
    // check.
    return {.reason = std::string(SHIELD_ATTACK_STR)};
}

Missile::TileCheck Missile::isTileValidInMissileArea(const Ref<WorldMapTile>& tile) const {
    if (!tile || !tile->data.exists() || !tile->data.has("overlay"_k))
        return {};
    const std::string kind = type_str();
    if (kind == SHIELD_ATTACK_STR)
        return checkShieldTarget(*tile);

    const int overlay = tile->data.overlay();
    // Resource tiles are added for unit attacks by their own test, beside the overlays listed for
    // the kind.
    const bool qualifies = contains(AREA_TILES_TYPE_STR_OVERLAY_MAP(kind), overlay) ||
                           (kind == UNIT_ATTACK_STR && WorldMapTileData::IsResourceTile(tile->data));
    if (!qualifies || sparedByTheKingdom(*tile, kind))
        return {};
    const bool isWonder = overlay == kObjectWonder;
    if (isWonder && wonderClosed(*tile))
        return {};
    const std::vector<const MissileAttackProfile*> profiles = attackProfiles();
    // A missile with no attack profile named strikes whatever has qualified so far, except
    // wonders.
    if (missile_attack_profile().empty())
        return {.valid = !isWonder};

    const bool strikesWonders = std::any_of(profiles.begin(), profiles.end(), [](const MissileAttackProfile* each) {
        return each->hasTargetType(MissileAttackProfile::TYPE_WONDER);
    });
    // Wonders and wonder missiles go only with each other. A wonder needs a profile with the
    // wonder target type, and a missile with such a profile is refused on a city even if another
    // of its profiles would allow it.
    if (isWonder || strikesWonders)
        return {.valid = isWonder && strikesWonders};
    for (const MissileAttackProfile* profile : profiles) {
        if (profile->isLegalTarget(overlay, tile->data.object_id()))
            return {.valid = true};
    }
    return {};
}

// An empty result means no objection; a string is the key of the message that the bar shows. Tiles
// other than creatures raise no objection here, since the area check judges them.
std::optional<std::string> Missile::validateTargetTile(const Fields& tileData) const {
    if (tileData.integer("overlay"_k) != kObjectCreature)
        return std::nullopt;
    return validateCreatureTarget(tileData);
}

std::optional<std::string> Missile::validateCreatureTarget(const Fields& tileData) const {
    if (type_str() != CREATURE_ATTACK_STR)
        return "missile_invalid_target_tile_type";
    const WorldMapCombatObjects* creature =
        WorldMapObjects::GetCombatObject(toInt(safenumber(tileData.field("object_id"_k))));
    if (!creature)
        return std::nullopt;
    const Ref<City> city = City::current();
    // Without a current city each bonus counts as 0, so whatever needs an unlock stays locked.
    const auto bonus = [&](std::string_view uid) { return city ? city->getBonusValue(uid) : 0.0; };
    // Ancient creatures depend on their own unlock alone; their level is not looked at.
    if (creature->pve_type() == WorldMapCombatObjects::kPveTypeAncient)
        return bonus("unlock_ancient_monster") > 0 ? std::nullopt
                                                   : std::optional<std::string>("heropve_unlock_ancient_desc");
    const int creatureLevel = toInt(safenumber(creature->field("level"_k)));
    // Levels up to 1 need no unlock. Above that each level has a bonus of its own: level 3 asks
    // for "unlock_monster_level_3", and having level 4 unlocked does not stand in for it.
    if (creatureLevel <= 1)
        return std::nullopt;
    if (bonus("unlock_monster_level_" + std::to_string(creatureLevel)) > 0)
        return std::nullopt;
    return "marchcontroller_attack_creature_research_required";
}

double Missile::getMarchDurationByTargetTile(const Fields& targetTile) const {
    const Ref<City> city = City::current();
    // With no city or no place on the map there is no starting point, and the time is given as 0.
    if (!city || !city->map())
        return 0;
    const TileLocation home = *city->map();
    const LocationParts from{home.province_id, home.chunk_id, home.tile_id};
    const LocationParts to{targetTile.integer("province_id"_k), targetTile.integer("chunk_id"_k),
                           targetTile.has("tile_id"_k) ? targetTile.integer("tile_id"_k) : targetTile.integer("id"_k)};
    const double distance = WorldMapLocation::GetDistanceBetweenLocations(from, to);
    // The speed is a divisor below, so this least value limits how long a slow missile can take.
    const double speed = std::max(getSpeed(*city), Army::MIN_MARCH_SPEED);

    // Flights out of a regional super wonder's province cross its area; any other province, or none, uses the wonder's.
    const Ref<Province> province = Province::getProvinceInfo(home.province_id);
    const std::string_view multiplierName = province && province->isRegionalSuperWonder()
                                                ? "SUPERWONDER_MAP_AREA_MARCH_MULTIPLIER"
                                                : "WONDER_MAP_AREA_MARCH_MULTIPLIER";
    // The default of 1 makes the wonder term vanish when the sheet has no such number.
    const double multiplier = SheetConstants::GetNumber("WORLD"_k, Key(multiplierName), 1);

    // The portion is worked out from a march's fields, so the flight is described as an advancing
    // march although none exists yet.
    Value march = Value::map();
    march.set("from_province_id"_k, from.province_id);
    march.set("from_chunk_id"_k, from.chunk_id);
    march.set("from_tile_id"_k, from.tile_id);
    march.set("dest_province_id"_k, to.province_id);
    march.set("dest_chunk_id"_k, to.chunk_id);
    march.set("dest_tile_id"_k, to.tile_id);
    march.set("state"_k, std::string(Army::State::ADVANCING));
    march.set("march_distance"_k, distance);
    // Clamping keeps the result between the plain time and the plain time times the multiplier.
    const double portion = std::clamp(Army::GetPortionOfWonderArea(Fields(march)).share, 0.0, 1.0);

    const double raw = distance * Army::DISTANCE_CONSTANT / speed;
    // Only the part inside the wonder area is scaled. With raw 100, portion 0.25 and multiplier 3
    // the time is 100 + 100 * 0.25 * 2 = 150. Rounding up comes last, so 10.2 becomes 11.
    return std::ceil(raw + raw * portion * (multiplier - 1));
}

Ref<PrefabRTTScene> Missile::CreateMissilePrefabScene(const Ref<rml::Element>& imageXml, std::string_view mesh) {
    const Ref<rml::Element> image = imageXml ? imageXml->GetElementById("image_rtt") : Ref<rml::Element>();
    // Without an "image_rtt" element there is nothing to draw into, and the caller gets an empty
    // scene, which the two methods below accept.
    if (!image)
        return {};
    image->RemoveClass("hide");
    PrefabRTTOptions options;
    options.mesh = std::string(mesh.empty() ? DEFAULT_PREFAB_MESH : mesh);
    options.camera_distance = 1024;
    options.camera_pos_node = true;
    options.target_pos_node = true;
    return PrefabRTTScene::createInstance(image, std::move(options));
}

void Missile::SetMissileTypePrefab(const Ref<PrefabRTTScene>& scene, std::string_view selectedType) {
    const Ref<scenegraph::PrefabComponent> component = componentOf(scene);
    if (!component)
        return;
    // Each type's key is set, not just the chosen one, so that a type selected earlier is turned
    // off. A uid that matches none turns all of them off.
    for (const MissileType* type : MissileType::GetAll())
        component->setDrivenKey(type->prefab_type(),
                                type->uid() == selectedType ? PREFAB_CATEGORY_TURN_ON : PREFAB_CATEGORY_TURN_OFF);
}

void Missile::PlayMissileStatusPrefab(const Ref<PrefabRTTScene>& scene, std::string_view status,
                                      scenegraph::PlayMode mode) {
    if (const Ref<scenegraph::PrefabComponent> component = componentOf(scene))
        component->playDrivenKey(status, mode);
}

} // namespace veldrane
