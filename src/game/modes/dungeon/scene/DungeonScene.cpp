/*
 * Holds a dungeon run on screen: its layers, documents, hero and floor data, from loading to
 * leaving. The starter set in Register() gives a new scene its floor data and then makes it
 * active. onLoad() builds layers and onBeginScene() the hero and documents, then requests the
 * first room; onEndScene() and onUnload() take these down again. Rooms, corridor, navigation, boss
 * display and reward orbs are members with their own logic, which onUpdate() drives and which
 * reach the documents through the scene. Locks and flags that outlive a scene are in
 * DungeonRunState and are reset when one begins.
 */
#include "game/modes/dungeon/scene/DungeonScene.h"

#include "base/Strings.h"
#include "framework/data/GameFeatureProvince.h"
#include "framework/engine/audio/Sounds.h"
#include "framework/render/camera/CameraBehavior.h"
#include "framework/scene/SceneManager.h"
#include "framework/scene/audio/SceneMusicManager.h"
#include "framework/scene/navigation/DocumentStack.h"
#include "framework/scene/navigation/UINavScene.h"
#include "game/hud/UIBottomBar.h"
#include "game/items/catalogue/FavorItem.h"
#include "game/modes/dungeon/combat/ExplorerDungeonHUDWeapon.h"
#include "game/modes/dungeon/combat/ExplorerHero.h"
#include "game/modes/dungeon/model/DungeonHero.h"
#include "game/modes/dungeon/model/DungeonPartyFloorInfo.h"
#include "game/modes/dungeon/model/EmpireExplorerDungeon.h"
#include "game/modes/dungeon/scene/DungeonChestType.h"
#include "game/modes/dungeon/scene/DungeonGeometry.h"
#include "game/modes/dungeon/screens/DungeonScreens.h"
#include "game/tutorial/TutorialManager.h"
#include "game/tutorial/slices/LuaSliceHandler.h"
#include "platform/app/ServerTime.h"
#include "platform/rml/Document.h"
#include "platform/scenegraph/graph/Layer.h"
#include "platform/scenegraph/particles/ParticleContext.h"

namespace veldrane {
namespace {

constexpr std::string_view kTopDocument = "explorer_dungeon_top.rml";
constexpr std::string_view kBottomDocument = "dungeon_level_bottom.rml";
constexpr std::string_view kMiniMapDocument = "dungeon_mini_map.rml";
constexpr std::string_view kCombatDocument = "explorer_dungeon_main.rml";
constexpr std::string_view kPotionIconDocument = "dungeon_bottom_potion_icon.rml";
constexpr std::string_view kPotionStoreDocument = "favor_tableview_popup.rml";
constexpr std::string_view kFloorStartDocument = "dungeon_floor_start.rml";
constexpr std::string_view kHudWeaponFeature = "ExplorerDungeonHUDWeaponFeature";
constexpr double kMusicFade = 0.5;
/// Monster animations play at their own pace; the shakes that go with them follow it.
constexpr double kFrameRateMultiplier = 1.0;

// Order decides which layer lies over which; within a layer, nodes are sorted by depth from back
// to front.
Ref<scenegraph::Layer> makeLayer(int order) {
    return make<scenegraph::Layer>(scenegraph::LayerOptions{
        .sortMode = scenegraph::SortMode::BackToFrontZ, .order = order, .blend = gfx::Blend{}});
}

// Closes the document if it is still loaded and drops the reference, so it may be called for one
// that is empty or already closed.
void closeDocument(Ref<rml::Document>& document) {
    if (document && !document->IsUnloaded())
        document->Close();
    document.reset();
}

// A reference can outlast its document, so being set is not enough: an unloaded one counts as
// closed and is loaded anew.
bool isOpen(const Ref<rml::Document>& document) {
    return document && !document->IsUnloaded();
}

// Defaults for the store; what a caller of showDungeonPotionPopup() passes can override them.
Value potionStoreParameters() {
    return Value{{"title", "favorpopup_dungeon_replenish"},
                 {"favor_type", FavorItem::kTypeDungeonConsumableReplenish},
                 {"store", "dungeon"}};
}

} // namespace

DungeonScene::DungeonScene() : MonsterScene(std::string(kName)) {
    const DungeonGeometry& geometry = DungeonGeometry::Get();
    // The camera's aspect is width / height: the screen's own, so that the corridor, which is laid out in the
    // screen's proportions, is not squeezed across.
    width = geometry.screenWidth;
    height = geometry.screenHeight;
}

DungeonScene::~DungeonScene() = default;

DungeonRunState& DungeonScene::Run() {
    return DungeonRunState::Get();
}

// Null unless a dungeon scene is the active one. The name is checked before the cast, so another
// kind of scene is not taken for this one.
Ref<DungeonScene> DungeonScene::GetActiveDungeonScene() {
    const Ref<SceneBase> active = SceneManager::GetInstance().getActiveScene();
    return active && active->getName() == kName ? active.as<DungeonScene>() : nullptr;
}

// Makes the fighter from the current DungeonHero and ties its changes to the scene's displays.
// DungeonHero::current() must be set. The callbacks capture nothing, so they do not keep a scene
// alive.
Ref<ExplorerHero> DungeonScene::CreateExplorerHero() {
    // Each callback finds the scene anew, so that a change after the player left touches nothing.
    ExplorerCombatant::Callbacks callbacks{
        .healthChangeCallback =
            [](double, const Value&) {
                if (const Ref<DungeonScene> scene = GetActiveDungeonScene())
                    scene->onHeroDamaged();
            },
        .manaChangeCallback =
            [](ExplorerCombatant&) {
                if (const Ref<DungeonScene> scene = GetActiveDungeonScene()) {
                    scene->updateAbilityStates();
                    scene->updateHeroManaBar();
                }
            },
        .abilityChangeCallback =
            [](int slot, const Ref<DungeonAbility>& ability) {
                if (const Ref<DungeonScene> scene = GetActiveDungeonScene())
                    scene->setAbility(slot, ability);
            },
        .modifierChangeCallback =
            [](const ExplorerCombatant::Modifiers& modifiers) {
                if (const Ref<DungeonScene> scene = GetActiveDungeonScene())
                    scene->updateHeroModifiers(modifiers);
            },
    };
    const Ref<ExplorerHero> made = make<ExplorerHero>(Value{{"hero", DungeonHero::current()}}, std::move(callbacks));
    made->setDungeonHeroUpdatedCb([] {
        const Ref<DungeonScene> scene = GetActiveDungeonScene();
        // Both may be gone by the time an update comes: the scene drops its hero when it ends.
        if (scene && scene->hero && DungeonHero::current())
            scene->hero->updateHero(*DungeonHero::current());
    });
    made->onUpdateHeroMovedCb = [] {
        if (const Ref<DungeonScene> scene = GetActiveDungeonScene())
            scene->updateHero();
    };
    return made;
}

// Registers the chest type, HUD and popups, and tells EmpireExplorerDungeon how to open a run.
void DungeonScene::Register() {
    DungeonChestType::Subclass();
    DungeonScreens::RegisterHud();
    DungeonScreens::RegisterPopups();
    EmpireExplorerDungeon::setSceneStarter([](const Value& data) {
        SceneManager& scenes = SceneManager::GetInstance();
        const Ref<DungeonScene> scene = make<DungeonScene>();
        scenes.addScene(scene);
        // Loaded before the scene is made active, so that ids, sides and times are known when it
        // begins.
        scene->loadFloorData(data);
        scenes.setActiveScene(scene, true);
    });
}

// ---- Life cycle ----

bool DungeonScene::onLoad() {
    if (!MonsterScene::onLoad())
        return false;
    // Kept so that leaveScene() can lead back to the page from which the dungeon was entered.
    if (const Ref<UINavScene> nav = UINavScene::GetInstance())
        nav_stack_state = nav->getNavStackState();
    setMovingStat(MOVING_STAT_STOP);

    // Layers go up from the corridor: HUD at 2, monster at 3, five orb layers at 4 to 8. The boss
    // display shares 5 with the second orb layer.
    _corridor.addLayers();
    hudLayer = makeLayer(2);
    addLayer(hudLayer);
    monsterLayer = makeLayer(3);
    addLayer(monsterLayer);
    for (int depth = 4; depth <= 8; ++depth) {
        orbLayers.push_back(makeLayer(depth));
        addLayer(orbLayers.back());
    }
    bossDisplayLayer = makeLayer(5);
    addLayer(bossDisplayLayer);

    _navigation.buildArrows();
    _bossDisplay.buildBossDisplay();
    if (GameFeatureProvince::isActive(kHudWeaponFeature)) {
        const DungeonGeometry& geometry = DungeonGeometry::Get();
        // Made after the layers because it takes the monster's layer by reference. It stays empty
        // while the feature is off, hence the check in onUpdate().
        HUDWeapon = std::make_unique<ExplorerDungeonHUDWeapon>(
            *this, *monsterLayer, 3 * geometry.adjusted_scale * geometry.textureScale, 1002,
            Vector3f{0, geometry.pc_center, 0}, Vector3f{0, -0.25 * geometry.screenHeight * geometry.textureScale, 0});
    }
    return true;
}

void DungeonScene::onBeginScene() {
    MonsterScene::onBeginScene();
    // Paired with the unregistering in onEndScene().
    if (const Ref<EmpireExplorerDungeon> record = EmpireExplorerDungeon::current())
        record->registerRequirementsCheck();
    shakeBehavior = std::make_unique<CameraBehavior>(*this);
    _navigation.setCanSwipe(true);

    // Without a current hero the scene still opens, but the rooms then count no moves left.
    if (DungeonHero::current()) {
        hero = CreateExplorerHero();
        hero->updateHero(*DungeonHero::current());
        _rooms.setPosition(PointI(hero->room_x, hero->room_y));
    }
    // The full map goes first, since showPotionIcon() keeps the potions hidden while it is shown.
    hideFullMap();
    showCombatHud(false);
    showMiniMap(true);
    showPotionIcon(true);
    if (!isOpen(top_section)) {
        top_section = loadDocument(kTopDocument);
        refreshBackground();
    }
    if (!isOpen(bottom_ui_doc)) {
        bottom_ui_doc = loadDocument(kBottomDocument, Value{{"scene", Value(this)}});
        updateHeroElementIcon();
    }
    // These flags survive the last scene. A request lock left set would make the loadRoom() below
    // return at once, and isFinishing would keep resetUiZOrder() from ordering the documents, so
    // both are cleared before those calls.
    DungeonRunState& run = Run();
    run.backgroundLayerIndex = 1;
    run.endScreenInfo = {};
    run.request_lock = false;
    run.isFinishing = false;

    initializeHeroDisplay();
    resetUiZOrder();
    // A stop has no slide, so the first room appears as soon as the server answers.
    loadRoom(MOVING_STAT_STOP, false, false);
    refreshFullMap();
    // Later changes of the party's floor redraw the map. The connection is kept in order to be cut
    // in onEndScene().
    _refreshFullMap = DungeonPartyFloorInfo::_addListener(guard([this] { refreshFullMap(); }));
    // Shows what the hero already carries; later changes arrive through modifierChangeCallback.
    if (hero)
        updateHeroModifiers(hero->combatant->modifiers);
    if (isOpen(mini_map_doc))
        callScript(mini_map_doc, "updateHero", false);
    updateHeroElementIcon();
    updateBottomHUDState();
    if (isOpen(mini_map_doc))
        callScript(mini_map_doc, "updateDungeonTimer");
    updateAttackBar();
    is_loaded = true;
    // A lock left by an earlier exit popup would keep showExitFloorPopup() from opening one in
    // this scene.
    run.exit_floor_popup_lock = false;
    // The strips loaded above are the scene itself, no page that the player must see before a lesson covers it: the
    // hold that their loading put on the lessons ends here, so a lesson of the run comes before its first move.
    TutorialManager::getInstance().disableTriggersFor(0);
    TryContextualTutorial();
}

bool DungeonScene::TryContextualTutorial() {
    return LuaSliceHandler::getInstance().tryToTrigger() == true;
}

// Advances what moves by itself. The corridor is driven only during a move between rooms, while
// the spinner, orbs, arrows and boss bar look after their own idle state.
void DungeonScene::onUpdate(double dt) {
    MonsterScene::onUpdate(dt);
    _rooms.updateSpinner(dt);
    if (IsMovingRooms())
        _corridor.updateBackground(dt);
    _rewardOrbs.update(dt);
    // Exists between onBeginScene() and onEndScene() only.
    if (shakeBehavior)
        shakeBehavior->updateCameraBehavior(dt);
    _navigation.updateArrowPulse(dt);
    _bossDisplay.updateAttackBarPulse(dt);
    if (HUDWeapon)
        HUDWeapon->update(dt);
}

// Undoes onBeginScene(): cuts the listener, stops effects, closes the documents and lets the hero
// go. The layers stay until onUnload().
void DungeonScene::onEndScene() {
    MonsterScene::onEndScene();
    if (const Ref<EmpireExplorerDungeon> record = EmpireExplorerDungeon::current())
        record->unregisterRequirementsCheck();
    if (shakeBehavior)
        shakeBehavior->clear();
    shakeBehavior.reset();
    _refreshFullMap.disconnect();

    _monsterView.stopAnimations();
    _bossDisplay.reset();
    if (cxt)
        cxt->killAllEmitters();
    _chest.stopEffect();

    closeDocument(top_section);
    closeDocument(main_ui_doc);
    closeDocument(mini_map_doc);
    closeDocument(potion_store_ui);
    closeDocument(bottom_ui_doc);
    closeDocument(potion_icon_ui);
    closeDocument(floor_intro);
    _stateBars.clear();
    _modifierIcons.clearAll();
    // Noted before cancelCombat() ends the fight; refreshRoom() calls tellFightLeft() when a room
    // is next shown.
    _victory.noteFightLeft();
    cancelCombat();
    if (hero)
        hero->unload();
    hero.reset();
    // Drops the delayed arrows and spinner of DungeonRooms too, so they do not fire for an ended
    // scene.
    oneShotTimerData.cleanupOneShotTimers();
    is_loaded = false;
    changeSceneMusic(Sounds::cityMusic);
}

// Undoes onLoad(). Spinner, monster, chest, exit and arrows are taken off first, while the layers
// that hold them still exist.
void DungeonScene::onUnload() {
    MonsterScene::onUnload();
    hideWaitingSpinner();
    removeMonster();
    closeChest();
    removeExit();
    _navigation.removeArrows();
    hideFullMap();
    // Goes over the addresses of the members, so that reset() empties the members themselves and
    // not copies.
    for (Ref<scenegraph::Layer>* layer : {&monsterLayer, &hudLayer, &bossDisplayLayer}) {
        if (*layer)
            removeLayer(*layer);
        layer->reset();
    }
    _corridor.removeLayers();
    for (const Ref<scenegraph::Layer>& layer : orbLayers)
        removeLayer(layer);
    orbLayers.clear();
    _rewardOrbs.clear();
    monster.reset();
    HUDWeapon.reset();
}

// Leaves at once, unlike onExitScene(), which first closes an open store or map.
bool DungeonScene::onBackPressed() {
    leaveScene();
    return false;
}

SoundEntry DungeonScene::getSceneMusic() const {
    return Sounds::dungeonMusic;
}

// An empty sound or the one already set is ignored, so asking again does not start the fade anew.
void DungeonScene::changeSceneMusic(const SoundEntry& sound) {
    if (!sound || sound == scene_music)
        return;
    scene_music = sound;
    SceneMusicManager::GetInstance().changeSceneMusic(sound, kMusicFade);
}

// Reads a text of shakes parted by "|", each a list of name:value pairs parted by commas, and
// starts them after startMs. "behavior:a, x:2|y:3" gives one shake with x as the text "2"; the
// second part names no behavior and is dropped. Empty text leaves a running shake alone.
void DungeonScene::setShakeBehavior(std::string_view behavior, double startMs) {
    if (behavior.empty() || !shakeBehavior)
        return;
    startMs *= kFrameRateMultiplier;
    shakeBehavior->clear();
    for (const std::string& part : strings::split(behavior, "|", strings::EmptyParts::Skip)) {
        Value record = Value::map();
        for (const std::string& pair : strings::split(part, ",", strings::EmptyParts::Skip)) {
            const std::vector<std::string> nameValue = strings::split(pair, ":");
            // A piece without exactly one colon is skipped, and the rest of its record is kept.
            if (nameValue.size() == 2)
                record.set(Key(std::string(strings::trim(nameValue[0]))), std::string(strings::trim(nameValue[1])));
        }
        if (record["behavior"_k].isPresent())
            shakeBehavior->pushShakeBehavior(record);
    }
    // Milliseconds become seconds: 500 starts the shakes after 0.5.
    shakeBehavior->startShakeBehaviors(startMs / 1000);
}

// ---- Floors ----

void DungeonScene::closeFloorIntro() {
    closeDocument(floor_intro);
}

// Takes over a floor's data, both for a new scene and on a descent, where refreshRoom() calls it.
// Round, sides, difficulty and the two times keep their old values when the data leaves them out;
// a missing floor number becomes 1.
void DungeonScene::loadFloorData(const Value& data) {
    dungeon_id = data["dungeon_id"_k].number();
    // Also kept in the run state, where it can be read after this scene is gone.
    Run().cached_dungeon_id = dungeon_id;
    dungeon_uid = data["dungeon_uid"_k].text();
    floor_id = data["floor_id"_k].number(1);
    floor_uid = data["floor_uid"_k].text();
    if (const std::optional<double> round = data["combat_round_number"_k].optionalNumber())
        resume_round_number = *round;
    // Needs the type and floor set above. While the mini map is not loaded this has no effect, and
    // showMiniMap() fills the label later.
    updateFloorNumber();
    closeDocument(floor_intro);
    floor_intro = loadDocument(kFloorStartDocument, Value{{"dungeon_uid", dungeon_uid}, {"floor_id", floor_id}});
    if (const std::optional<RoomSides> sides = DungeonRooms::OpenSidesOf(data["dir"_k]))
        _rooms.setOpenSides(*sides);
    difficulty = data["floor"_k]["difficulty"_k].number(difficulty);
    refreshBackground();
    if (const std::optional<double> expires = data["expiration_time"_k].optionalNumber())
        expiration_time = *expires;
    if (const std::optional<double> started = data["started_time"_k].optionalNumber())
        started_time = *started;
}

// No value means that the run has no known end. Past the end it stays at 0: an expiry of 1000
// gives 60 at server time 940 and 0 at 1010.
std::optional<double> DungeonScene::getRemainingTime() const {
    if (!expiration_time)
        return std::nullopt;
    return std::max(*expiration_time - serverTime(), 0.0);
}

// ---- Leaving ----

void DungeonScene::onExitScene() {
    // One step at a time: the store closes first, then the full map, and the scene is left only
    // when neither is open.
    if (isOpen(potion_store_ui))
        closeDungeonPotionPopup();
    else if (isFullMapShown())
        hideFullMap();
    else
        leaveScene();
}

// Tries three ways out in turn: the navigation scene if it has pages and was not entered from
// here, the pages saved in onLoad(), and last the city.
void DungeonScene::leaveScene() {
    SceneManager& scenes = SceneManager::GetInstance();
    const Ref<UINavScene> nav = UINavScene::GetInstance();
    // An unset last_scene also counts as different from this one.
    if (nav && nav->getStackSize() > 0 && nav->last_scene != std::optional<std::string>(kName)) {
        scenes.setActiveScene(nav, true);
        return;
    }
    if (nav && nav->replayNavStackState(nav_stack_state)) {
        scenes.setActiveScene(nav, true);
        return;
    }
    scenes.setActiveScene("City", true);
}

void DungeonScene::LeaveDungeonScene() {
    if (const Ref<DungeonScene> scene = GetActiveDungeonScene())
        scene->leaveScene();
}

// ---- Potions ----

void DungeonScene::showDungeonPotionPopup(Value extra, bool fullScreen) {
    Value parameters = potionStoreParameters();
    // Set after the defaults, so the caller's value wins where both give the same name.
    for (const auto& [name, value] : extra.fields())
        parameters.set(Key(name), value);
    // The full-screen store goes on the document stack and is not held in potion_store_ui, so
    // closeDungeonPotionPopup() does not reach it. The one inside the scene is closed first, so
    // that the two do not stand together.
    if (fullScreen) {
        closeDungeonPotionPopup();
        pushDocument(kPotionStoreDocument, parameters);
        return;
    }
    // A store already open stays as it is, and the new parameters are not used.
    if (isOpen(potion_store_ui))
        return;
    potion_store_ui = loadDocument(kPotionStoreDocument, parameters);
    // On the level of the strips and the buff icons, so that the order of the scene's documents puts the store over
    // the maps, the potions and the icons, and under the top and bottom strips, whose exit closes it.
    if (potion_store_ui)
        potion_store_ui->SetProperty("z-index", 2);
    resetUiZOrder();
}

void DungeonScene::closeDungeonPotionPopup() {
    closeDocument(potion_store_ui);
}

// ---- Documents ----

std::vector<Ref<rml::Document>> DungeonScene::getDocs() const {
    // Entries may be empty or unloaded, as a document is created when first needed.
    return {top_section, main_ui_doc, mini_map_doc, bottom_ui_doc, getConsumableBoostIcon()};
}

// Shows or hides the fight's document. Showing it puts away the mini map and potions; hiding it
// does not bring them back, which is left to showMoveUi().
void DungeonScene::showCombatHud(bool show) {
    if (!show) {
        if (isOpen(main_ui_doc))
            main_ui_doc->Hide();
        return;
    }
    setShowMonsterInfo(false);
    if (!isOpen(main_ui_doc)) {
        main_ui_doc = loadDocument(kCombatDocument, Value{{"scene", Value(this)}});
        // A freshly loaded document is blank, so the monster's data is written into it and it is
        // put in its place among the others.
        updateMonsterUi();
        resetUiZOrder();
    }
    if (!main_ui_doc)
        return;
    main_ui_doc->Show(rml::FocusStyle::None);
    if (const Ref<rml::Element> display = mainElement("monster_display"))
        display->RemoveClass(rml::Element::kHideClass);
    showMiniMap(false);
    showPotionIcon(false);
    // The count has its own label in this document, which may have been loaded just now.
    updateRemainingMoves();
}

// Hiding touches the container only. The document stays loaded, so its scripts can still be told
// of the hero's moves.
void DungeonScene::showMiniMap(bool show) {
    if (!show) {
        if (const Ref<rml::Element> container = getMinimapContainer())
            container->AddClass(rml::Element::kHideClass);
        return;
    }
    if (!isOpen(mini_map_doc)) {
        mini_map_doc = loadDocument(kMiniMapDocument, Value{{"scene", Value(this)}});
        // The labels do not exist before the load, so counts and floor number set earlier are
        // written now.
        updateRemainingMoves();
        updateFloorNumber();
        resetUiZOrder();
    }
    if (!mini_map_doc)
        return;
    mini_map_doc->Show(rml::FocusStyle::None);
    if (const Ref<rml::Element> container = getMinimapContainer())
        container->RemoveClass(rml::Element::kHideClass);
}

void DungeonScene::showPotionIcon(bool show) {
    if (!DungeonSceneVariant::ShowPotionIconInScene)
        return;
    // Loaded even for a call that hides it, and then hidden below.
    if (!isOpen(potion_icon_ui))
        potion_icon_ui = loadDocument(kPotionIconDocument, Value{{"scene", Value(this)}});
    if (!potion_icon_ui)
        return;
    // The full map covers the play area, where the potions stand; they come back with the room.
    if (show && !isFullMapShown())
        potion_icon_ui->Show(rml::FocusStyle::None);
    else
        potion_icon_ui->Hide();
}

// Builds the stacking from back to front, each pull landing over the one before: maps and fight,
// buff icons, store, top and bottom strips, bottom bar, combat texts. Call it after loading a
// document, which would otherwise keep the place it opened in.
void DungeonScene::resetUiZOrder() {
    // While the run finishes nothing is pulled, so these strips do not rise over a document opened
    // then.
    if (Run().isFinishing)
        return;
    for (const Ref<rml::Document>& document : {mini_map_doc, main_ui_doc})
        if (isOpen(document))
            document->PullToFront();
    _modifierIcons.pullToFront();
    for (const Ref<rml::Document>& document : {potion_store_ui, top_section, bottom_ui_doc})
        if (isOpen(document))
            document->PullToFront();
    if (isOpen(bottom_ui_doc))
        UIBottomBar::GetInstance().pullToFront();
    _combatTexts.pullToFront();
}

// Sets the bottom buttons from the scene's state. It only reads flags, so whoever changes one must
// call it again, as setMovingStat() does.
void DungeonScene::updateBottomHUDState() {
    if (!isOpen(bottom_ui_doc))
        return;
    const DungeonRunState& run = Run();
    const bool inCombat = isInCombat();
    // Any one of these stops the buttons from taking clicks. The dark overlays below follow combat
    // alone, so during a move the buttons are dead without being covered.
    const bool blocked = !opened || IsMovingRooms() || inCombat || run.is_updating_room || run.isFinishing;
    for (std::string_view id : {"dungeon_cage_fg", "dungeon_store_fg", "inventory_fg"})
        if (const Ref<rml::Element> overlay = bottomElement(id))
            overlay->SetClass(rml::Element::kHideClass, !inCombat);
    for (std::string_view id : {"dungeon_cage_button", "dungeon_store_button", "inventory_button", "equipment_button"})
        if (const Ref<rml::Element> button = bottomElement(id))
            button->SetClass(rml::Element::kIgnoreClicksClass, blocked);
    for (std::string_view id : {"dungeon_cage_button_press", "dungeon_store_button_press", "inventory_button_press",
                                "equipment_button_press"})
        if (const Ref<rml::Element> press = bottomElement(id))
            press->SetClass(rml::Element::kHideClass, blocked);
    // Must follow the loop above, which hides this overlay outside combat; a finishing run shows
    // it all the same.
    if (run.isFinishing)
        if (const Ref<rml::Element> overlay = bottomElement("inventory_fg"))
            overlay->RemoveClass(rml::Element::kHideClass);
    showPotionIcon(!blocked && !isBossDisplayWanted());
    showStatsBarEffect();
}

// Like the two lookups below, gives null when the document is closed, so callers test the element
// alone.
Ref<rml::Element> DungeonScene::mainElement(std::string_view id) const {
    return isOpen(main_ui_doc) ? main_ui_doc->GetElementById(id) : nullptr;
}

Ref<rml::Element> DungeonScene::bottomElement(std::string_view id) const {
    return isOpen(bottom_ui_doc) ? bottom_ui_doc->GetElementById(id) : nullptr;
}

Ref<rml::Element> DungeonScene::miniMapElement(std::string_view id) const {
    return isOpen(mini_map_doc) ? mini_map_doc->GetElementById(id) : nullptr;
}

Ref<rml::Element> DungeonScene::getMinimapContainer() const {
    return miniMapElement("minimap_container");
}

// The mini map's label; the combat HUD has one with the same id, reached through mainElement().
Ref<rml::Element> DungeonScene::getMovesRemainingLabel() const {
    return miniMapElement("moves_remaining_label");
}

Ref<rml::Element> DungeonScene::getMovesRemainingLabelText() const {
    return miniMapElement("moves_remaining_label_text");
}

Ref<rml::Element> DungeonScene::getFloorNumberLabel() const {
    return miniMapElement("floor_number");
}

} // namespace veldrane
