#include "game/world/tiles/delegates/PveCityTileDelegate.h"

#include "base/Log.h"
#include "base/Random.h"
#include "framework/data/SheetConstants.h"
#include "framework/engine/Localizator.h"
#include "game/world/WorldMapTile.h"
#include "game/world/model/UserPrivateTile.h"
#include "game/world/model/WorldMapObjects.h"
#include "game/world/tiles/TileConstants.h"
#include "platform/app/ServerTime.h"
#include "platform/scenegraph/graph/Sprite.h"
#include "platform/scenegraph/graph/SpriteNode.h"
#include "platform/scenegraph/mesh/AnimatedMeshActor.h"

namespace veldrane {

namespace {

constexpr std::string_view kModeTimer = "pve_city.timer";
constexpr std::string_view kSequenceTimer = "pve_city.anim_seq_loop_timer";
constexpr std::string_view kMeshNode = "characterMeshNode";

int modeOf(const WorldMapTile& tile) {
    return tile.pve_city["mode"_k].integer();
}

double troopsOf(const WorldMapTile& tile) {
    double troops = 0;
    for (const Field& entry : tile.data.field("troops"_k).fields())
        troops += entry.value.number();
    for (const Value& entry : tile.data.field("troops"_k).items())
        troops += entry.number();
    return troops;
}

/// A combat object's definition of PvE city, by its reference; null for one that is none.
const StaticData* cityDefinition(const WorldMapCombatObjects& combat) {
    const StaticClass* sheet = StaticData::FindClass("PveCityDefinition");
    return sheet ? sheet->GetByUID(combat.text("ref_uid"_k)) : nullptr;
}

} // namespace

TileCombatObjects PveCityTileDelegate::getWorldMapCombatObjects(const WorldMapTile& tile) const {
    const WorldMapObjects* object = WorldMapObjects::Get(tile.data.object_id());
    return {object, object ? WorldMapCombatObjects::GetByUID(object->ref_uid()) : nullptr};
}

bool PveCityTileDelegate::isTileObjectInfoUnchanged(const WorldMapTile& tile) const {
    const TileCombatObjects objects = getWorldMapCombatObjects(tile);
    return findChild(tile, kMeshNode) && tile.pve_city["characterUid"_k].isText() && objects.object && objects.combat &&
           tile.pve_city["characterUid"_k].view() == objects.combat->uid();
}

void PveCityTileDelegate::reset(WorldMapTile& tile, const Province* province) const {
    unload(tile);
    load(tile);
    _setBaseTerrain(tile);
    _checkBorders(tile, province);
}

void PveCityTileDelegate::loadResource(WorldMapTile& tile, const Province* province) const {
    const TileCombatObjects objects = getWorldMapCombatObjects(tile);
    if (!objects.object || !objects.combat || IsPeripheralTileForLargePve(tile)) {
        reset(tile, province);
        tile.dirty = false;
        return;
    }
    if (!isTileObjectInfoUnchanged(tile))
        reset(tile, province);
    else
        setEmpty(tile);
    const WorldMapCombatObjects& combat = *objects.combat;
    if (!tile.pve_city["loadedChildNodes"_k].truthy()) {
        if (!combat.hide_name()) {
            if (const Ref<scenegraph::Node> under = getOverlayUnderTextNode(tile)) {
                const auto plate = make<scenegraph::SpriteNode>(make<scenegraph::Sprite>("wm_name_plate.png"));
                plate->setName(std::string(TileConstants::kNameBackgroundOverlayName));
                plate->setSortOrder(Random::GetInstance().integer(3001, 4000));
                plate->setPosition({0, -23, 0});
                plate->setVisible(false);
                under->addChild(plate);
                registerChild(tile, std::string(TileConstants::kNameBackgroundOverlayCreatureName), plate);
            }
        }
        tile.pve_city.set("loadedChildNodes", true);
    }
    drawMode(tile, objects);
    CreatureTileDelegate::drawShadow(tile, combat);
    double width = TileConstants::kSignTextWidth;
    const bool corpse = modeOf(tile) == WorldMapTile::kCreatureCorpse;
    if (!corpse && !combat.hide_name())
        width = nameHalfWidth(addTextOverlay(tile, localize(objects.object->display_name()),
                                             TileConstants::kVecCreatureNameOffset, TileConstants::kColorLightOrange,
                                             "medium", "pve_city_name"));
    if (const Ref<scenegraph::Node> name = findChild(tile, "pve_city_name"))
        name->setVisible(!corpse && !combat.hide_name());
    if (const Ref<scenegraph::SpriteNode> plate =
            findChild(tile, TileConstants::kNameBackgroundOverlayCreatureName).as<scenegraph::SpriteNode>();
        plate && !combat.hide_name()) {
        sizeNamePlate(*plate, width);
        plate->setVisible(true);
    }
    if (combat.pve_type() == WorldMapCombatObjects::kTypeRadarIntelAttack)
        loadTileTopPrefab(tile, "icon_march.png");
    else if (combat.pve_type() == WorldMapCombatObjects::kTypeRadarIntelRecruit)
        loadTileTopPrefab(tile, "icon_rescue.png");
}

void PveCityTileDelegate::drawMode(WorldMapTile& tile, const TileCombatObjects& objects) const {
    const WorldMapCombatObjects& combat = *objects.combat;
    const double troops = troopsOf(tile);
    const int mode = modeOf(tile);
    if (combat.anim_format() == "3D") {
        Ref<scenegraph::AnimatedMeshActor> mesh = findChild(tile, kMeshNode).as<scenegraph::AnimatedMeshActor>();
        if (!mesh) {
            mesh = InitCharacterMeshNode(tile, combat.mesh(), {}, combat.node_scale().value_or(0.10));
            if (!mesh)
                return;
            registerChild(tile, std::string(kMeshNode), mesh);
            tile.pve_city.set("characterUid", combat.uid());
            const std::pair<int, std::string_view> clips[] = {{WorldMapTile::kCreatureIdle, "idle"},
                                                              {WorldMapTile::kCreatureDefending, "damage"},
                                                              {WorldMapTile::kCreatureDying, "dead"}};
            for (const auto& [clipMode, state] : clips) {
                if (const std::string stem = combat.stateAnimation(state); !stem.empty())
                    mesh->addAnimation(std::to_string(clipMode), stem + ".cqdsk");
            }
            mesh->programs().main = "normalmappedwsl.prog";
            mesh->programs().shadow = "projected_shadow.prog";
            SetMeshColor(*mesh, combat.color());
        }
        scenegraph::ClipPlayback playback{.loop = true, .framesPerSecond = 30};
        if (mode == WorldMapTile::kCreatureDefending) {
            const Value dir = tile.pve_city["dirVector"_k];
            if (dir.isTable())
                CreatureTileDelegate::SetCharacterRotation(*mesh, dir["y"_k].number(), dir["x"_k].number());
            mesh->play(std::to_string(mode), playback);
            startModeTimer(tile, mode, troops > 0 ? WorldMapTile::kCreatureIdle : WorldMapTile::kCreatureDying);
        } else if (mode == WorldMapTile::kCreatureCorpse) {
            cancelTimers(tile);
        } else if (mode == WorldMapTile::kCreatureDying) {
            playback.loop = false;
            mesh->play(std::to_string(mode), playback);
            startModeTimer(tile, mode, WorldMapTile::kCreatureCorpse);
        } else {
            mesh->play(std::to_string(WorldMapTile::kCreatureIdle), playback);
        }
    } else if (combat.stateAnimation("idle").empty()) {
        setTerrainOverlay(tile, objects.object->tile_image());
    } else {
        // A sprite PvE city keeps its idle look whatever its mode.
        cancelTimers(tile);
        AddCharaterNode(tile, combat.stateAnimation("idle"), combat.color(), {}, 1.0, combat.anim_format(), true);
        const std::string state = mode == WorldMapTile::kCreatureDefending ? "damage"
                                  : mode == WorldMapTile::kCreatureDying   ? "dead"
                                                                           : "idle";
        for (const Field& effect : combat.stateEffects(state).fields())
            tile.createTileEffect(ServerArtName(effect.key + ".pex"), effect.value.integer() - 1);
    }
    showBattleResult(tile, combat);
    tile.pve_city.set("mode", mode);
}

void PveCityTileDelegate::showBattleResult(WorldMapTile& tile, const WorldMapCombatObjects& combat) {
    const StaticData* definition = cityDefinition(combat);
    if (!definition || !definition->flag("show_raze_anim"_k))
        return;
    if (tile.data.number("display_ts"_k) + SheetConstants::GetNumber("COMBAT", "MAP_RESULT_DURATION", 0) <=
        serverTime())
        return;
    const int state = tile.data.integer("display_state"_k);
    const std::string effect = state == 2   ? SheetConstants::Get("WORLDART", "EFFECT_CITY_RAZED_BATTLE", "")
                               : state == 3 ? SheetConstants::Get("WORLDART", "EFFECT_CITY_VICTORY_BATTLE", "")
                                            : std::string();
    if (!effect.empty() && !addCompositeNode(tile, effect, "Damaged"))
        log::critical("failed to render tile effect %s", effect);
}

void PveCityTileDelegate::startModeTimer(WorldMapTile& tile, int mode, int nextMode) {
    const std::optional<double> duration = CreatureTileDelegate::ANIM_TIMER_DURATION(mode);
    if (!duration)
        return;
    cancelTimers(tile);
    tile.pve_city.set("next_mode", nextMode);
    startTimer(tile, std::string(kModeTimer), *duration, false, [](WorldMapTile& ended) {
        ended.markDirty();
        ended.pve_city.set("mode", ended.pve_city["next_mode"_k]);
        cancelTimers(ended);
        ended.removeTileEffect();
    });
}

void PveCityTileDelegate::cancelTimers(WorldMapTile& tile) {
    cancelTimer(tile, kModeTimer);
    cancelTimer(tile, kSequenceTimer);
}

void PveCityTileDelegate::setEmpty(WorldMapTile& tile) const {
    cancelTimers(tile);
    WorldTileDelegate::setEmpty(tile);
}

void PveCityTileDelegate::unload(WorldMapTile& tile) const {
    cancelTimers(tile);
    WorldTileDelegate::unload(tile);
    if (modeOf(tile) == WorldMapTile::kCreatureCorpse && !tile.data.has("death_time"_k))
        tile.pve_city.set("mode", 0);
    tile.pve_city.set("characterUid", Value());
    tile.pve_city.set("loadedChildNodes", Value());
}

void PveCityTileDelegate::glowWorldMapObject(WorldMapTile& tile, const std::string& image, bool play) const {
    const TileCombatObjects objects = getWorldMapCombatObjects(tile);
    if (!objects.object || !objects.combat)
        return;
    WorldTileDelegate::glowWorldMapObject(tile, image, play);
}

TileCombatObjects PrivateTilePveCityDelegate::getWorldMapCombatObjects(const WorldMapTile& tile) const {
    const Ref<UserPrivateTile> privateTile = UserPrivateTile::Get(tile.data.integer("private_tile_id"_k));
    if (!privateTile)
        return {};
    const int mode = tile.pve_city["mode"_k].integer();
    if (privateTile->isCompleted()) {
        // The objective's last animation has ended: the tile falls back to its terrain.
        if (mode == 0 || mode == WorldMapTile::kCreatureCorpse)
            return {};
        Value record = tile.data.values();
        if (record.isTable())
            record.set("troops", Value());
    }
    const WorldMapObjects* object = privateTile->getWorldMapObjects();
    return {object, object ? privateTile->getWorldMapCombatObjects() : nullptr};
}

} // namespace veldrane
