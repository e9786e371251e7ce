/*
 * Draws a city on the map with its truce shield, icons, and attack and defence effects.
 * loadResource settles the look once in an Art value and hands it to an asset callback, which
 * builds either a sprite through loadCity or a prefab through loadHeadquarters; the icons go out
 * as a list of steps. Both forms lead to showBattleResult, which goes on to showDefence. Nodes,
 * objects and timers are kept on the tile under fixed names, and later calls find them there. When
 * a truce or a defence ends, its timer marks the tile dirty.
 */
#include "game/world/tiles/delegates/CityTileDelegate.h"

#include "base/Log.h"
#include "base/math/Quaternion.h"
#include "framework/data/GameFeatureProvince.h"
#include "framework/data/SheetConstants.h"
#include "framework/render/prefabs/SceneObject.h"
#include "framework/scene/navigation/DocumentStack.h"
#include "framework/scene/navigation/UINavScene.h"
#include "framework/ui/views/PageView.h"
#include "game/app/storage/SyncedSettings.h"
#include "game/city/City.h"
#include "game/events/EmpireTeamEventType.h"
#include "game/events/EmpireTeamType.h"
#include "game/hud/UIBottomBar.h"
#include "game/military/heroes/HeroDisplayUtil.h"
#include "game/military/marches/Army.h"
#include "game/world/WorldMapTile.h"
#include "game/world/WorldScene.h"
#include "game/world/commands/WorldPopupCommands.h"
#include "game/world/controllers/WorldController.h"
#include "game/world/provinces/ProvinceTitle.h"
#include "game/world/scene/WorldSceneBase.h"
#include "game/world/tiles/TileConstants.h"
#include "game/world/tiles/Vanity.h"
#include "game/world/tiles/overlays/CompanionObject.h"
#include "game/world/tiles/overlays/TileOverlayManager.h"
#include "game/world/tiles/overlays/WarEmoji.h"
#include "platform/app/ServerTime.h"
#include "platform/scenegraph/graph/Node.h"
#include "platform/scenegraph/graph/SpriteNode.h"
#include "platform/scenegraph/prefab/PrefabComponent.h"

#include <fmt/core.h>

#include <algorithm>
#include <numbers>

namespace veldrane {

namespace {

using Nodes = std::vector<Ref<scenegraph::Node>>;

// These names key the tile's timers, child nodes and objects. Loading, animation and unloading
// look things up by them, so a part stored under another name would be missed by unloadAssets.
constexpr std::string_view kRefreshTimer = "refresh_timer";
constexpr std::string_view kCombatTimer = "combat.timer";
constexpr std::string_view kCityNode = "city_node";
constexpr std::string_view kCompanion = "combat.def_companion_obj";
constexpr std::string_view kCityObject = "city_obj";
constexpr std::string_view kHeroObject = "hero_obj";
constexpr std::string_view kHeroNode = "hero_node";
constexpr std::string_view kPlatformObject = "platform_obj";
constexpr std::string_view kPlatformNode = "platform_node";
constexpr std::string_view kHeadquartersPrefab = "worldmap_hq_main_prefab.qdpf";
/// The display hero's facing, about the y axis, when nothing turns it.
constexpr double kHeroFacing = -0.25 * std::numbers::pi;
// Keeps the low 24 bits of last_state, so that flags above them do not disturb the comparison:
// 0x1000003 masked gives 3, which is kRazedState.
constexpr int kStateMask = 0xFFFFFF;
constexpr int kVictoryState = 2;
constexpr int kRazedState = 3;

const CityTileDelegateVariant& settings() {
    return CityTileDelegateVariant::GetInstance();
}

double resultWindow() {
    // A sheet without the entry gives 0, which leaves no time after a battle for its result to
    // show.
    return SheetConstants::GetNumber("COMBAT", "MAP_RESULT_DURATION", 0);
}

std::string worldArt(std::string_view key, std::string_view fallback = {}) {
    return SheetConstants::Get("WORLDART", key, fallback);
}

/// Whether a cosmetic's file is an effect or a prefab to play over the art rather than an image to draw.
bool namesEffect(std::string_view file) {
    // The match may fall anywhere but at the very start: in "fire.xml" the kind is found at 5 and
    // counts, while in a bare "xml" it is found at 0 and does not.
    for (const std::string_view kind : {std::string_view("xml"), std::string_view("qdpf")}) {
        const std::size_t at = file.find(kind);
        if (at != std::string_view::npos && at > 0)
            return true;
    }
    return false;
}

Ref<CompanionObject> companionOf(const WorldMapTile& tile) {
    const auto found = tile.objects.find(kCompanion);
    return found == tile.objects.end() ? Ref<CompanionObject>() : found->second.as<CompanionObject>();
}

void removeCompanion(WorldMapTile& tile) {
    // Does nothing when there is no companion, so a new defence, the defence timer and unload can
    // each call it. The root leaves the scene before the companion unloads, and the tile's entry
    // goes last.
    if (const Ref<CompanionObject> companion = companionOf(tile)) {
        if (const Ref<scenegraph::Node> root = companion->root_node())
            root->removeFromParent();
        companion->unload();
        tile.objects.erase(std::string(kCompanion));
    }
}

Nodes one(const Ref<scenegraph::SpriteNode>& node) {
    // A null node becomes an empty list, so the steps that use this do not return a null among
    // their nodes.
    return node ? Nodes{node} : Nodes{};
}

Ref<scenegraph::SpriteNode> titleIcon(WorldMapTile& tile, int titleId) {
    // An id without a record gives a null node, which the callers leave out. Title icons share one
    // position, scale and sort order.
    const WonderBuff* title = WonderBuff::Get(titleId);
    if (!title)
        return {};
    return WorldTileDelegate::addOverlay(tile, true, WorldTileDelegate::ServerArtName(title->icon()),
                                         settings().kVecTitleOverlay, settings().kTitleIconScale,
                                         TileConstants::kCityOverlayIconSortOrderTop);
}

} // namespace

std::string CityTileBuildingConst::CityBattleEffect(RenderState state) {
    // The invader fire is a fixed file; the other two come from the sheet and are empty when it
    // lacks them.
    switch (state) {
    case RenderState::RAZED_BATTLE_WITH_INVADER: return "emitter_city_burning_invader.pex";
    case RenderState::RAZED_BATTLE: return worldArt("EFFECT_BURNING");
    case RenderState::VICTORY_BATTLE: return worldArt("EFFECT_SMOLDER");
    }
    return {};
}

// Gives the number of captured heroes and the sum of their bounties. Single entries are preferred,
// whether they sit in the table's list or under keys: bounties of 100 and 250 give {2, 350}. An
// empty table gives {0, 0}; the stored totals serve only when bounties is not a table.
std::pair<int, double> CityTileDelegate::getBountyTotals(const Fields& record) {
    if (!record.exists())
        return {0, 0};
    if (const Value bounties = record.field("bounties"_k); bounties.isTable()) {
        int heroes = 0;
        double bounty = 0;
        for (const Value& entry : bounties.items()) {
            ++heroes;
            bounty += entry["bounty"_k].number();
        }
        for (const Field& entry : bounties.fields()) {
            ++heroes;
            bounty += entry.value["bounty"_k].number();
        }
        return {heroes, bounty};
    }
    return {record.integer("captured_heroes_total"_k), record.number("bounty_total"_k)};
}

void CityTileDelegateVariant::applyRenderEffect(WorldMapTile& tile, const std::string& effect) {
    tile.createTileEffect(effect);
}

// Reduces the tile's data to the facts that decide the look, so that both forms of the city can
// draw from one value. The order matters: the owner's skin is applied first, and the vanity
// override has the last word.
CityTileDelegate::Art CityTileDelegate::ChooseArt(const WorldMapTile& tile) {
    Art art;
    const int level = tile.data.integer("city_level"_k);
    const std::string key = GameFeatureProvince::isActive("SecondPrestigeCityFeature")
                                ? fmt::format("TILE_CITY_LEVEL_ASCENDED_{}", level)
                                : fmt::format("TILE_CITY_LEVEL_{}", level);
    // A missing entry or a value below 1 becomes 1, and a fraction is cut off, so 3.8 gives 3. For
    // level 7 the key is TILE_CITY_LEVEL_7, or TILE_CITY_LEVEL_ASCENDED_7 with the feature on.
    art.index = std::max(1, static_cast<int>(SheetConstants::GetNumber("WORLDART", key, 1)));
    art.foreignEnemy = isForeignEnemy(tile);
    // own and foreignEnemy are never both true; foreignEnemy is decided first and wins.
    art.own = !art.foreignEnemy && isOwner(tile);
    // A copy, so that adding the treasure kingdom's categories leaves the shared constant as it
    // was.
    std::vector<std::string_view> kings(ProvinceTitle::CATEGORIES_SUPER_EMPIRE.begin(),
                                        ProvinceTitle::CATEGORIES_SUPER_EMPIRE.end());
    if (GameFeatureProvince::isActive("TreasureKingdomGoldenBaseFeature"))
        kings.insert(kings.end(), ProvinceTitle::CATEGORIES_TREASURE_KINGDOM.begin(),
                     ProvinceTitle::CATEGORIES_TREASURE_KINGDOM.end());
    for (const Value& held : tile.data.field("titles"_k).items()) {
        const WonderBuff* title = WonderBuff::Get(held["title_id"_k].integer());
        // Both tests must hold: a ruler's title outside these categories does not make a king. One
        // match is enough, so the search stops there.
        if (title && title->ruler() && std::ranges::find(kings, title->category()) != kings.end()) {
            art.king = true;
            break;
        }
    }
    // A foreign enemy's city does not show its owner's skin.
    if (!art.foreignEnemy) {
        if (const Vanity* skin =
                Vanity::GetById(VanityCategory::CityUID, Vanity::VANITY_TYPE_CITY, tile.data.integer("vanity"_k))) {
            // The skin's image goes first, and its effect file counts only without one. That file
            // is then played over the usual art if its name marks it as an effect, and drawn in
            // place of the art if not.
            const std::string effect = skin->effect_file();
            if (!skin->skin_file().empty())
                art.overrideImage = skin->skin_file();
            else if (namesEffect(effect))
                art.effect = effect;
            else if (!effect.empty())
                art.overrideImage = effect;
        }
    }
    // Runs after the skin so that it can undo it. The effect is dropped in any case; the image is
    // replaced only when the sheet names inactive art, and otherwise stays as chosen above.
    if (tile.data.flag("vanity_override"_k)) {
        if (const std::string inactive = worldArt("INACTIVE_CITY_WORLD_ART"); !inactive.empty())
            art.overrideImage = inactive;
        art.effect.reset();
    }
    return art;
}

void CityTileDelegate::loadResource(WorldMapTile& tile, const Province* province) const {
    if (!tile.isLoaded)
        load(tile);
    setEmpty(tile);
    TileOverlaySteps steps;
    _setBaseTerrain(tile);
    // Chosen once and captured by value, because the callback may run after this function's locals
    // are gone.
    const Art art = ChooseArt(tile);
    if (CityTileDelegateVariant::GetInstance().kWorldHQ)
        tile.setLoadAssetCallback("city_hq", [art](WorldMapTile& shown) { loadHeadquarters(shown, art); });
    else
        tile.setLoadAssetCallback("city", [art](WorldMapTile& shown) { loadCity(shown, art); });
    // Tiles in the wonder area get neither the truce shield here nor the borders below.
    if (!tile.inWonderArea())
        showTruce(tile);
    TileOverlaySteps overlays = BuildOverlaySteps(tile, art.own);
    steps.insert(steps.end(), std::make_move_iterator(overlays.begin()), std::make_move_iterator(overlays.end()));
    if (!tile.inWonderArea())
        _checkBorders(tile, province);
    // The name can add steps of its own, so it is handed the list before the list is moved away.
    addEmpireName(tile, &steps, art.own);
    // A transition left from the last drawing is stopped before the new steps start, so that the
    // two do not overlap.
    TileOverlays::StopTransition(tile);
    runOverlaySteps(tile, std::move(steps), art.own);
    _updateBaseVanity(tile);
}

// Plays the attack cosmetic of the owner's marches over the city. A march counts only while it is
// advancing and carries a known cosmetic; nothing is shown for a city without an owner or when the
// category is off on the map.
void CityTileDelegate::_updateBaseVanity(WorldMapTile& tile) {
    const std::int64_t owner = tile.data.user_id();
    const Ref<WorldScene> scene = WorldScene::GetInstance();
    if (owner == 0 || !scene || !VanityCategory::GetByUIDMapEnabled(VanityCategory::BaseAttackUID))
        return;
    for (const auto& [key, march] : scene->getArmiesFromUser(owner)) {
        const Fields army(march);
        const int vanityId = army.integer("attack_start_vanity_id"_k);
        if (vanityId == 0 || army.text("state"_k) != Army::State::ADVANCING)
            continue;
        const VanityBaseAttack* cosmetic = VanityBaseAttack::Get(vanityId);
        if (!cosmetic)
            continue;
        // A tile drawn late plays only what is left: with a start of 1000, a duration of 10 and a
        // server time of 1004, the effect runs for 6 seconds. From 1010 on it is not created.
        const double remaining = army.number("start_time"_k) + cosmetic->duration() - serverTime();
        if (remaining > 0)
            tile.createTileEffectFor(cosmetic->effect_file(), remaining);
    }
}

void CityTileDelegate::showTruce(WorldMapTile& tile) {
    WorldController* controller = tile.getDataSource();
    if (!controller)
        return;
    const WorldController::Truce truce = controller->hasRegularTruce(tile.locationId);
    // Cancelled before the test, so that a truce which is gone leaves no timer from an earlier
    // load.
    cancelTimer(tile, kRefreshTimer);
    if (!truce.has)
        return;
    // An end already past gives a delay of 0 rather than a negative one. When the timer fires, the
    // tile is marked dirty and the running icon transition stops.
    startTimer(tile, std::string(kRefreshTimer), std::max(0.0, truce.end - serverTime()), false,
               [](WorldMapTile& ended) {
                   ended.markDirty();
                   TileOverlays::StopTransition(ended);
                   cancelTimer(ended, kRefreshTimer);
               });
    UpdateTileShieldDelegate(tile);
}

// Builds the sprite form of the city. An earlier city node is taken out first, so that a repeated
// load does not stack two cities on the overlay.
void CityTileDelegate::loadCity(WorldMapTile& tile, const Art& art) {
    const Ref<scenegraph::Node> overlay = getTileOverlayNode(tile);
    if (!overlay)
        return;
    if (const Ref<scenegraph::Node> old = findChild(tile, kCityNode))
        old->removeFromParent();
    // Only a defeat cosmetic greys the city, for as long as its result shows.
    overlay->setColor({255, 255, 255, 255});
    // The tile holds its scene weakly, and without the scene there is nothing to make the city's
    // sprite.
    const Ref<WorldSceneBase> scene = tile.scene.lock();
    if (!scene)
        return;
    // The scene picks the city's art from its look.
    const Ref<scenegraph::SpriteNode> city =
        scene->getCityObject(art.index, art.foreignEnemy, art.king, art.overrideImage, tile);
    city->setPosition({0, WorldMapTile::kCitySpriteBottomOffset, 0});
    overlay->addChild(city);
    registerChild(tile, std::string(kCityNode), city);
    city->setAutomationId(fmt::format("worldmap.city.{}", getAutomationIdOwnerType(tile)));
    setProgram(*city);
    overlay->setVisible(true);
    // The art was chosen when the callback was made; reading the flag again keeps the effect off
    // if an override has been set since.
    if (art.effect && !tile.data.flag("vanity_override"_k))
        CityTileDelegateVariant::applyRenderEffect(tile, *art.effect);
    if (tile.tint)
        city->setColor(*tile.tint);
    // Comes last because a defeat cosmetic tints the overlay, which was reset to white further up.
    showBattleResult(tile);
}

// Shows the outcome of a recent battle, then any defence under way. A headquarters shows it by
// switching its prefab's animation, a sprite city by an effect played over it.
void CityTileDelegate::showBattleResult(WorldMapTile& tile) {
    // With a state_timestamp of 1000 and a window of 60, the result shows while the server time is
    // below 1060.
    const bool window = serverTime() < tile.data.number("state_timestamp"_k) + resultWindow();
    const int lastState = tile.data.integer("last_state"_k);
    const int state = lastState & kStateMask;
    const bool invader = (lastState & City::kInvaderState) != 0;
    if (window && CityTileDelegateVariant::GetInstance().kWorldHQ) {
        if (state == kRazedState)
            setAnimationState(tile, WORLD_HQ_STATES.DESTROYED);
        else if (state == kVictoryState)
            setAnimationState(tile, WORLD_HQ_STATES.DAMAGED);
    } else if (window) {
        using CityTileBuildingConst::RenderState;
        if (state == kRazedState) {
            // A cosmetic defeat greys the city and plays in place of the fire.
            if (const Vanity* defeat =
                    Vanity::GetById(VanityCategory::EnemyDefeatUID, tile.data.integer("defeated_vanity_type"_k),
                                    tile.data.integer("defeated_vanity_id"_k))) {
                // The tint is optional; without one the overlay keeps its white and only the
                // cosmetic's effect plays.
                const std::optional<ColorB> tint = CityTileDelegateVariant::GetInstance().kColorVanityDefeatTint;
                if (const Ref<scenegraph::Node> overlay = getTileOverlayNode(tile); overlay && tint)
                    overlay->setColor(*tint);
                CityTileDelegateVariant::applyRenderEffect(tile, defeat->effect_file());
            } else {
                CityTileDelegateVariant::applyRenderEffect(
                    tile, CityTileBuildingConst::CityBattleEffect(invader ? RenderState::RAZED_BATTLE_WITH_INVADER
                                                                          : RenderState::RAZED_BATTLE));
            }
        } else if (state == kVictoryState)
            CityTileDelegateVariant::applyRenderEffect(
                tile, CityTileBuildingConst::CityBattleEffect(RenderState::VICTORY_BATTLE));
        else
            log::info("CityEffectDebug:_setRenderState is now called, neither victory nor raised, standard effects");
    }
    // Outside the window test, so a defence is shown even when there is no recent result.
    showDefence(tile);
}

// Starts the defence animation when the tile's combat mode asks for it, and returns at once
// otherwise. The combat timer it starts also serves as the sign, for updateHeadquartersAnimation,
// that a defence is still playing.
void CityTileDelegate::showDefence(WorldMapTile& tile) {
    if (tile.combat["mode"_k].integer() != WorldMapTile::kCreatureDefending)
        return;
    cancelTimer(tile, kCombatTimer);
    if (CityTileDelegateVariant::GetInstance().kWorldHQ)
        setAnimationState(tile, WORLD_HQ_STATES.ATTACK);
    if (GameFeatureProvince::isActive("MonsterDefenseAnimFeature")) {
        // The companion of an earlier defence goes first, since the new one takes its entry in the
        // tile's objects.
        removeCompanion(tile);
        std::vector<CompanionAnim> anims =
            CompanionObject::GetCompanionAnims(tile.data.field("defending_companion_anims"_k));
        // At most one companion is shown, the first in the list.
        if (anims.size() > 1)
            anims.resize(1);
        const auto companion =
            make<CompanionObject>(CompanionObject::Description{.companion_anims = anims,
                                                               .factory = CompanionObject::MeshFactory(),
                                                               .angle = tile.combat["rot"_k].number(),
                                                               .distance = 0,
                                                               .anim_state = CompanionObject::ANIMATION_STATE::ATTACK});
        // Without an army layer the companion is not attached to the scene, but it is still stored
        // below, where removeCompanion finds it.
        if (const Ref<scenegraph::Node> army = getArmyLayerNode(tile)) {
            army->addChild(companion->root_node());
            tile.transientNodes.push_back(companion->root_node());
        }
        tile.objects[std::string(kCompanion)] = companion;
    }
    WorldController* controller = tile.getDataSource();
    // Without a controller the defence lasts 30. At its end the tile is marked dirty, the
    // companion is removed and a headquarters returns to idle.
    startTimer(tile, std::string(kCombatTimer), controller ? controller->getCombatAnimDuration() : 30, false,
               [](WorldMapTile& ended) {
                   ended.markDirty();
                   cancelTimer(ended, kCombatTimer);
                   removeCompanion(ended);
                   if (CityTileDelegateVariant::GetInstance().kWorldHQ)
                       setAnimationState(ended, WORLD_HQ_STATES.IDLE);
               });
    // One attack is shown once.
    tile.combat.set("mode", false);
}

void CityTileDelegate::unload(WorldMapTile& tile) const {
    // The timers, the transition and the companion belong to this delegate and go before the base
    // class unloads. A timer left running could still mark the tile dirty and change its
    // animation.
    cancelTimer(tile, kRefreshTimer);
    cancelTimer(tile, kCombatTimer);
    TileOverlays::StopTransition(tile);
    removeCompanion(tile);
    WorldTileDelegate::unload(tile);
}

void CityTileDelegate::unloadAssets(WorldMapTile& tile) const {
    WorldTileDelegate::unloadAssets(tile);
    // The headquarters is handed back with its fire gone out, so that its next city does not burn.
    if (const Ref<SceneObject> city = findObject(tile, kCityObject)) {
        if (const Ref<scenegraph::Node> prefab = city->getPrefab(); prefab && prefab->getPrefabComponent())
            prefab->getPrefabComponent()->setDrivenKey(WORLD_HQ_STATES.DESTROYED, kDestroyedFaded);
    }
    // Nodes are taken out of the scene before their entries are erased, since findChild needs the
    // entry. The objects go last because the fire above is put out through the city's object.
    for (const std::string_view node : {kCityNode, kHeroNode, kPlatformNode}) {
        if (const Ref<scenegraph::Node> shown = findChild(tile, node))
            shown->removeFromParent();
        tile.childNodes.erase(std::string(node));
    }
    for (const std::string_view object : {kCityObject, kHeroObject, kPlatformObject})
        tile.objects.erase(std::string(object));
}

// Starts loading the prefab form of the city. Only the frame is set up here; level, hero and
// platform are added by fillHeadquarters once the prefab has arrived.
void CityTileDelegate::loadHeadquarters(WorldMapTile& tile, const Art& art) {
    const Ref<scenegraph::Node> overlay = getTileOverlayNode(tile);
    if (!overlay)
        return;
    if (const Ref<scenegraph::Node> old = findChild(tile, kCityNode))
        old->removeFromParent();
    overlay->setColor({255, 255, 255, 255});
    const Ref<SceneObject> city =
        loadPrefab(tile, std::string(kHeadquartersPrefab), std::string(kCityObject), std::string(kCityNode), {},
                   [art](WorldMapTile& shown, const Ref<SceneObject>&) {
                       // A city node cleared while the prefab loaded means the tile has moved on.
                       if (findChild(shown, kCityNode))
                           fillHeadquarters(shown, art);
                   });
    // The returned node is named and tinted here, but it joins the overlay only in
    // fillHeadquarters.
    city->getNode()->setAutomationId(fmt::format("worldmap.city.{}", getAutomationIdOwnerType(tile)));
    if (art.effect && !tile.data.flag("vanity_override"_k))
        CityTileDelegateVariant::applyRenderEffect(tile, *art.effect);
    if (tile.tint)
        city->getNode()->setColor(*tile.tint);
}

// Puts the loaded headquarters on the overlay and fills its three slots. The level is built on the
// spot, while the hero and the platform are prefabs of their own, which attach themselves when
// they arrive, in either order.
void CityTileDelegate::fillHeadquarters(WorldMapTile& tile, const Art& art) {
    const Ref<scenegraph::Node> overlay = getTileOverlayNode(tile);
    const Ref<SceneObject> city = findObject(tile, kCityObject);
    if (!overlay || !city)
        return;
    overlay->addChild(city->getNode());
    // A prefab that has served another city may still hold that city's parts, so the slots are
    // emptied before new ones go in.
    for (const std::string_view slot : {"level", "player_hero", "base_platform"}) {
        if (const Ref<scenegraph::Node> holder = city->findNode(slot))
            holder->removeAllChildren();
    }
    overlay->setVisible(true);
    updateHeadquartersAnimation(tile);
    if (const Ref<scenegraph::Node> holder = city->findNode("level")) {
        const auto level = make<scenegraph::SpriteNode>();
        // The level node is attached only if its text could be built.
        if (populateLevelText(tile, *level, tile.data.integer("city_level"_k)))
            holder->addChild(level);
    }
    const int heroId = tile.data.integer("display_hero_id"_k);
    const int heroLevel = tile.data.integer("display_hero_level"_k);
    // A hero is shown only with a non-zero id, a level above 0 and an asset for the pair;
    // otherwise the slot stays empty.
    const std::optional<std::string> hero =
        heroId != 0 && heroLevel > 0 ? HeroDisplayUtil::GetWorldAsset(heroId, heroLevel) : std::nullopt;
    // Makes the callback that hangs a loaded part into a slot of the headquarters. It keeps both
    // names as views, so pass literals or constants that outlive the load.
    const auto placeInto = [](std::string_view slot, std::string_view node) {
        return [slot, node](WorldMapTile& shown, const Ref<SceneObject>&) {
            // Looked up again on arrival, because the headquarters or the part may be gone by
            // then; the part is then not attached.
            const Ref<SceneObject> headquarters = findObject(shown, kCityObject);
            const Ref<scenegraph::Node> holder = headquarters ? headquarters->findNode(slot) : nullptr;
            const Ref<scenegraph::Node> part = findChild(shown, node);
            if (!holder || !part)
                return;
            holder->addChild(part);
            // The new part has played nothing yet, so the state is set again to bring it in step
            // with the others.
            updateHeadquartersAnimation(shown);
        };
    };
    if (hero)
        loadPrefab(tile, ServerArtName(*hero), std::string(kHeroObject), std::string(kHeroNode),
                   {.ignore_prefab_rotation = true}, placeInto("player_hero", kHeroNode));
    if (const Ref<WorldSceneBase> scene = tile.scene.lock()) {
        // The platform is picked from the same facts as the sprite city, so king, enemy and skin
        // looks carry over to the headquarters.
        const std::string platform = scene->getCityAssetName(art.index, art.foreignEnemy, art.king, art.overrideImage);
        loadPrefab(tile, platform, std::string(kPlatformObject), std::string(kPlatformNode),
                   {.ignore_prefab_rotation = true}, placeInto("base_platform", kPlatformNode));
    }
}

void CityTileDelegate::updateHeadquartersAnimation(WorldMapTile& tile) {
    // A part that arrives while a defence plays joins the defence rather than ending it.
    setAnimationState(tile, hasTimer(tile, kCombatTimer) ? WORLD_HQ_STATES.ATTACK : WORLD_HQ_STATES.IDLE);
    // Must follow the base state: a recent defeat or victory replaces idle or attack, because
    // setAnimationState stops whatever was playing.
    showBattleResult(tile);
}

// Puts the headquarters, hero and platform into one looping state together. Parts not loaded yet
// are skipped, which is why each arrival leads back here.
void CityTileDelegate::setAnimationState(WorldMapTile& tile, std::string_view key) {
    // In an attack the hero turns to the combat's rotation if that is a number; in other states it
    // goes back to kHeroFacing, an eighth of a turn. Without a combat table its rotation is left
    // alone.
    if (const Ref<scenegraph::Node> hero = findChild(tile, kHeroNode); hero && tile.combat.isTable()) {
        const Value rot = tile.combat["rot"_k];
        const double turn = key == WORLD_HQ_STATES.ATTACK && rot.isNumber() ? rot.number() : kHeroFacing;
        hero->setRotation(Quaternion({0, 1, 0}, turn));
    }
    for (const std::string_view name : {kCityObject, kHeroObject, kPlatformObject}) {
        const Ref<SceneObject> object = findObject(tile, name);
        const Ref<scenegraph::Node> prefab = object ? object->getPrefab() : nullptr;
        if (!prefab || !prefab->getPrefabComponent())
            continue;
        // Stopped first, so that the old state's loop does not go on beside the new one.
        prefab->getPrefabComponent()->stopAllDrivenKeys();
        prefab->getPrefabComponent()->playDrivenKey(key, scenegraph::PlayMode::Loop);
    }
}

// Builds the icons as steps to be run later, now or after a delay. A step holds the tile by
// reference and must run only while the tile lives, but it copies its levels and ids, so it shows
// the data as it was at this moment.
TileOverlaySteps CityTileDelegate::BuildOverlaySteps(WorldMapTile& tile, bool /*own*/) {
    TileOverlaySteps steps;
    const Fields record = tile.data;
    steps.push_back([&tile, level = record.integer("city_level"_k)] {
        addLevelText(tile, level, -5, -5);
        return Nodes{};
    });
    steps.push_back([&tile, team = record.integer("team_icon"_k), event = record.integer("event_id"_k)] {
        // The event is tested when the step runs, so a team icon whose event has ended by then is
        // not drawn.
        const EmpireTeamType* found =
            team != 0 && EmpireTeamEventType::IsActiveEventId(event) ? EmpireTeamType::Get(team) : nullptr;
        if (!found)
            return Nodes{};
        return one(addOverlay(tile, true, ServerArtName(found->image()), settings().kBountyIconPos,
                              settings().kTeamIconScale, TileConstants::kCityOverlayIconSortOrderTop));
    });
    const auto [heroes, bounty] = getBountyTotals(record);
    // The player's setting hides the whole step, the coin included; the coin also needs a bounty
    // above 0.
    if (!SyncedSettings::GetByType(SyncedSettings::HIDE_CAPTURED_HERO_ICON).truthy() && heroes > 0) {
        steps.push_back([&tile, bounty] {
            const Ref<scenegraph::SpriteNode> captured =
                addOverlay(tile, true, worldArt("OVERLAY_BOUNTY"), settings().kVecTitleOverlay,
                           settings().kCapturedIconScale, TileConstants::kCityOverlayIconSortOrderBottom);
            if (bounty > 0)
                addOverlay(tile, true, worldArt("OVERLAY_COIN"), settings().kBountyIconPos, settings().kBountyIconScale,
                           TileConstants::kCityOverlayIconSortOrderMiddle);
            return one(captured);
        });
    }
    const bool hideTitles = SyncedSettings::GetByType(SyncedSettings::HIDE_PROVINCE_TITLE_ICON).truthy();
    std::vector<int> titles;
    for (const Value& held : record.field("titles"_k).items()) {
        const int id = held["title_id"_k].integer();
        // With the setting off, every title is kept; with it on, only those that the helper does
        // not hide.
        if (!hideTitles || !IconToggleHelper::hideTitle(id))
            titles.push_back(id);
    }
    const int emojiId = record.integer("defeat_emoji"_k);
    // The emoji lasts as long as a battle result does: set at 1000 with a window of 60, it is gone
    // at 1060. An unknown emoji id leaves the titles to be shown as usual.
    const bool emojiActive = emojiId > 0 && record.number("defeat_emoji_ts"_k) + resultWindow() > serverTime();
    const WarEmoji* emoji = emojiActive ? WarEmoji::Get(emojiId) : nullptr;
    if (emoji) {
        // With an emoji, the titles share a single step instead of having one each. The step
        // returns the icons first and then one emoji for each title, so two titles give icon,
        // icon, emoji, emoji.
        steps.push_back([&tile, titles, image = ServerArtName(emoji->image())] {
            Nodes icons;
            Nodes emojis;
            for (const int id : titles) {
                if (const Ref<scenegraph::SpriteNode> icon = titleIcon(tile, id))
                    icons.push_back(icon);
                if (const Ref<scenegraph::SpriteNode> shown =
                        addOverlay(tile, true, image, settings().kBountyIconPos, settings().kEmojiIconScale,
                                   TileConstants::kCityOverlayIconSortOrderTop))
                    emojis.push_back(shown);
            }
            icons.insert(icons.end(), emojis.begin(), emojis.end());
            return icons;
        });
    } else {
        // Without an emoji each title is a step of its own, in the order of the record.
        for (const int id : titles)
            steps.push_back([&tile, id] { return one(titleIcon(tile, id)); });
    }
    return steps;
}

// Runs the steps at once for the viewer's own city. For others they may wait in the overlay
// manager if the delay feature is active for the viewer's home province, which is left unset when
// the viewer has no city or no place on the map.
void CityTileDelegate::runOverlaySteps(WorldMapTile& tile, TileOverlaySteps steps, bool own) {
    const Ref<City> city = City::current();
    const std::optional<TileLocation> home = city ? city->map() : std::nullopt;
    if (!own && GameFeatureProvince::isActive("DelayTileOverlayFeature",
                                              home ? std::optional(home->province_id) : std::nullopt)) {
        // The queue holds the tile weakly beside the steps, which refer to it. The steps are moved
        // away here, so the function must return before the direct run below.
        TileOverlayManager::GetInstance().addOverlayUpdates(
            tile.getTileKey(), {.tile = Weak<WorldMapTile>(&tile), .steps = std::move(steps)});
        return;
    }
    TileOverlays::RunSteps(tile, steps);
}

void CityTileDelegate::Attack(WorldMapTile& tile) const {
    WorldPopupCommands::onClickedAttack(tile);
}

void CityTileDelegate::Rally(WorldMapTile& tile) const {
    WorldPopupCommands::onClickedWar(tile);
}

void CityTileDelegate::Info(WorldMapTile& tile) const {
    WorldPopupCommands::onClickedProfile(tile);
}

void CityTileDelegate::EnterCity(WorldMapTile& tile) const {
    // Takes the city's id alone, where the other actions hand over the tile.
    WorldPopupCommands::onEnterCity(tile.data.city_id());
}

void CityTileDelegate::Reinforce(WorldMapTile& tile) const {
    WorldPopupCommands::onClickedReinforceCity(tile);
}

void CityTileDelegate::Scout(WorldMapTile& tile) const {
    WorldPopupCommands::onClickedScout(tile);
}

// Opens the buff page over the map, with the bottom bar hidden while it shows. The tile plays no
// part.
void CityTileDelegate::BuffCity(WorldMapTile&) const {
    UIBottomBar* bar = UIBottomBar::Existing();
    if (bar)
        bar->hide();
    const Ref<UINavScene> navigation = UINavScene::GetInstance();
    if (!navigation)
        return;
    const Ref<rml::Document> document =
        navigation->pushDocument("v_buff_main.rml", {{"on_close_func", Value::function([] {
                                                          // The bar is looked up afresh on closing, since the
                                                          // one hidden above may no longer exist.
                                                          if (UIBottomBar* shown = UIBottomBar::Existing())
                                                              shown->show();
                                                      })}});
    if (!document)
        return;
    // The page leaves the navigation's stack as its other pages do; its unload shows the bottom bar again.
    PageView::BindView(document, "buff_main", [] { popDocument(); });
    // The bar above the page names it; the bar was drawn when the page arrived, before it had a title.
    document->GetScope().set("getTopTitle"_k, Value::function([] { return Value("buff_main_title"); }));
    // Refreshed only after the title is set, and only if this page is still on top, so that
    // another page's bar is left alone.
    if (navigation->topDocument() == document)
        navigation->updateNavScene(document);
}

} // namespace veldrane
