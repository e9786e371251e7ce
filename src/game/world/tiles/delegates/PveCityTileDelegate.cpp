/*
 * Draws a PvE city on a world map tile and steps it through idle, defending, dying and corpse.
 * loadResource fetches the tile's objects, and drawMode then picks a 3D mesh, an animated prefab
 * or an idle overlay. The state shared between draws lives in tile.pve_city: "mode" is what is
 * shown, and "next_mode" is what the mode timer will put there before marking the tile dirty.
 * Timers belong to the tile and are cancelled when it is emptied or unloaded. The private-tile
 * variant changes only where the objects come from and reuses the drawing.
 */
#include "game/world/tiles/delegates/PveCityTileDelegate.h"

#include "base/Log.h"
#include "framework/data/SheetConstants.h"
#include "framework/engine/Localizator.h"
#include "framework/render/prefabs/SceneObject.h"
#include "game/app/Globals.h"
#include "game/world/WorldMapTile.h"
#include "game/world/commands/WorldPopupCommands.h"
#include "game/world/model/UserPrivateTile.h"
#include "game/world/model/WorldMapObjects.h"
#include "game/world/tiles/TileConstants.h"
#include "platform/app/ServerTime.h"
#include "platform/scenegraph/graph/Sprite.h"
#include "platform/scenegraph/graph/SpriteNode.h"
#include "platform/scenegraph/mesh/AnimatedMeshActor.h"
#include "platform/scenegraph/prefab/PrefabComponent.h"

namespace veldrane {

namespace {

// Timers are found again by these names, so starting and cancelling must use the same constant.
constexpr std::string_view kModeTimer = "pve_city.timer";
constexpr std::string_view kSequenceTimer = "pve_city.anim_seq_loop_timer";

// Mode 0 is a valid value here: unload writes it to start afresh, and animStateOf treats it as
// idle.
int modeOf(const WorldMapTile& tile) {
    return tile.pve_city["mode"_k].integer();
}

// Adds up the troops whether the record holds them as keyed fields or as a plain list: entries of
// 100 and 50 give 150 either way, and no entries give 0. The sum decides whether a defending city
// recovers or dies.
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
    // A sheet that cannot be found gives null just like an unknown reference, so callers need one
    // check only.
    const StaticClass* sheet = StaticData::FindClass("PveCityDefinition");
    return sheet ? sheet->GetByUID(combat.text("ref_uid"_k)) : nullptr;
}

// Only half of the condition: drawMode also wants USE_COMBAT_ANIMATION to be on.
bool showsCombat(const WorldMapCombatObjects& combat) {
    const StaticData* definition = cityDefinition(combat);
    return definition && definition->flag("show_combat_anim"_k);
}

/// An army to rescue rather than a city to raze.
bool recruitTarget(const WorldMapCombatObjects& combat) {
    // The same reference is looked up in a different sheet from cityDefinition. A match sends the
    // object to drawCombatAnimation even while USE_COMBAT_ANIMATION is off.
    const StaticClass* sheet = StaticData::FindClass("ArmyRecruitData");
    return sheet && sheet->GetByUID(combat.text("ref_uid"_k));
}

/// The animation state of a mode; none for a corpse.
const CreatureAnimState* animStateOf(int mode) {
    // Has to stay a reference: the method returns addresses inside ANIM_STATES, and
    // drawCombatAnimation compares those addresses to recognise the damage and dead states. A
    // local copy would leave the pointers dangling.
    const auto& states = CreatureTileDelegate::ANIM_STATES;
    if (mode == WorldMapTile::kCreatureDefending)
        return &states.DAMAGE;
    if (mode == WorldMapTile::kCreatureDying)
        return &states.DEAD;
    if (mode == WorldMapTile::kCreatureIdle || mode == 0)
        return &states.IDLE;
    return nullptr;
}

// Looks for the text anywhere in the name, but something must come before it: "city.qdpf" matches
// at position 5, while a bare "qdpf" matches at 0 and is refused.
bool namesPrefab(std::string_view image) {
    const std::size_t at = image.find("qdpf");
    return at != std::string_view::npos && at > 0;
}

} // namespace

std::string PveCityTileDelegateVariant::BATTLE_RENDER_STATE(CityTileBuildingConst::RenderState state) {
    using CityTileBuildingConst::RenderState;
    if (state == RenderState::RAZED_BATTLE)
        return SheetConstants::Get("WORLDART", "EFFECT_CITY_RAZED_BATTLE", "");
    if (state == RenderState::VICTORY_BATTLE)
        return SheetConstants::Get("WORLDART", "EFFECT_CITY_VICTORY_BATTLE", "");
    return {};
}

// A failure is logged and goes no further, so the rest of the tile's drawing carries on without
// the effect.
void PveCityTileDelegateVariant::applyRenderEffect(WorldMapTile& tile, const std::string& effect) {
    if (!WorldTileDelegate::addCompositeNode(tile, effect, std::string(gBuildingStates::kDamagedState)))
        log::critical("failed to render tile effect %s", effect);
}

// The one point that subclasses override to supply other objects. Loading, the unchanged check and
// the glow all go through it, so they agree on what the tile shows.
TileCombatObjects PveCityTileDelegate::getWorldMapCombatObjects(const WorldMapTile& tile) const {
    return TileCombatObjects::OfTile(tile);
}

bool PveCityTileDelegate::isTileObjectInfoUnchanged(const WorldMapTile& tile) const {
    return CreatureTileDelegate::ShowsCharacter(tile, getWorldMapCombatObjects(tile), tile.pve_city);
}

void PveCityTileDelegate::loadResource(WorldMapTile& tile, const Province* province) const {
    const TileCombatObjects objects = getWorldMapCombatObjects(tile);
    // Must come before the next step, which dereferences objects.combat without checking it for
    // null.
    if (!CreatureTileDelegate::BeginCharacterLoad(*this, tile, province, objects))
        return;
    const WorldMapCombatObjects& combat = *objects.combat;
    const PveCityTileDelegateVariant& variant = PveCityTileDelegateVariant::GetInstance();
    // The flag keeps a redraw from adding a second name plate. It is set even when no plate was
    // added, and unload clears it so that the next load starts over.
    if (!tile.pve_city["loadedChildNodes"_k].truthy()) {
        if (!combat.hide_name() && !variant.kUsePrefabNameplates)
            CreatureTileDelegate::AddNamePlate(tile);
        tile.pve_city.set("loadedChildNodes", true);
    }
    drawMode(tile, objects);
    CreatureTileDelegate::drawShadow(tile, combat);
    // The prefab plate needs both the switch and the hook; with either one absent the sprite plate
    // and its text are drawn.
    if (variant.kUsePrefabNameplates && variant.loadPrefabNameplate)
        variant.loadPrefabNameplate(*this, tile, objects);
    else
        drawName(tile, objects);
    if (combat.pve_type() == WorldMapCombatObjects::kTypeRadarIntelAttack)
        loadTileTopPrefab(tile, "icon_march.png");
    else if (combat.pve_type() == WorldMapCombatObjects::kTypeRadarIntelRecruit)
        loadTileTopPrefab(tile, "icon_rescue.png");
}

void PveCityTileDelegate::drawName(WorldMapTile& tile, const TileCombatObjects& objects) const {
    const WorldMapCombatObjects& combat = *objects.combat;
    // Used when no text is added, as for a corpse, so that the plate below still has a width to be
    // sized by.
    double width = TileConstants::kSignTextWidth;
    const bool corpse = modeOf(tile) == WorldMapTile::kCreatureCorpse;
    if (!corpse && !combat.hide_name())
        width = CreatureTileDelegate::AddName(tile, localize(objects.object->display_name()), "pve_city_name");
    // Looked up again rather than taken from AddName, because a corpse adds no name but may still
    // carry the one from an earlier draw, which has to be hidden.
    if (const Ref<scenegraph::Node> name = findChild(tile, "pve_city_name"))
        name->setVisible(!corpse && !combat.hide_name());
    if (const Ref<scenegraph::SpriteNode> plate =
            findChild(tile, TileConstants::kNameBackgroundOverlayCreatureName).as<scenegraph::SpriteNode>();
        plate && !combat.hide_name()) {
        sizeNamePlate(*plate, width);
        plate->setVisible(true);
    }
}

// Draws the current mode and arms the timer that leads to the next one. Defending goes to idle
// while troops remain and to dying at 0, dying goes to corpse, and a corpse stays as it is. The
// sprite overlay path is the exception: it starts no mode timer.
void PveCityTileDelegate::drawMode(WorldMapTile& tile, const TileCombatObjects& objects) const {
    const WorldMapCombatObjects& combat = *objects.combat;
    const double troops = troopsOf(tile);
    const int mode = modeOf(tile);
    if (combat.anim_format() == "3D") {
        const Ref<scenegraph::AnimatedMeshActor> mesh =
            CreatureTileDelegate::CharacterMesh(tile, combat, tile.pve_city);
        // Without a mesh nothing else happens in this draw: no mode timer is started, no battle
        // result is shown and the mode is not written back.
        if (!mesh)
            return;
        // Clips loop unless a branch says otherwise; dying switches the loop off so that the fall
        // plays once.
        scenegraph::ClipPlayback playback{.loop = true, .framesPerSecond = 30};
        if (mode == WorldMapTile::kCreatureDefending) {
            // A missing direction leaves the mesh turned as it was. Note that StandardRotation
            // takes y before x.
            const Value dir = tile.pve_city["dirVector"_k];
            if (dir.isTable())
                mesh->setRotation(CreatureTileDelegate::StandardRotation(dir["y"_k].number(), dir["x"_k].number()));
            // The clips of a 3D character are named by the mode's number, so the number doubles as
            // the clip name.
            mesh->play(std::to_string(mode), playback);
            startModeTimer(tile, mode, troops > 0 ? WorldMapTile::kCreatureIdle : WorldMapTile::kCreatureDying);
        } else if (mode == WorldMapTile::kCreatureCorpse) {
            // No clip is started for a corpse. Cancelling the timers keeps one still running from
            // moving it on to another mode.
            cancelTimers(tile);
        } else if (mode == WorldMapTile::kCreatureDying) {
            playback.loop = false;
            mesh->play(std::to_string(mode), playback);
            startModeTimer(tile, mode, WorldMapTile::kCreatureCorpse);
        } else {
            // Names the idle clip explicitly because this branch also takes mode 0 and other
            // values, for which the number would not name the idle clip.
            mesh->play(std::to_string(WorldMapTile::kCreatureIdle), playback);
        }
    } else if ((PveCityTileDelegateVariant::GetInstance().USE_COMBAT_ANIMATION && showsCombat(combat)) ||
               recruitTarget(combat)) {
        drawCombatAnimation(tile, objects, mode, troops);
    } else {
        drawIdleOverlay(tile, objects, mode);
    }
    showBattleResult(tile, combat);
    // Writes back the mode read at the start. The timer started above keeps its target in
    // "next_mode", so this does not disturb the coming step.
    tile.pve_city.set("mode", mode);
}

void PveCityTileDelegate::showBattleResult(WorldMapTile& tile, const WorldMapCombatObjects& combat) {
    const StaticData* definition = cityDefinition(combat);
    if (!definition || !definition->flag("show_raze_anim"_k))
        return;
    // The result shows only while the time is before display_ts plus the duration. With display_ts
    // 1000 and a duration of 60 it still shows at 1059 and is gone at 1060.
    if (tile.data.number("display_ts"_k) + SheetConstants::GetNumber("COMBAT", "MAP_RESULT_DURATION", 0) <=
        serverTime())
        return;
    using CityTileBuildingConst::RenderState;
    // 2 stands for razed and 3 for victory; any other state draws nothing.
    const int state = tile.data.integer("display_state"_k);
    if (state != 2 && state != 3)
        return;
    const std::string effect = PveCityTileDelegateVariant::BATTLE_RENDER_STATE(
        state == 2 ? RenderState::RAZED_BATTLE : RenderState::VICTORY_BATTLE);
    if (!effect.empty())
        PveCityTileDelegateVariant::applyRenderEffect(tile, effect);
}

void PveCityTileDelegate::drawCombatAnimation(WorldMapTile& tile, const TileCombatObjects& objects, int mode,
                                              double troops) const {
    const WorldMapCombatObjects& combat = *objects.combat;
    // Clears what the previous draw left running, so that an old sequence loop or mode change does
    // not act on the new animation.
    cancelTimers(tile);
    const CreatureAnimState* state = animStateOf(mode);
    const std::string image = ServerArtName(objects.object->tile_image());
    // A corpse has no state and so gets no new overlay here. The mode timers at the end run
    // regardless, so a city whose image is no prefab still moves through its modes.
    if (state && namesPrefab(image)) {
        if (recruitTarget(combat)) {
            // A rescue target shows its prefab as it comes.
            setTerrainOverlay(tile, image);
        } else {
            const Value dir = tile.pve_city["dirVector"_k];
            // Only the damage state turns the city towards the direction vector; the others use
            // the standard rotation.
            const bool towards = state == &CreatureTileDelegate::ANIM_STATES.DAMAGE && dir.isTable();
            // The combat object may name its own animation for a state; when it names none, the
            // state's key is the animation's name.
            const std::string named = combat.stateAnimation(state->KEY);
            const std::string animation = named.empty() ? std::string(state->KEY) : named;
            const auto tint = CreatureTileDelegate::TintDrivenKey(combat.tint());
            const bool once = state == &CreatureTileDelegate::ANIM_STATES.DEAD;
            // Copied into the callback along with the image, animation, tint and once flag, since
            // the callback can run after this method has returned. The tile is captured by
            // reference and must still exist then.
            const double interval = state->SQ_LOOP_INTERVAL;
            // The prefab's keys and sequences are there once it has loaded.
            setTerrainOverlay(
                tile, image, [&tile, image, animation, tint, once, interval](const Ref<scenegraph::Node>& prefab) {
                    const Ref<scenegraph::PrefabComponent> component = prefab->getPrefabComponent();
                    if (!component)
                        return;
                    // Clearing comes before the tint and the new animation; done afterwards, it
                    // would stop what had just been started.
                    component->stopAllDrivenKeys();
                    component->resetSequence();
                    if (tint)
                        component->setDrivenKey(tint->first, tint->second);
                    // A sequence of that name takes precedence over a driven key. A sequence is
                    // repeated through the loop timer when the state has an interval, while a
                    // driven key repeats through its play mode.
                    if (component->hasSequence(animation)) {
                        component->runActionSequence(animation);
                        if (interval > 0)
                            CreatureTileDelegate::startSequenceLoop(tile, image, animation, interval, kSequenceTimer);
                    } else {
                        component->playDrivenKey(animation,
                                                 once ? scenegraph::PlayMode::Once : scenegraph::PlayMode::Loop);
                    }
                });
            if (const Ref<SceneObject> overlay = getTerrainOverlayObject(tile, image)) {
                const Ref<scenegraph::Node> node = overlay->getNode();
                // A missing, zero or negative scale leaves the node's own scale alone, so that the
                // prefab cannot collapse to nothing.
                if (const std::optional<double> scale = combat.node_scale(); scale && *scale > 0)
                    node->setScale({*scale, *scale, *scale});
                // Set on every draw, so that a turn made while defending does not linger once the
                // city is idle again.
                node->setRotation(towards
                                      ? CreatureTileDelegate::StandardRotation(dir["y"_k].number(), dir["x"_k].number())
                                      : CreatureTileDelegate::StandardRotation());
            }
        }
    }
    if (mode == WorldMapTile::kCreatureDefending)
        startModeTimer(tile, mode, troops > 0 ? WorldMapTile::kCreatureIdle : WorldMapTile::kCreatureDying);
    else if (mode == WorldMapTile::kCreatureDying)
        startModeTimer(tile, mode, WorldMapTile::kCreatureCorpse);
}

void PveCityTileDelegate::drawIdleOverlay(WorldMapTile& tile, const TileCombatObjects& objects, int mode) const {
    const WorldMapCombatObjects& combat = *objects.combat;
    // Without a named idle animation the plain tile image is the whole drawing, and the method
    // ends before any effects are added.
    if (combat.stateAnimation("idle").empty()) {
        setTerrainOverlay(tile, objects.object->tile_image());
        return;
    }
    // A sprite PvE city keeps its idle look whatever its mode.
    cancelTimers(tile);
    AddCharaterNode(tile, combat.stateAnimation("idle"), combat.color(), {}, 1.0, combat.anim_format(), true);
    // Only the effects follow the mode while the sprite stays idle. A corpse falls into the last
    // case and gets the idle effects.
    const std::string state = mode == WorldMapTile::kCreatureDefending ? "damage"
                              : mode == WorldMapTile::kCreatureDying   ? "dead"
                                                                       : "idle";
    // Each key names an effect file and its value is passed on less one: an entry "smoke" with 3
    // asks for "smoke.pex" with 2.
    for (const Field& effect : combat.stateEffects(state).fields())
        tile.createTileEffect(ServerArtName(effect.key + ".pex"), effect.value.integer() - 1);
}

void PveCityTileDelegate::addPrefabNameplate(WorldMapTile& tile, const Ref<scenegraph::Node>& parent,
                                             const std::string& text, std::optional<ColorB> background, double scale,
                                             double yShift, WorldSceneUtils::NameplateCache& cache,
                                             std::function<void(WorldMapTile&)> callback) {
    const std::string file = PveCityTileDelegateVariant::GetInstance().kPrefabNameplateName;
    // The parent is held weakly so that a pending load does not keep it alive. The cache is
    // captured by reference and must outlive the load; the text and numbers are copies.
    loadPrefab(tile, file, "nameplate_obj", "nameplate_node", {.ignore_prefab_rotation = true},
               [parent = Weak<scenegraph::Node>(parent.get()), text, background, scale, yShift, &cache,
                callback](WorldMapTile& shown, const Ref<SceneObject>& nameplate) {
                   // If the parent has gone by the time the prefab arrives, the plate is not
                   // attached and the caller's callback does not run.
                   const Ref<scenegraph::Node> holder = parent.lock();
                   if (!holder)
                       return;
                   const Ref<scenegraph::Node> node = nameplate->getNode();
                   node->setScale({scale, scale, scale});
                   holder->addChild(node);
                   shown.transientNodes.push_back(node);
                   WorldSceneUtils::UpdateSimpleNameplate(*nameplate->getPrefab(), text, background, scale, yShift, 0.6,
                                                          cache);
                   // Runs last, when the plate is attached and filled. Calling an empty
                   // std::function would throw, and the parameter defaults to empty.
                   if (callback)
                       callback(shown);
               });
}

void PveCityTileDelegate::startModeTimer(WorldMapTile& tile, int mode, int nextMode) {
    // A mode without a duration returns before anything is cancelled, so timers already running
    // are left in place.
    const std::optional<double> duration = CreatureTileDelegate::ANIM_TIMER_DURATION(mode);
    if (!duration)
        return;
    // Has to precede startTimer, since cancelling afterwards would remove the new timer as well.
    cancelTimers(tile);
    tile.pve_city.set("next_mode", nextMode);
    // The callback captures nothing and reads its target from the tile. With no troops left, the
    // first timer turns defending into dying, and the redraw then arms a second one that ends in a
    // corpse.
    startTimer(tile, std::string(kModeTimer), *duration, false, [](WorldMapTile& ended) {
        ended.markDirty();
        ended.pve_city.set("mode", ended.pve_city["next_mode"_k]);
        cancelTimers(ended);
        ended.removeTileEffect();
    });
}

// Drops the mode timer, the sequence loop and the object kept under the wake key together, so a
// caller cannot leave one of them behind. Being static, it can also be called from a timer's
// callback.
void PveCityTileDelegate::cancelTimers(WorldMapTile& tile) {
    cancelTimer(tile, kModeTimer);
    cancelTimer(tile, kSequenceTimer);
    tile.objects.erase("pve_city.anim_seq_wake");
}

void PveCityTileDelegate::setEmpty(WorldMapTile& tile) const {
    // Done before the base class empties the tile, so that no timer later changes the mode of a
    // tile that shows nothing.
    cancelTimers(tile);
    WorldTileDelegate::setEmpty(tile);
}

void PveCityTileDelegate::unload(WorldMapTile& tile) const {
    cancelTimers(tile);
    WorldTileDelegate::unload(tile);
    // A corpse whose record has no death time goes back to mode 0 and is drawn idle on the next
    // load; one with a death time stays a corpse.
    if (modeOf(tile) == WorldMapTile::kCreatureCorpse && !tile.data.has("death_time"_k))
        tile.pve_city.set("mode", 0);
    tile.pve_city.set("characterUid", Value());
    tile.pve_city.set("loadedChildNodes", Value());
}

void PveCityTileDelegate::glowWorldMapObject(WorldMapTile& tile, const std::string& image, bool play) const {
    const TileCombatObjects objects = getWorldMapCombatObjects(tile);
    if (!objects.object || !objects.combat)
        return;
    const auto tint = CreatureTileDelegate::TintDrivenKey(objects.combat->tint());
    // Without a tint key the glow is the base class's. With one, the tint's own key is animated
    // instead.
    if (!tint) {
        WorldTileDelegate::glowWorldMapObject(tile, image, play);
        return;
    }
    const Ref<SceneObject> overlay = getTerrainOverlayObject(tile, image);
    const Ref<scenegraph::Node> prefab = overlay ? overlay->getPrefab() : nullptr;
    const Ref<scenegraph::PrefabComponent> component = prefab ? prefab->getPrefabComponent() : nullptr;
    if (!component)
        return;
    if (play) {
        // Sweeps the key from the tint's value to one above it, so a tint at 2 loops between 2 and
        // 3.
        component->playDrivenKeyRange(tint->first, {tint->second, tint->second + 1}, scenegraph::PlayMode::Loop);
    } else {
        // Puts the key back at the tint's value, so that the prefab does not keep whatever shade
        // the loop had reached.
        component->setDrivenKey(tint->first, tint->second);
        component->stopDrivenKey(tint->first);
    }
}

TileCombatObjects PrivateTilePveCityDelegate::getWorldMapCombatObjects(const WorldMapTile& tile) const {
    const Ref<UserPrivateTile> privateTile = UserPrivateTile::Get(tile.data.integer("private_tile_id"_k));
    // An unknown id gives empty objects, just as a finished objective does below.
    if (!privateTile)
        return {};
    const int mode = tile.pve_city["mode"_k].integer();
    if (privateTile->isCompleted()) {
        // The objective's last animation has ended: the tile falls back to its terrain.
        if (mode == 0 || mode == WorldMapTile::kCreatureCorpse)
            return {};
        // Reached while a completed objective still has an animation to finish. With troops null
        // in the record, troopsOf has nothing to add and drawMode sends defending on to dying
        // instead of idle.
        Value record = tile.data.values();
        if (record.isTable())
            record.set("troops", Value());
    }
    const WorldMapObjects* object = privateTile->getWorldMapObjects();
    // Combat objects are asked for only when there is a map object, so the pair never holds combat
    // without its object.
    return {object, object ? privateTile->getWorldMapCombatObjects() : nullptr};
}

void PveCityTileDelegate::Info(WorldMapTile& tile) const {
    WorldPopupCommands::onClickedCreatureInfo(tile);
}

} // namespace veldrane
