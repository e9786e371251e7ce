/*
 * Draws a creature on its map tile as a 3D mesh, a prefab or a character node, with its shadow,
 * nameplate, health bar and despawn countdown. A load looks up the object and its combat data,
 * clears or reloads the tile, builds the overlay nodes once, then draws the current mode. The
 * state lives in tile.creature, and a one-shot timer moves it on: defending leads to idle or
 * dying, and dying to corpse. Timers must be cancelled when the tile is emptied or unloaded, or an
 * old one would still change the mode.
 */
#include "game/world/tiles/delegates/CreatureTileDelegate.h"

#include "base/Log.h"
#include "base/Random.h"
#include "base/Strings.h"
#include "base/math/Quaternion.h"
#include "framework/core/format/NumberFormatter.h"
#include "framework/engine/Localizator.h"
#include "framework/engine/ZRGraphics.h"
#include "framework/render/prefabs/SceneObject.h"
#include "game/events/GameEvents.h"
#include "game/world/WorldMapTile.h"
#include "game/world/commands/WorldPopupCommands.h"
#include "game/world/controllers/WorldController.h"
#include "game/world/controllers/WorldSceneUtils.h"
#include "game/world/model/UserPrivateTile.h"
#include "game/world/model/WorldMapObjects.h"
#include "game/world/scene/WorldSceneBase.h"
#include "game/world/tiles/TileConstants.h"
#include "platform/app/ServerTime.h"
#include "platform/scenegraph/WhenDrawn.h"
#include "platform/scenegraph/graph/Sprite.h"
#include "platform/scenegraph/graph/SpriteNode.h"
#include "platform/scenegraph/graph/TextNode.h"
#include "platform/scenegraph/mesh/AnimatedMeshActor.h"
#include "platform/scenegraph/prefab/PrefabComponent.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace veldrane {

namespace {

constexpr double kPi = std::numbers::pi;
// Ends the current mode and moves the creature to the one kept under "next_mode".
constexpr std::string_view kModeTimer = "creature.timer";
// Replays a prefab's action sequence after its interval. The part before the dot must match that
// of kSequenceWake, since SequenceWakeName derives one name from the other.
constexpr std::string_view kSequenceTimer = "creature.anim_seq_loop_timer";
/// Stands in for the sequence timer while the creature is out of view.
constexpr std::string_view kSequenceWake = "creature.anim_seq_wake";
constexpr std::string_view kDespawnTimer = "despawnTimer";
// The name under which the mesh is registered on the tile. Finding it there is how later loads
// know that a mesh exists.
constexpr std::string_view kMeshNode = "characterMeshNode";
constexpr std::string_view kCountdown = "despawn_timer_text";
const std::string kCreatureName = "creature_name";

// A mode of 0 is a creature without a set mode, which drawMode draws as idle.
int modeOf(const WorldMapTile& tile) {
    return tile.creature["mode"_k].integer();
}

// Reads "x,y,z", with spaces allowed around each number: "15, 10, 0" gives {15, 10, 0}. Anything
// but three parts that are all numbers gives nothing, so callers choose their own default.
std::optional<Vector3f> parseVector(std::string_view text) {
    const std::vector<std::string> parts = strings::split(text, ",");
    if (parts.size() != 3)
        return std::nullopt;
    Vector3f vector;
    double* axes[] = {&vector.x, &vector.y, &vector.z};
    for (std::size_t index = 0; index < 3; ++index) {
        const std::optional<double> value = Value(strings::trim(parts[index])).optionalNumber();
        if (!value)
            return std::nullopt;
        *axes[index] = *value;
    }
    return vector;
}

/// The wait for the next draw that stands in for a sequence timer: "kind.anim_seq_wake" for "kind.anim_seq_loop_timer".
std::string SequenceWakeName(std::string_view timer) {
    // Cuts at the first dot. For the creature's timer the result has to equal kSequenceWake,
    // because cancelModeTimers erases the wait by that constant.
    return std::string(timer.substr(0, timer.find('.'))) + ".anim_seq_wake";
}

// A tile whose scene is already gone gets a sprite of its own, so callers need no check for a
// missing scene.
Ref<scenegraph::Sprite> sharedSprite(WorldMapTile& tile, const std::string& image) {
    const Ref<WorldSceneBase> scene = tile.scene.lock();
    return scene ? scene->getSharedSprite(image) : make<scenegraph::Sprite>(image);
}

// No direction is kept apart from a zero one, because the rotation methods have a resting pose for
// a creature that faces nobody.
std::optional<Vector2f> directionOf(const Value& kind) {
    const Value dir = kind["dirVector"_k];
    if (!dir.isTable())
        return std::nullopt;
    return Vector2f{dir["x"_k].number(), dir["y"_k].number()};
}

/// The share of its icon's width that a creature's level may take: the disc at the top of the banner is a little
/// more than half the icon wide.
constexpr double kLevelShareOfIcon = 0.55;
/// How far above the icon's middle the disc's middle stands, as a share of the icon's height.
constexpr double kLevelDiscHeight = 0.35;

/// Writes the creature's level on its icon. At half the small font, as the icon's layout has it, the digits were some
/// three points tall on a phone; they take the small font's full size, narrowed only as far as they must to fit the
/// icon's disc, and never below that half size, in the disc's middle. The icon's upward stretch is undone, so the
/// digits keep their shape.
void writeLevelOnIcon(WorldMapTile& tile, const Ref<scenegraph::Node>& icon, int level) {
    // The width comes back from writing the text and decides the scale below, so the digits are
    // written first and fitted afterwards.
    const double width =
        WorldTileDelegate::addTextOverlay(tile, std::to_string(level), TileConstants::kCreatureTileLevelTextOffset,
                                          TileConstants::kColorWhite, "small", icon, "creature_level");
    const Ref<scenegraph::Node> digits = WorldTileDelegate::findChild(tile, "creature_level");
    const Ref<scenegraph::SpriteNode> sprite = icon.as<scenegraph::SpriteNode>();
    const Ref<scenegraph::Sprite> art = sprite ? sprite->getSprite() : Ref<scenegraph::Sprite>();
    if (!digits || !art)
        return;
    // In the icon's own units, which its stretch makes taller than the world's.
    const SizeF drawn{art->getDimensions().w * art->getScale().x, art->getDimensions().h * art->getScale().y};
    const double room = drawn.w * kLevelShareOfIcon;
    // A drawn icon width of 80 leaves room for 44: digits 55 wide are scaled by 0.8, digits 30
    // wide keep 1. The room is also tested against zero, so an icon without a size leaves the
    // digits at full size.
    const double scale =
        room > 0 && width > room ? std::max(room / width, TileConstants::kCreatureTileLevelTextReduction) : 1.0;
    // The digits are a child of the icon and inherit its vertical stretch, so the vertical scale
    // is divided by the same constant that the icon is given. A change to the icon's scale has to
    // be made in both places.
    digits->setScale({scale, scale / TileConstants::kCreatureTileSkullYBaseScale, 1});
    digits->setPosition({0, drawn.h * kLevelDiscHeight, TileConstants::kCreatureTileLevelTextOffset.z});
}

} // namespace

// The fallback when the tile has no controller to ask. Modes without a duration give nothing, and
// startModeTimer then starts no timer, so they last until something else changes them.
std::optional<double> CreatureTileDelegate::ANIM_TIMER_DURATION(int mode) {
    if (mode == WorldMapTile::kCreatureDefending)
        return CreatureTileDelegateVariant::ATTACK_ANIM_TIMER_DURATION;
    if (mode == WorldMapTile::kCreatureDying)
        return 6.0;
    return std::nullopt;
}

// Splits "key:value" at the last colon, so the key may hold colons itself: "a:b:0.5" gives the key
// "a:b" and 0.5. An empty key, an empty value or a value that is no number gives nothing.
std::optional<std::pair<std::string, double>> CreatureTileDelegate::TintDrivenKey(std::string_view tint) {
    const std::size_t colon = tint.rfind(':');
    if (colon == std::string_view::npos || colon == 0 || colon + 1 >= tint.size())
        return std::nullopt;
    const std::optional<double> value = Value(tint.substr(colon + 1)).optionalNumber();
    if (!value)
        return std::nullopt;
    return std::pair{std::string(tint.substr(0, colon)), *value};
}

Quaternion CreatureTileDelegate::CharacterRotation(std::optional<double> dirY, std::optional<double> dirX) {
    // Both kinds of rotation take the direction as y before x, in the order of atan2. Without a
    // prefab rotation the standard one is used.
    const std::optional<Quaternion> prefab = WorldSceneUtils::PrefabRotation();
    if (!prefab)
        return StandardRotation(dirY, dirX);
    // The turn happens about the prefab's own upright axis, so the prefab itself is left as the build turns it.
    const double turn = dirY && dirX ? std::atan2(*dirY, *dirX) - 0.75 * kPi : 0;
    // Multiplying by the prefab's rotation on one side and its conjugate on the other turns the
    // creature about the prefab's up axis instead of the world's. A direction of x 0, y 1 gives
    // 0.5 pi - 0.75 pi, a turn of -0.25 pi; without a direction the turn is 0 and the product is
    // no rotation at all.
    return *prefab * Quaternion({0, 1, 0}, turn) * prefab->getConjugate();
}

Quaternion CreatureTileDelegate::StandardRotation(std::optional<double> dirY, std::optional<double> dirX) {
    // Without a direction the creature stands as if facing x 1, y 1, since 0.25 pi - 0.5 pi is
    // also -0.25 pi. The turn is applied first and the tilt of 0.2 pi after it.
    const double turn = dirY && dirX ? std::atan2(*dirY, *dirX) - 0.5 * kPi : -0.25 * kPi;
    return Quaternion({1, 0, 0}, 0.2 * kPi) * Quaternion({0, 1, 0}, turn);
}

void CreatureTileDelegate::SetCharacterRotation(scenegraph::Node& node, std::optional<double> dirY,
                                                std::optional<double> dirX) {
    node.setRotation(CharacterRotation(dirY, dirX));
}

// Either pointer may be null, and combat is null whenever the object is. BeginCharacterLoad tests
// both, and the drawing methods after it rely on that and dereference them freely.
TileCombatObjects TileCombatObjects::OfTile(const WorldMapTile& tile) {
    const WorldMapObjects* object = WorldMapObjects::Get(tile.data.object_id());
    return {object, object ? WorldMapCombatObjects::GetByUID(object->ref_uid()) : nullptr};
}

// True if the uid recorded when the mesh was made is still that of the tile's combat object. A
// cleared uid is not text and so never matches, which is how unload and preDelegateSwap force a
// full reload.
bool TileCombatObjects::areShownAs(const Value& characterUid) const {
    return characterUid.isText() && object && combat && characterUid.view() == combat->uid();
}

TileCombatObjects CreatureTileDelegate::getWorldMapCombatObjects(const WorldMapTile& tile) const {
    return TileCombatObjects::OfTile(tile);
}

// Needs the mesh node as well as the matching uid, so a creature drawn without a mesh does not
// count as shown and its tile is reloaded on each load.
bool CreatureTileDelegate::ShowsCharacter(const WorldMapTile& tile, const TileCombatObjects& objects,
                                          const Value& state) {
    return findChild(tile, kMeshNode) && objects.areShownAs(state["characterUid"_k]);
}

// Readies the tile and tells whether a creature should be drawn on it. On false the tile has been
// reloaded and marked as no longer dirty, and the caller must stop, because the object pointers
// may be null.
bool CreatureTileDelegate::BeginCharacterLoad(const WorldTileDelegate& delegate, WorldMapTile& tile,
                                              const Province* province, const TileCombatObjects& objects) {
    if (!objects.object || !objects.combat || IsPeripheralTileForLargePve(tile)) {
        delegate.reloadTile(tile, province);
        tile.dirty = false;
        return false;
    }
    // The delegate is asked through its own method, so one with other sources of objects compares
    // against those. If the same character is still shown, the tile is emptied instead of
    // reloaded, and CharacterMesh can then pick up the mesh it finds.
    if (!delegate.isTileObjectInfoUnchanged(tile))
        delegate.reloadTile(tile, province);
    else
        delegate.setEmpty(tile);
    return true;
}

void CreatureTileDelegate::AddNamePlate(WorldMapTile& tile) {
    const Ref<scenegraph::Node> under = getOverlayUnderTextNode(tile);
    if (!under)
        return;
    const auto plate = make<scenegraph::SpriteNode>(sharedSprite(tile, "wm_name_plate.png"));
    // The node's own name and the name it is registered under differ. Later lookups go by the
    // registered one.
    plate->setName(std::string(TileConstants::kNameBackgroundOverlayName));
    // The icon draws its order from 4001 to 5000, so the two ranges do not overlap whatever
    // numbers come up.
    plate->setSortOrder(Random::GetInstance().integer(3001, 4000));
    plate->setPosition({0, TileConstants::kVecCreatureNameOffset.y + TileConstants::kNameBackgroundYOffset, 0});
    // Stays hidden until _displayNameplateHealthBarAndIcon has sized it to the name.
    plate->setVisible(false);
    under->addChild(plate);
    registerChild(tile, std::string(TileConstants::kNameBackgroundOverlayCreatureName), plate);
}

// Returns half the width of the name, not the whole. The plate is sized from it, and the icon is
// moved left of the centre by it.
double CreatureTileDelegate::AddName(WorldMapTile& tile, const std::string& name, const std::string& nodeName) {
    const double width = addTextOverlay(tile, name, TileConstants::kVecCreatureNameOffset,
                                        TileConstants::kColorLightOrange, "medium", nodeName);
    // The plate and the icon stand below the name's place, where the middle of a name that hangs from it comes.
    if (const Ref<scenegraph::TextNode> text = findChild(tile, nodeName).as<scenegraph::TextNode>())
        text->setAlignment(gfx::TextAlign::Center, scenegraph::VerticalAlign::Top);
    return nameHalfWidth(width);
}

Ref<scenegraph::AnimatedMeshActor>
CreatureTileDelegate::CharacterMesh(WorldMapTile& tile, const WorldMapCombatObjects& combat, Value& state) {
    // One mesh serves the creature through all its modes. It is made on the first call, and later
    // calls return it without reading the combat data again.
    if (Ref<scenegraph::AnimatedMeshActor> mesh = findChild(tile, kMeshNode).as<scenegraph::AnimatedMeshActor>())
        return mesh;
    Ref<scenegraph::AnimatedMeshActor> mesh =
        InitCharacterMeshNode(tile, combat.mesh(), {}, combat.node_scale().value_or(0.10));
    if (!mesh)
        return {};
    registerChild(tile, std::string(kMeshNode), mesh);
    // Recorded only after the mesh exists and is registered, so a failed mesh leaves no uid behind
    // that would claim the character is shown.
    state.set("characterUid", combat.uid());
    // Clips are named by the mode's number, and drawMesh plays them by that same number as text. A
    // corpse has no clip. A state for which the combat data names no animation is left out.
    const std::pair<int, std::string_view> clips[] = {{WorldMapTile::kCreatureIdle, ANIM_STATES.IDLE.KEY},
                                                      {WorldMapTile::kCreatureDefending, ANIM_STATES.DAMAGE.KEY},
                                                      {WorldMapTile::kCreatureDying, ANIM_STATES.DEAD.KEY}};
    for (const auto& [clipMode, key] : clips) {
        if (const std::string stem = combat.stateAnimation(key); !stem.empty())
            mesh->addAnimation(std::to_string(clipMode), stem + ".cqdsk");
    }
    mesh->programs().main = "normalmappedwsl.prog";
    mesh->programs().shadow = "projected_shadow.prog";
    SetMeshColor(*mesh, combat.color());
    return mesh;
}

// Goes through the virtual lookup, so a delegate that finds its objects elsewhere gets the right
// comparison without overriding this.
bool CreatureTileDelegate::isTileObjectInfoUnchanged(const WorldMapTile& tile) const {
    return ShowsCharacter(tile, getWorldMapCombatObjects(tile), tile.creature);
}

void CreatureTileDelegate::loadResource(WorldMapTile& tile, const Province* province) const {
    const TileCombatObjects objects = getWorldMapCombatObjects(tile);
    if (!BeginCharacterLoad(*this, tile, province, objects))
        return;
    // The overlay nodes are built once and kept until unload clears the flag. The icon is asked
    // for at half height here, which affects its size only if the scene does not hold that sprite
    // yet.
    if (!tile.creature["loadedChildNodes"_k].truthy())
        CreatureTileDelegateVariant::_initChildNodesForCreature(_getIconSprite(tile, *objects.combat, true, 0.5), tile,
                                                                *objects.combat);
    // Draws the mode first, because the nameplate below reads the stored mode to decide whether a
    // name is shown: a corpse has none.
    drawMode(tile, objects);
    drawShadow(tile, *objects.combat);
    CreatureTileDelegateVariant::_displayNameplateHealthBarAndIcon(tile, *objects.object, *objects.combat);
    if (objects.combat->pve_type() == WorldMapCombatObjects::kTypeRadarIntelRTC)
        loadTileTopPrefab(tile, "icon_rtc.png");
}

void CreatureTileDelegate::drawMode(WorldMapTile& tile, const TileCombatObjects& objects) const {
    const WorldMapCombatObjects& combat = *objects.combat;
    const double health = tile.data.number("health"_k);
    int mode = modeOf(tile);
    // A creature at rest whose health has run out starts to die here, without waiting for a mode
    // change. The health field must be present, so a tile that has no such field is not taken for
    // a dead creature. Private tiles are left out.
    if (tile.data.integer("private_tile_id"_k) <= 0 && health <= 0 &&
        (mode == WorldMapTile::kCreatureIdle || mode == 0) && tile.data.has("health"_k)) {
        log::info("creature is dying, change to dying mode for %s", objects.object->uid());
        mode = WorldMapTile::kCreatureDying;
    }
    if (combat.anim_format() == "3D") {
        drawMesh(tile, combat, mode, health);
        // Without a mesh nothing more is drawn, and the mode is kept for a later load.
        if (!findChild(tile, kMeshNode))
            return;
    } else if (mode == WorldMapTile::kCreatureDefending) {
        // The timer has to be started after the overlay is drawn, because drawOverlay cancels the
        // mode timer.
        drawOverlay(tile, objects, ANIM_STATES.DAMAGE, true);
        startModeTimer(tile, health > 0 ? WorldMapTile::kCreatureIdle : WorldMapTile::kCreatureDying);
    } else if (mode == WorldMapTile::kCreatureCorpse) {
        // Nothing is drawn for a corpse in this branch, and with the timers gone nothing moves it
        // on to another mode.
        cancelModeTimers(tile);
    } else if (mode == WorldMapTile::kCreatureDying) {
        drawOverlay(tile, objects, ANIM_STATES.DEAD, false);
        startModeTimer(tile, WorldMapTile::kCreatureCorpse);
    } else {
        drawOverlay(tile, objects, ANIM_STATES.IDLE, true);
    }
    // Stored last, so startModeTimer above still sees the mode the tile had when this load began.
    tile.creature.set("mode", mode);
}

void CreatureTileDelegate::drawMesh(WorldMapTile& tile, const WorldMapCombatObjects& combat, int mode,
                                    double health) const {
    const Ref<scenegraph::AnimatedMeshActor> mesh = CharacterMesh(tile, combat, tile.creature);
    if (!mesh)
        return;
    // Idle and defending repeat. Dying turns the loop off below, so that the creature does not get
    // up and fall again until its timer ends.
    scenegraph::ClipPlayback playback{.loop = true, .framesPerSecond = 30};
    const std::optional<Vector2f> dir = directionOf(tile.creature);
    if (mode == WorldMapTile::kCreatureDefending) {
        // While defending, the creature faces its direction unless the combat data locks its
        // rotation. Idle turns it back to the pose without a direction.
        if (dir && !combat.lock_rotation())
            SetCharacterRotation(*mesh, dir->y, dir->x);
        mesh->play(std::to_string(WorldMapTile::kCreatureDefending), playback);
        startModeTimer(tile, health > 0 ? WorldMapTile::kCreatureIdle : WorldMapTile::kCreatureDying);
    } else if (mode == WorldMapTile::kCreatureCorpse) {
        cancelModeTimers(tile);
    } else if (mode == WorldMapTile::kCreatureDying) {
        playback.loop = false;
        mesh->play(std::to_string(WorldMapTile::kCreatureDying), playback);
        startModeTimer(tile, WorldMapTile::kCreatureCorpse);
    } else {
        SetCharacterRotation(*mesh);
        mesh->play(std::to_string(WorldMapTile::kCreatureIdle), playback);
    }
}

void CreatureTileDelegate::drawOverlay(WorldMapTile& tile, const TileCombatObjects& objects, const AnimState& state,
                                       bool loop) const {
    const WorldMapCombatObjects& combat = *objects.combat;
    // Ends the timers of the mode drawn before, so that an old sequence is not replayed over the
    // new animation.
    cancelModeTimers(tile);
    if (!tile.isInteractable()) {
        if (const Ref<scenegraph::Node> over = getOverlayOverTextNode(tile)) {
            const auto lock = make<scenegraph::SpriteNode>(sharedSprite(tile, "lock_icon.png"));
            lock->setPosition({0, 12, 0});
            lock->setScale({0.25, 0.25, 0.25});
            over->addChild(lock);
            tile.transientNodes.push_back(lock);
        }
    }
    const std::string image = objects.object->tile_image();
    const std::string named = combat.stateAnimation(state.KEY);
    // Without a name in the combat data the state's own key is used as the animation name.
    const std::string animation = named.empty() ? std::string(state.KEY) : named;
    // An image that is no ".qdpf" prefab becomes a character node. It shows the state's animation
    // if there is one, else the image itself, and the prefab handling further down is skipped.
    if (image.find(".qdpf") == std::string::npos) {
        AddCharaterNode(tile, named.empty() ? image : named, combat.color(), {}, 1.0, combat.anim_format(), loop);
        // The numbers listed with the effects count from 1 and the call is given one less: an
        // effect listed with 3 is created with 2.
        for (const Field& effect : combat.stateEffects(state.KEY).fields())
            tile.createTileEffect(ServerArtName(effect.key + ".pex"), effect.value.integer() - 1);
        return;
    }
    const bool locked = combat.lock_rotation();
    const std::optional<double> scale = combat.node_scale();
    const bool damage = state.KEY == ANIM_STATES.DAMAGE.KEY;
    const std::optional<Vector2f> dir = directionOf(tile.creature);
    const std::string color = combat.color();
    const std::string tint = combat.tint();
    const double interval = state.SQ_LOOP_INTERVAL;
    // The callback holds the tile by reference and copies of everything else, so it does not need
    // the combat object when it runs.
    setTerrainOverlay(tile, image,
                      [&tile, locked, scale, damage, dir, color, tint, animation, loop, interval,
                       image](const Ref<scenegraph::Node>& prefab) {
                          if (!locked)
                              SetCharacterRotation(*prefab);
                          if (scale && *scale > 0)
                              prefab->setScale({*scale, *scale, *scale});
                          const Ref<scenegraph::PrefabComponent> component = prefab->getPrefabComponent();
                          if (component) {
                              // Clears what an earlier state left running. This comes before the
                              // tint, which is itself a driven key and would otherwise be stopped
                              // again.
                              component->stopAllDrivenKeys();
                              component->resetSequence();
                          }
                          // A colour takes precedence over a tint. The tint is used only if the
                          // colour text is empty, so a colour that cannot be resolved leaves the
                          // prefab with neither.
                          if (const std::optional<ColorB> resolved = GetMeshColor(color); !color.empty() && resolved) {
                              prefab->setColor(*resolved);
                          } else if (color.empty()) {
                              if (const auto key = TintDrivenKey(tint); key && component)
                                  component->setDrivenKey(key->first, key->second);
                          }
                          // Replaces the resting pose set above. It needs both a hit and a known
                          // direction.
                          if (damage && dir && !locked)
                              SetCharacterRotation(*prefab, dir->y, dir->x);
                          if (!component) {
                              log::warning("The creature's asset gave no prefab component");
                              log::warning("Creature image: %s", image);
                              return;
                          }
                          // An action sequence is preferred to a driven key of the same name. A
                          // sequence repeats by the state's interval and ignores the loop flag,
                          // while a driven key follows the flag and needs no timer.
                          if (component->hasSequence(animation)) {
                              component->runActionSequence(animation);
                              if (interval > 0)
                                  startSequenceLoop(tile, image, animation, interval, kSequenceTimer);
                          } else {
                              component->playDrivenKey(animation,
                                                       loop ? scenegraph::PlayMode::Loop : scenegraph::PlayMode::Once);
                          }
                      });
}

// The duration is that of the mode now stored on the tile, not of the next one. If that mode has
// no duration, the method returns before touching the timers or "next_mode".
void CreatureTileDelegate::startModeTimer(WorldMapTile& tile, int nextMode) {
    WorldController* controller = tile.getDataSource();
    const std::optional<double> duration =
        controller ? controller->getPVEAnimDuration(modeOf(tile)) : ANIM_TIMER_DURATION(modeOf(tile));
    if (!duration)
        return;
    // Cancelling first means that a tile has one pending mode change at a time, and that
    // "next_mode" belongs to the timer started below.
    cancelModeTimers(tile);
    tile.creature.set("next_mode", nextMode);
    startTimer(tile, std::string(kModeTimer), *duration, false, [](WorldMapTile& ended) {
        // The end of the timer draws nothing itself. It stores the next mode and marks the tile
        // dirty, leaving the drawing to a later load, and it removes the effects of the mode that
        // ended.
        ended.markDirty();
        ended.creature.set("mode", ended.creature["next_mode"_k]);
        cancelModeTimers(ended);
        ended.removeTileEffect();
    });
}

// Plays the sequence again once per interval by a one-shot timer that each replay starts anew. The
// timer's name is kept as a view inside the callbacks, so it must refer to text that outlives
// them, such as the constants above.
void CreatureTileDelegate::startSequenceLoop(WorldMapTile& tile, const std::string& image, const std::string& animation,
                                             double interval, std::string_view timer) {
    startTimer(tile, std::string(timer), interval, false, [image, animation, interval, timer](WorldMapTile& shown) {
        // The prefab is looked up again when the timer fires, as the overlay may have changed
        // since. If it is gone, the loop ends here because no new timer is started.
        const Ref<SceneObject> object = getTerrainOverlayObject(shown, image);
        const Ref<scenegraph::Node> prefab = object ? object->getPrefab() : Ref<scenegraph::Node>();
        if (!prefab || !prefab->getPrefabComponent())
            return;
        const auto replay = [image, animation, interval, timer](WorldMapTile& seen,
                                                                const Ref<scenegraph::Node>& again) {
            again->getPrefabComponent()->resetSequence();
            again->getPrefabComponent()->runActionSequence(animation);
            startSequenceLoop(seen, image, animation, interval, timer);
        };
        // A creature in view is replayed at once, and the replay starts the next timer.
        if (prefab->wasDrawnRecently()) {
            replay(shown, prefab);
            return;
        }
        // Out of view the creature waits, without a timer, for the draw that shows it again.
        const std::string wake = SequenceWakeName(timer);
        // The wait is kept in the tile's objects under its own name, so cancelModeTimers can drop
        // it along with the timers.
        shown.objects[wake] = scenegraph::WhenDrawn::Arm(*prefab, shown.guard([&shown, replay, prefab, wake] {
            shown.objects.erase(wake);
            if (prefab->getPrefabComponent())
                replay(shown, prefab);
        }));
    });
}

// Drops the wait for the next draw as well as both timers. Otherwise a creature that was out of
// view when its mode changed would replay the old sequence once it is seen again.
void CreatureTileDelegate::cancelModeTimers(WorldMapTile& tile) {
    cancelTimer(tile, kModeTimer);
    cancelTimer(tile, kSequenceTimer);
    tile.objects.erase(std::string(kSequenceWake));
}

void CreatureTileDelegate::drawShadow(WorldMapTile& tile, const WorldMapCombatObjects& combat) {
    const std::string image = combat.shadow_image();
    const Ref<scenegraph::Node> parent = getSpriteLowerLayerNode(tile);
    if (image.empty() || !parent)
        return;
    // Each load makes a new shadow, so the previous one leaves its parent first. Otherwise the
    // shadows of several loads would lie on top of each other.
    if (const Ref<scenegraph::Node> old = findChild(tile, TileConstants::kCreatureShadowName))
        old->removeFromParent();
    const auto shadow = make<scenegraph::SpriteNode>(sharedSprite(tile, image));
    shadow->setName(std::string(TileConstants::kCreatureShadowName));
    shadow->setSortOrder(1);
    // A missing or unreadable offset falls back to 15, 10, 0, whereas a missing scale leaves the
    // sprite's scale untouched.
    shadow->setPosition(parseVector(combat.shadow_offset()).value_or(Vector3f{15, 10, 0}));
    if (const std::optional<Vector3f> scale = parseVector(combat.shadow_scale()))
        shadow->setScale(*scale);
    parent->addChild(shadow);
    registerChild(tile, std::string(TileConstants::kCreatureShadowName), shadow);
}

void CreatureTileDelegate::setEmpty(WorldMapTile& tile) const {
    // Cancelled before the base class empties the tile, so that no timer works on nodes that are
    // about to go. The countdown starts again when the nameplate is next displayed.
    cancelTimer(tile, kDespawnTimer);
    cancelModeTimers(tile);
    WorldTileDelegate::setEmpty(tile);
}

void CreatureTileDelegate::unload(WorldMapTile& tile) const {
    cancelModeTimers(tile);
    cancelTimer(tile, kDespawnTimer);
    WorldTileDelegate::unload(tile);
    // A corpse that the server has not buried is out of step with it: show the creature again.
    if (modeOf(tile) == WorldMapTile::kCreatureCorpse && !tile.data.has("death_time"_k))
        tile.creature.set("mode", 0);
    // Without these two resets the next load would take the character as still shown and skip
    // building the overlay nodes.
    tile.creature.set("characterUid", Value());
    tile.creature.set("loadedChildNodes", Value());
}

void CreatureTileDelegate::preDelegateSwap(WorldMapTile& tile) const {
    // Forgetting the character makes the next delegate's check fail, so the tile gets a full
    // reload instead of being treated as unchanged.
    tile.creature.set("characterUid", Value());
    WorldTileDelegate::preDelegateSwap(tile);
}

TileCombatObjects PrivateTileRtcDelegate::getWorldMapCombatObjects(const WorldMapTile& tile) const {
    // Takes the creature from the user's private tile instead of the shared map. A missing or
    // completed private tile gives an empty pair, for which BeginCharacterLoad reloads the tile
    // and draws no creature.
    const Ref<UserPrivateTile> privateTile = UserPrivateTile::Get(tile.data.integer("private_tile_id"_k));
    if (!privateTile || privateTile->isCompleted())
        return {};
    const WorldMapObjects* object = privateTile->getWorldMapObjects();
    return {object, object ? privateTile->getWorldMapCombatObjects() : nullptr};
}

// The nameplate.

Ref<scenegraph::Sprite> CreatureTileDelegate::_getIconSprite(WorldMapTile& tile, const WorldMapCombatObjects& combat,
                                                             bool normalise, std::optional<double> verticalFactor) {
    const std::string icon = combat.object_icon();
    const std::optional<Vector3f> scale = parseVector(combat.object_icon_scale());
    // Both the icon's name and a readable scale are needed. Without them the result is null, and
    // _initChildNodesForCreature uses its default picture.
    if (icon.empty() || !scale)
        return {};
    const Ref<WorldSceneBase> scene = tile.scene.lock();
    Ref<scenegraph::Sprite> sprite = scene ? scene->findSharedSprite(icon) : Ref<scenegraph::Sprite>();
    // The size is adjusted only when the scene does not hold the sprite yet. It is shared, so
    // adjusting it for each tile would shrink it again each time.
    if (!sprite) {
        sprite = sharedSprite(tile, icon);
        if (normalise) {
            // Turns texture pixels into layout units: 128 by 128 at a texture scale of 2 becomes
            // 64 by 64, and a vertical factor of 0.5 makes that 64 by 32.
            SizeF size = sprite->getDimensions() / ZRGraphics::getTextureScale();
            if (verticalFactor)
                size.h *= *verticalFactor;
            sprite->setDimensions(size);
        }
    }
    // Shared by every tile with that icon: the scale set last holds for all of them.
    sprite->setScale(*scale);
    return sprite;
}

void CreatureTileDelegate::_updateDespawnTimer(WorldMapTile& tile) {
    const int eventId = tile.data.integer("event_id"_k);
    const Ref<GameEvents> event = eventId != 0 ? GameEvents::Get(std::to_string(eventId)) : nullptr;
    const double end = event ? event->number("end_time"_k) : 0;
    // No event, or one without an end, means no countdown. The tick is stopped and the display is
    // left as it is.
    if (end == 0) {
        cancelTimer(tile, kDespawnTimer);
        return;
    }
    // Whole seconds of server time are used, so an end time in whole seconds gives a whole number
    // for the parity test below. An end that has passed counts as 0.
    const double remaining = std::max(0.0, end - std::floor(serverTime()));
    // The last 900 seconds, a quarter of an hour, are shown in red.
    const ColorB color = remaining <= 900 ? TileConstants::kColorRed : TileConstants::kColorWhite;
    // The countdown and the health bar take turns of two seconds: at 10 seconds left the flag
    // flips, at 9 it stays, at 8 it flips back.
    if (std::fmod(remaining, 2) == 0)
        tile.creature.set("despawnTimerVisible", !tile.creature["despawnTimerVisible"_k].truthy());
    CreatureTileDelegateVariant::_updateDespawnTimerDisplay(tile, remaining, color);
    // The timer's callback is this same method, so it is started only if none is running. Later
    // ticks find it and leave it alone.
    if (!hasTimer(tile, kDespawnTimer))
        startTimer(tile, std::string(kDespawnTimer), 1, true, [](WorldMapTile& shown) { _updateDespawnTimer(shown); });
}

std::optional<std::string> CreatureTileDelegate::_getCreatureName(const WorldMapTile& tile,
                                                                  const WorldMapObjects& object,
                                                                  const WorldMapCombatObjects& combat) {
    // A null name also hides a name node left by an earlier load, as when a creature has become a
    // corpse.
    if (modeOf(tile) == WorldMapTile::kCreatureCorpse || combat.hide_name())
        return std::nullopt;
    return localize(object.display_name());
}

// Gives a share, not a number out of 100: 250 of 1000 is 0.25. A missing maximum counts as 1, and
// a maximum of zero or less gives 0 instead of dividing by it.
double CreatureTileDelegate::_getHealthPercentage(const WorldMapTile& tile) {
    const double maximum = tile.data.number("max_health"_k, 1);
    return maximum > 0 ? tile.data.number("health"_k) / maximum : 0;
}

namespace CreatureTileDelegateVariant {

void _initChildNodesForCreature(const Ref<scenegraph::Sprite>& icon, WorldMapTile& tile,
                                const WorldMapCombatObjects& combat) {
    if (tile.creature["loadedChildNodes"_k].truthy())
        return;
    Random& dice = Random::GetInstance();
    // Without a name everything hangs from the sign's text offset. With one, the creature's name
    // offset takes its place for the icon and the health bar alike.
    Vector3f textOffset = TileConstants::kVecSignTextOffset;
    const bool hideName = combat.hide_name();
    if (!hideName) {
        CreatureTileDelegate::AddNamePlate(tile);
        textOffset = TileConstants::kVecCreatureNameOffset;
    }
    if (const Ref<scenegraph::Node> over = WorldTileDelegate::getOverlayOverTextNode(tile)) {
        const auto node = make<scenegraph::SpriteNode>(icon ? icon : sharedSprite(tile, "pve_level.png"));
        node->setName(std::string(TileConstants::kCreatureSkullOverlayName));
        node->setSortOrder(dice.integer(4001, 5000));
        const double base = hideName ? TileConstants::kCreatureTileHealthPosYBaseOffset : -12;
        // The height set here stays, while the horizontal place is worked out on display, when the
        // width of the name is known.
        node->setPosition({0, textOffset.y + base, TileConstants::kCreatureTileSkullPosZ});
        over->addChild(node);
        WorldTileDelegate::registerChild(tile, std::string(TileConstants::kCreatureSkullOverlayName), node);
    }
    const double y = textOffset.y + TileConstants::kCreatureTileHealthPosYBaseOffset;
    WorldTileDelegate::setupHealthBar(tile, {0, y, TileConstants::kCreatureTileHealthOverlayPosZ},
                                      {-3, y, TileConstants::kCreatureTileHealthFramePosZ});
    // Marks the nodes as built, so that later loads do not add a second plate, icon and bar.
    // Unload clears it.
    tile.creature.set("loadedChildNodes", true);
}

void _displayNameplateHealthBarAndIcon(WorldMapTile& tile, const WorldMapObjects& object,
                                       const WorldMapCombatObjects& combat) {
    const bool hideName = combat.hide_name();
    // The width that holds when no name is shown. It still places the icon, and sizes the plate of
    // a corpse.
    double width = TileConstants::kSignTextWidth;
    const std::optional<std::string> name = CreatureTileDelegate::_getCreatureName(tile, object, combat);
    if (name)
        width = CreatureTileDelegate::AddName(tile, *name, std::string(kCreatureName));
    // The name node of an earlier load is hidden, not removed, when the name no longer applies.
    if (const Ref<scenegraph::Node> shown = WorldTileDelegate::findChild(tile, kCreatureName))
        shown->setVisible(name.has_value());
    const Ref<scenegraph::SpriteNode> plate =
        WorldTileDelegate::findChild(tile, TileConstants::kNameBackgroundOverlayCreatureName)
            .as<scenegraph::SpriteNode>();
    if (!hideName && plate) {
        // The plate is sized before the health bar is updated, because the bar takes over the
        // plate's horizontal scale.
        WorldTileDelegate::sizeNamePlate(*plate, width);
        plate->setVisible(true);
    }
    const Ref<scenegraph::Node> frame = WorldTileDelegate::findChild(tile, TileConstants::kHealthFrameOverlayName);
    if (frame) {
        const Vector3f plateScale = hideName || !plate ? TileConstants::kVecPveHealthBarScale : plate->getScale();
        // The count stands in the bar's frame at the timer font's own size. The frame here keeps its art's width
        // rather than the plate's, so dividing by the plate's stretch, as for a stretched frame, would squeeze the
        // digits to a sliver; the frame's own scale is undone instead.
        const Vector3f frameScale = frame->getScale();
        // A blank text makes the node that the countdown fills in later. A frame scaled to 0.5
        // gives the text a scale of 2, which brings it back to its own size, and a scale of zero
        // or less counts as 1 to avoid the division.
        WorldTileDelegate::addTextOverlay(tile, " ", {0, 5, 0}, TileConstants::kColorWhite, "small", frame,
                                          std::string(kCountdown), frameScale.x > 0 ? 1 / frameScale.x : 1,
                                          frameScale.y > 0 ? 1 / frameScale.y : 1, "timer");
        // Reset before the first update, which may flip it at once: with 120 seconds left the
        // countdown is shown first, with 121 the health bar.
        tile.creature.set("despawnTimerVisible", false);
        CreatureTileDelegate::_updateDespawnTimer(tile);
        WorldTileDelegate::updateHealthBar(tile, CreatureTileDelegate::_getHealthPercentage(tile), plateScale.x);
    }
    if (const Ref<scenegraph::Node> icon =
            WorldTileDelegate::findChild(tile, TileConstants::kCreatureSkullOverlayName)) {
        // A wider name pushes the icon further left: a half width of 40 puts it 10 units beyond
        // where a half width of 30 would.
        double x = TileConstants::kCreatureTileSkullPosXBaseOffset - width + combat.object_icon_x_offset();
        if (hideName && frame) {
            const Ref<scenegraph::SpriteNode> frameSprite = frame.as<scenegraph::SpriteNode>();
            const double frameWidth =
                frameSprite && frameSprite->getSprite() ? frameSprite->getSprite()->getDimensions().w : 0;
            // Without a name the icon lines up with the frame's left edge: a frame 60 wide at a
            // scale of 2 has it at -60, and the alignment offset is added to that.
            x = -(frame->getScale().x * frameWidth) / 2 + TileConstants::kCreatureTileSkullAlignmentXOffset;
        }
        icon->setPosition({x, icon->getPosition().y, icon->getPosition().z});
        // This vertical stretch is the one that writeLevelOnIcon undoes for the digits.
        icon->setScale({1.0, TileConstants::kCreatureTileSkullYBaseScale, 1.0});
        icon->setVisible(true);
        if (combat.display_level_on_icon())
            writeLevelOnIcon(tile, icon, combat.level());
    }
    WorldTileDelegate::addAllianceEmblem(tile, TileConstants::kGiftTileAllianceEmblemOffsetCreature);
}

void _updateDespawnTimerDisplay(WorldMapTile& tile, double remaining, const ColorB& color) {
    const Ref<scenegraph::Node> frame = WorldTileDelegate::findChild(tile, TileConstants::kHealthFrameOverlayName);
    if (!frame)
        return;
    const Ref<scenegraph::TextNode> countdown =
        WorldTileDelegate::findChild(tile, kCountdown).as<scenegraph::TextNode>();
    const Ref<scenegraph::Node> bar = WorldTileDelegate::findChild(tile, TileConstants::kHealthOverlayName);
    const bool showCountdown = tile.creature["despawnTimerVisible"_k].truthy();
    if (countdown) {
        // The text and colour are refreshed only while the countdown is visible, so a hidden one
        // may hold an old time. The update that shows it writes the current one first.
        if (showCountdown) {
            countdown->setText(NumberFormatter::formatTimer(remaining));
            countdown->setColor(color);
        }
        countdown->setVisible(showCountdown);
    }
    // The bar and the countdown share the frame, so one is hidden whenever the other is due.
    if (bar)
        bar->setVisible(!showCountdown);
}

} // namespace CreatureTileDelegateVariant

void CreatureTileDelegate::Info(WorldMapTile& tile) const {
    WorldPopupCommands::onClickedCreatureInfo(tile);
}

} // namespace veldrane
