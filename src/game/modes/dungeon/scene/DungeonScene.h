/*
 * Ties one dungeon run's display together: the HUD documents and the fight call one scene object,
 * and many of its methods are one-line hand-ons to the collaborator that does the work. The
 * collaborators are members held by value, built with a reference to the scene, and can reach one
 * another, the documents and the layers through its accessors. State has two homes: what must be
 * reachable with no scene sits behind the static Run(), and the floor, its documents and its
 * layers are fields of the instance. Control enters through the life-cycle overrides, the cursor
 * events, the fight's override calls and the static requests, while server data enters as Value
 * arguments such as those of loadFloorData, updateRoom and revealChest.
 */
#pragma once

#include "framework/scene/navigation/UINavStackScene.h"
#include "game/app/utils/OneShotTimers.h"
#include "game/modes/dungeon/DungeonAbility.h"
#include "game/modes/dungeon/combat/ExplorerCombat.h"
#include "game/modes/dungeon/scene/DungeonCorridor.h"
#include "game/modes/dungeon/scene/DungeonFullMap.h"
#include "game/modes/dungeon/scene/DungeonNavigation.h"
#include "game/modes/dungeon/scene/DungeonRequests.h"
#include "game/modes/dungeon/scene/DungeonRoomInfo.h"
#include "game/modes/dungeon/scene/DungeonRooms.h"
#include "game/modes/dungeon/scene/DungeonRunState.h"
#include "game/modes/dungeon/scene/fight/DungeonAbilityBar.h"
#include "game/modes/dungeon/scene/fight/DungeonBossDisplay.h"
#include "game/modes/dungeon/scene/fight/DungeonChest.h"
#include "game/modes/dungeon/scene/fight/DungeonCombatFlow.h"
#include "game/modes/dungeon/scene/fight/DungeonCombatTexts.h"
#include "game/modes/dungeon/scene/fight/DungeonModifierIcons.h"
#include "game/modes/dungeon/scene/fight/DungeonMonsterView.h"
#include "game/modes/dungeon/scene/fight/DungeonRewardOrbs.h"
#include "game/modes/dungeon/scene/fight/DungeonStateBars.h"
#include "game/modes/dungeon/scene/fight/DungeonVictory.h"
#include "game/scene/MonsterScene.h"

#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace veldrane {

// Forward declarations are enough where this header names a type just as a reference, a pointer or
// the argument of Ref or unique_ptr. A source file that calls into CameraBehavior or
// ExplorerDungeonHUDWeapon has to include their own headers.
class CameraBehavior;
class DungeonPartyFloorInfo;
class ExplorerCombat;
class ExplorerCombatant;
class ExplorerDungeonHUDWeapon;
class ExplorerHero;
class LayeredProgressBarView;
class FullMapRooms;

namespace rml {
class Document;
class Element;
} // namespace rml

namespace scenegraph {
class AnimatedSprite;
class Layer;
class Node;
} // namespace scenegraph

/// The full-screen scene of one explorer-dungeon run: the corridor of the hero's room, the arrows, the maps, the HUD
/// documents and, in a monster's room, the fight. It is made afresh for each entry and dropped when the player
/// leaves; the run itself lives on the server.
///
/// The scene keeps the life cycle, the floor's data and its documents; each part of what it shows is a collaborator
/// with its own state (the rooms, the arrows and touches, the corridor, the full map, the chest, the monster, the boss
/// display, the fight, the ability bar, the state bars, the combat texts, the modifier icons, the fight's end and the
/// reward orbs). The documents and the fight call the scene by the names below, which hand each call on.
class DungeonScene final : public MonsterScene, public ExplorerCombatScene, public DungeonAbilityDisplay {
public:
    static constexpr std::string_view kName = "Dungeon";

    /// Names the scene's documents and makes the scene the one that a run starts.
    static void Register();

    // The constructor has to be defined where CameraBehavior and ExplorerDungeonHUDWeapon are
    // complete, because it may have to destroy the unique_ptr members if construction throws. An
    // inline or defaulted body here would fail to compile in files that see just the forward
    // declarations.
    DungeonScene();
    // Defined out of line for the two unique_ptr members of forward-declared types, whose deletion
    // needs the complete type. Declaring it also suppresses the implicit move operations, and the
    // unique_ptr members rule out copying, so a scene keeps its address for life; the
    // collaborators are bound to that address.
    ~DungeonScene() override;

    // ---- The run's requests and end, callable without a scene ----

    static DungeonRunState& Run();
    static Ref<DungeonScene> GetActiveDungeonScene();
    // This and the other static requests hand on to static functions of DungeonRequests, so a
    // document can send one without first looking up the active scene.
    static void requestRoomInfo(int direction) { DungeonRequests::requestRoomInfo(direction); }
    static void requestGoNextFloor() { DungeonRequests::requestGoNextFloor(); }
    // The flag has three states: true, false and not given. Leaving the argument out passes
    // nullopt on, which the receiver can tell apart from an explicit false.
    static void requestFinishDungeon(std::optional<bool> eventExpired = std::nullopt) {
        DungeonRequests::requestFinishDungeon(eventExpired);
    }
    static void RequestOnDungeonExpiry() { DungeonRequests::RequestOnDungeonExpiry(); }
    // Both callbacks default to an empty std::function, and calling an empty one throws
    // std::bad_function_call, so the code that runs them has to test them first. They are moved
    // on, so the caller's captures end up with the request and not with the scene.
    static void requestDiscardItem(const Ref<rml::Element>& element, int slot, std::function<void()> callback = {},
                                   std::function<void()> errCallback = {}) {
        DungeonRequests::requestDiscardItem(element, slot, std::move(callback), std::move(errCallback));
    }
    /// Always `dungeon`/`use_potion`, whoever asks: a caller gives only the parameters.
    static void RequestUsePotion(const Value& params) { DungeonRequests::RequestUsePotion(params); }
    static void requestOpenChest() { DungeonRequests::requestOpenChest(); }
    static void requestUseBoost() { DungeonRequests::requestUseBoost(); }
    // The lock is a field of the run state and not of the scene, so it can be set while no scene
    // exists, and making a new scene object does not by itself reset it.
    static void SetRequestLock(bool locked) { Run().request_lock = locked; }
    // Just the release is offered here; the lock is taken by writing to the run state directly.
    static void UnlockExitFloorPopup() { Run().exit_floor_popup_lock = false; }
    static void ShowDungeonEndScreen(Value sumData) { DungeonRequests::ShowDungeonEndScreen(std::move(sumData)); }
    // The static way out, for callers that hold no scene; leaveScene below is the instance method
    // and needs one.
    static void LeaveDungeonScene();
    /// Opens the popup that leaves the run or enters it again.
    static void ShowForceLeavePopup(const Value& forceLeave) { DungeonRequests::ShowForceLeavePopup(forceLeave); }
    static Ref<ExplorerHero> CreateExplorerHero();
    static void ShowMonsterCagePopup() { DungeonVictory::ShowMonsterCagePopup(); }
    static void ShowPetManagement() { DungeonVictory::ShowPetManagement(); }

    // The static helpers from here to ClearModifierIcons touch no scene state of their own. They
    // give the collaborators' functions a name on the scene, so a caller needs to know just this
    // class.
    static int GetOppositeDirection(int direction) { return DungeonRooms::GetOppositeDirection(direction); }
    static RoomSides SetRoomDirectionByString(std::string_view digit) {
        return DungeonRooms::SetRoomDirectionByString(digit);
    }
    static std::string GetNavigationImageName(int direction) {
        return DungeonNavigation::GetNavigationImageName(direction);
    }
    // Everything other than MOVING_STAT_STOP counts as moving. A new value added to the moving
    // state is therefore treated as a move here unless this test is changed too.
    static bool IsMovingRooms() { return Run().g_moving_stat != MOVING_STAT_STOP; }
    static bool PositionInRect(PointF point, const DungeonRunState::Rect& rect) {
        return DungeonRooms::PositionInRect(point, rect);
    }
    /// Scales a background layer about the corridor; its pieces keep their places across in proportion.
    static void ResizeBackgroundNodes(const Ref<scenegraph::Layer>& layer, const std::vector<double>& pieceX,
                                      double pieceScale, double scale, double alpha,
                                      std::optional<ColorB> tint = std::nullopt) {
        // The argument order matters: pieceScale, scale and alpha are three doubles in a row, so
        // swapping two of them still compiles. A tint left out reaches the corridor as nullopt,
        // not as white or black.
        DungeonCorridor::ResizeBackgroundNodes(layer, pieceX, pieceScale, scale, alpha, tint);
    }
    static std::string GetAbilityAnimationName(const DungeonAbilityLevel& ability, std::string_view combatantKind) {
        return DungeonMonsterView::GetAbilityAnimationName(ability, combatantKind);
    }
    static std::string GetElementIconName(std::string_view element) {
        return DungeonCombatFlow::GetElementIconName(element);
    }
    static void SetElementalIcon(const Ref<rml::Element>& image, std::string_view element) {
        DungeonCombatFlow::SetElementalIcon(image, element);
    }
    static bool PlayPingAnimation(const Ref<rml::Element>& container) {
        return DungeonAbilityBar::PlayPingAnimation(container);
    }
    static bool CheckAbilityConsumableRequirement(std::string_view itemUid, double amount) {
        return DungeonAbilityBar::CheckAbilityConsumableRequirement(itemUid, amount);
    }
    static Ref<rml::Element> GetStateBar(const Ref<rml::Document>& document, std::string_view barId) {
        return DungeonStateBars::GetStateBar(document, barId);
    }
    static void UpdateHPBarColor(const Ref<rml::Element>& bar, double fraction) {
        DungeonStateBars::UpdateHPBarColor(bar, fraction);
    }
    // Takes the caller's own vector by non-const reference, so the function can empty the list as
    // well as deal with the documents in it. Pass the live list, not a copy.
    static void ClearModifierIcons(std::vector<Ref<rml::Document>>& icons) {
        DungeonModifierIcons::ClearModifierIcons(icons);
    }

    // ---- Life cycle ----

    bool onLoad() override;
    void onUnload() override;
    // Reads the flag inherited from the base classes, which is separate from is_loaded below;
    // isLoadedFully answers the other question, and the two need not change together.
    bool isOpened() const override { return opened; }
    // Differs from the static RequestOnDungeonExpiry just in the case of its first letter. This
    // one is the virtual entry for code that knows the scene through a base class, and it ends in
    // the same request.
    void requestOnDungeonExpiry() override { RequestOnDungeonExpiry(); }
    void onBeginScene() override;
    void onEndScene() override;
    void onUpdate(double dt) override;
    bool onBackPressed() override;
    SoundEntry getSceneMusic() const override;
    // The five cursor events go to the navigation unchanged, and the claim's answer comes back
    // from it. The scene keeps no touch state, so a new touchable thing in the corridor has to be
    // handled there.
    bool onClaimCursor(const input::Cursor& cursor) override { return _navigation.onClaimCursor(cursor); }
    void onCursorDown(const input::Cursor& cursor) override { _navigation.onCursorDown(cursor); }
    void onCursorMove(const input::Cursor& cursor) override { _navigation.onCursorMove(cursor); }
    void onCursorUp(const input::Cursor& cursor) override { _navigation.onCursorUp(cursor); }
    void onCursorPress(const input::Cursor& cursor) override { _navigation.onCursorPress(cursor); }

    /// Takes a floor's data: on entry, before the scene is shown, and at each descent.
    void loadFloorData(const Value& data);
    void onExitScene();
    void leaveScene();
    // Both arguments may be left out: extra is then a default-made Value and the popup is not full
    // screen. Since extra comes first, a caller that wants just the full-screen form still has to
    // pass one.
    void showDungeonPotionPopup(Value extra = {}, bool fullScreen = false);
    void closeDungeonPotionPopup();
    /// Seconds left of the run, if it expires.
    std::optional<double> getRemainingTime() const;
    // Returns a vector of its own, so adding or removing entries changes the caller's list and not
    // the scene's set of documents.
    std::vector<Ref<rml::Document>> getDocs() const;
    void changeSceneMusic(const SoundEntry& sound);
    void updateBottomHUDState();
    void resetUiZOrder();
    void showCombatHud(bool show);
    void showMiniMap(bool show);
    void showPotionIcon(bool show);
    /// Takes down the floor's title banner before it has gone by itself, for a page that the player opens over it.
    void closeFloorIntro();

    // ---- Rooms, moves and maps ----

    void onNavigationSelected(int direction) { _navigation.onNavigationSelected(direction); }
    void moveToRoom(int direction, bool alreadyMoved = false) { _rooms.moveToRoom(direction, alreadyMoved); }
    // Has no defaults, unlike moveToRoom, so a caller has to decide both flags. They are
    // neighbouring bools, and swapping them compiles: alreadyMoved comes first, alreadyRequested
    // second.
    void loadRoom(int direction, bool alreadyMoved, bool alreadyRequested) {
        _rooms.loadRoom(direction, alreadyMoved, alreadyRequested);
    }
    // The result is the rooms' own answer, passed back unchanged; the scene does nothing further
    // with the reply.
    bool updateRoom(const Value& reply) { return _rooms.updateRoom(reply); }
    void refreshRoom() { _rooms.refreshRoom(); }
    /// A new move count came: the room may be ready now.
    void updateHero() { _rooms.updateHero(); }
    bool hasRemainingMoves() const { return _rooms.hasRemainingMoves(); }
    bool hasNavigationArrow(int direction) const { return _rooms.hasNavigationArrow(direction); }
    void setMovingStat(int direction) { _rooms.setMovingStat(direction); }
    void transitionFinished() { _rooms.transitionFinished(); }
    void leaveRoom() { _rooms.leaveRoom(); }
    void showMoveUi() { _rooms.showMoveUi(); }
    // Goes to the navigation although its neighbours go to the rooms: the arrows' visibility is
    // state of the navigation, the same object that areArrowsVisible and isArrowShown ask.
    void updateNavigationUI(bool show) { _navigation.updateNavigationUI(show); }
    void goNextFloor() { _rooms.goNextFloor(); }
    void prepareToGoNextFloor() { _rooms.prepareToGoNextFloor(); }
    void showExit() { _rooms.showExit(); }
    void removeExit() { _rooms.removeExit(); }
    void showExitFloorPopup() { _rooms.showExitFloorPopup(); }
    void showSpinnerForWaiting(bool show) { _rooms.showSpinnerForWaiting(show); }
    void showWaitingSpinner() { _rooms.showWaitingSpinner(); }
    void hideWaitingSpinner() { _rooms.hideWaitingSpinner(); }
    void updateRemainingMoves() { _rooms.updateRemainingMoves(); }
    // The class name is a view and owns no text, so the caller's string has to last through the
    // call. With no argument an empty view is passed on.
    void startMoveLableUpAnimation(std::string_view colorClass = {}) { _rooms.startMoveLableUpAnimation(colorClass); }
    void updateFloorNumber() { _rooms.updateFloorNumber(); }
    void refreshBackground() { _corridor.refreshBackground(); }
    void createBackground(const RoomSides& sides, const Ref<scenegraph::Layer>& layer) {
        _corridor.createBackground(sides, layer);
    }
    void updateBackground(double dt) { _corridor.updateBackground(dt); }
    void repositionBackgroundNodes(double progress) { _corridor.repositionBackgroundNodes(progress); }
    void showFullMap() { _fullMap.showFullMap(); }
    void hideFullMap() { _fullMap.hideFullMap(); }
    // Asks the full map itself instead of a flag kept here, so there is no second copy that could
    // fall out of step with showFullMap and hideFullMap.
    bool isFullMapShown() const { return _fullMap.isFullMapShown(); }
    void showMapLayer(bool show) { _fullMap.showMapLayer(show); }
    void initializeFullMap() { _fullMap.initializeFullMap(); }
    void refreshFullMap() { _fullMap.refreshFullMap(); }
    /// Draws the room of that code anew where what it shows has changed.
    void showRoom(FullMapRooms& drawn, const DungeonPartyFloorInfo& floor, int x, int y, std::string_view code) {
        _fullMap.showRoom(drawn, floor, x, y, code);
    }
    bool touchedInRect(const Ref<scenegraph::Node>& node, PointF location, double width, double height) const {
        return _navigation.touchedInRect(node, location, width, height);
    }
    bool touchedInRadius(const Ref<scenegraph::Node>& node, PointF location, double radius) const {
        return _navigation.touchedInRadius(node, location, radius);
    }
    Ref<rml::Element> getMinimapContainer() const;
    Ref<rml::Element> getMovesRemainingLabel() const;
    Ref<rml::Element> getMovesRemainingLabelText() const;
    Ref<rml::Element> getFloorNumberLabel() const;

    // ---- Chests and the fight ----

    void showChest(bool show) { _chest.showChest(show); }
    void closeChest() { _chest.closeChest(); }
    void revealChest(const Value& reply) { _chest.revealChest(reply); }
    void showChestAnimation() { _chest.showChestAnimation(); }
    Ref<scenegraph::AnimatedSprite> getChestSprite() const { return _chest.getChestSprite(); }
    void setMonster(const Value& monster) { _combatFlow.setMonster(monster); }
    void showMonster() { _monsterView.showMonster(); }
    void setMonsterAnimations() { _monsterView.setMonsterAnimations(); }
    void removeMonster() { _monsterView.removeMonster(); }
    void initializeHitSprite() { _monsterView.initializeHitSprite(); }
    // The optional action is handed on as it came. An empty one is not the same as action 0:
    // optional 0 has a value, so test has_value() and not the number. endAbilityAnimation takes
    // the same type, which lets the monster view compare the two.
    void startAbilityAnimation(const DungeonAbility& ability, const ExplorerCombatant& source,
                               std::optional<std::uint64_t> action) override {
        _monsterView.startAbilityAnimation(ability, source, action);
    }
    void endAbilityAnimation(std::optional<std::uint64_t> action) { _monsterView.endAbilityAnimation(action); }
    void startMonsterAnimation(const std::string& name, bool returnToIdle) {
        _monsterView.startMonsterAnimation(name, returnToIdle);
    }
    void endMonsterAnimation(bool returnToIdle, bool attack) { _monsterView.endMonsterAnimation(returnToIdle, attack); }
    // The impact callback is moved into the monster view, so after this call the scene holds
    // nothing of it. The bool is the view's answer to the fight and must be passed back, as the
    // fight sees the view through this override.
    bool onMonsterAttack(std::function<void()> impact, std::optional<std::uint64_t> action) override {
        return _monsterView.onMonsterAttack(std::move(impact), action);
    }
    // Has no action argument, unlike onMonsterAttack, so the view cannot tie this impact to an
    // action number.
    bool onHeroAttack(std::function<void()> impact) override { return _monsterView.onHeroAttack(std::move(impact)); }
    void onMonsterHealthChange(double delta, const Value& data) override {
        _monsterView.onMonsterHealthChange(delta, data);
    }
    // Not a hand-on: the scene owns the shake itself in shakeBehavior, one at a time, since a
    // unique_ptr destroys what it held when another is put in. The start is given in milliseconds.
    void setShakeBehavior(std::string_view behavior, double startMs);
    // is_boss is a loosely typed value and not a bool, hence truthy(). It is read from the current
    // room info at each call, so the answer changes as soon as that info does and must not be
    // cached across a move.
    bool isInBossRoom() const { return _rooms.roomInfo().is_boss.truthy(); }
    void updateAttackBar() { _bossDisplay.updateAttackBar(); }
    void hideBossDisplay() { _bossDisplay.hideBossDisplay(); }
    void showBossDisplayText() { _bossDisplay.showBossDisplayText(); }
    void updateAttackBarPulse(double dt) { _bossDisplay.updateAttackBarPulse(dt); }
    void startAttackBarPulse() { _bossDisplay.startAttackBarPulse(); }
    void startCombat() { _combatFlow.startCombat(); }
    void cancelCombat() { _combatFlow.cancelCombat(); }
    /// Plays the monster's own music, when its type has one, with the scene music paused under it.
    void playMonsterMusic() { _monsterView.playMonsterMusic(); }
    /// Stops the monster's music, if it plays, and lets the scene music go on.
    void stopMonsterMusic() { _monsterView.stopMonsterMusic(); }
    bool isMonsterMusicPlaying() const { return _monsterView.isMonsterMusicPlaying(); }
    void retreatCombat() { _combatFlow.retreatCombat(); }
    // Hands the fight back to the caller as a Ref; getCombat is the way to ask for the one that
    // the combat flow holds.
    Ref<ExplorerCombat> CreateExplorerCombat() { return _combatFlow.CreateExplorerCombat(); }
    bool isInCombat() const { return _combatFlow.isInCombat(); }
    void switchCombatMode() { _combatFlow.switchCombatMode(); }
    void showAttackUi() { _combatFlow.showAttackUi(); }
    void updateMonsterUi() { _combatFlow.updateMonsterUi(); }
    void updateMonsterLabel() { _combatFlow.updateMonsterLabel(); }
    void updateMonsterIcon() { _combatFlow.updateMonsterIcon(); }
    void updateMonsterElementIcon() { _combatFlow.updateMonsterElementIcon(); }
    void updateHeroElementIcon() { _combatFlow.updateHeroElementIcon(); }
    void setShowMonsterInfo(bool show) { _combatFlow.setShowMonsterInfo(show); }
    void onToggleMonsterInfo() { _combatFlow.onToggleMonsterInfo(); }

    // The five combat-bar getters are overrides, so the fight can fill the bar through its scene
    // interface without including this class. A change of signature has to be made in the base as
    // well, or override stops the build.
    Ref<rml::Element> getCombatBar() const override { return _combatFlow.getCombatBar(); }
    Ref<rml::Element> getCombatBarAbilityIcon() const override { return _combatFlow.getCombatBarAbilityIcon(); }
    Ref<rml::Element> getCombatBarAbilityName() const override { return _combatFlow.getCombatBarAbilityName(); }
    Ref<rml::Element> getCombatBarCombatantIcon() const override { return _combatFlow.getCombatBarCombatantIcon(); }
    Ref<rml::Element> getCombatBarAbilityIconContainer() const override {
        return _combatFlow.getCombatBarAbilityIconContainer();
    }
    Ref<rml::Element> getMonsterNameElement() const { return _combatFlow.getMonsterNameElement(); }
    Ref<rml::Element> getMonsterElementIcon() const { return _combatFlow.getMonsterElementIcon(); }
    Ref<rml::Element> getMonsterIcon() const { return _combatFlow.getMonsterIcon(); }
    Ref<rml::Element> getHeroElementIcon() const { return _combatFlow.getHeroElementIcon(); }
    Ref<scenegraph::Node> getMonsterSceneNode() const { return _monsterView.getMonsterSceneNode(); }
    Ref<scenegraph::AnimatedSprite> getMonsterSprite() const { return _monsterView.getMonsterSprite(); }
    Ref<scenegraph::Node> getHitSpriteNode() const { return _monsterView.getHitSpriteNode(); }
    Ref<scenegraph::AnimatedSprite> getHitSprite() const { return _monsterView.getHitSprite(); }

    // What the fight asks of the scene.
    void showTurnUi() override { showAbilityButtons(); }
    // The counterpart of showTurnUi, but not marked as an override: it is meant to be called on
    // the scene itself. Both act on the ability bar's buttons, so a change to one usually needs
    // the same change to the other.
    void hideTurnUi() { hideAbilityButtons(); }
    void clearCombatText() override { _combatTexts.clearCombatText(); }
    void onMonsterCaptured() override { _victory.onMonsterCaptured(); }
    void doCombatDefeat(bool runLost) override { _victory.doCombatDefeat(runLost); }

    // ---- The ability bar, cooldowns and state bars ----

    /// Offers the contextual tutorial a slice whose condition passes now; true when one started.
    static bool TryContextualTutorial();

    // The ability bar is addressed by slot number throughout. The scene passes a slot on as it
    // stands, with no range check, so the valid range is a rule of DungeonAbilityBar.
    void updateAbilityBar() { _abilityBar.updateAbilityBar(); }
    void setAbility(int slot, const Ref<DungeonAbility>& ability) { _abilityBar.setAbility(slot, ability); }
    void onAbilityClicked(int slot) { _abilityBar.onAbilityClicked(slot); }
    // This and the following slot questions are const and change nothing in the scene, so they can
    // be asked before an action. Each is a separate condition of the bar; a yes from one says
    // nothing here about the others.
    bool canShowAbility(int slot) const { return _abilityBar.canShowAbility(slot); }
    bool canUseAbility(int slot) const { return _abilityBar.canUseAbility(slot); }
    bool isAbilityLocked(int slot) const { return _abilityBar.isAbilityLocked(slot); }
    bool hasAbilityMana(int slot) const { return _abilityBar.hasAbilityMana(slot); }
    bool hasAbilityCooldown(int slot) const { return _abilityBar.hasAbilityCooldown(slot); }
    bool isHeroCaptureAbility(int slot) const { return _abilityBar.isHeroCaptureAbility(slot); }
    bool isAbilityOn(int slot) const { return _abilityBar.isAbilityOn(slot); }
    bool isAbilityEnabled(int slot) const { return _abilityBar.isAbilityEnabled(slot); }
    void queueAbility(int slot) { _abilityBar.queueAbility(slot); }
    void toggleAbility(int slot) { _abilityBar.toggleAbility(slot); }
    void useTurnAbility(int slot) { _abilityBar.useTurnAbility(slot); }
    void showAbilityButtons() { _abilityBar.showAbilityButtons(); }
    void hideAbilityButtons() { _abilityBar.hideAbilityButtons(); }
    void updateAbilityStates() { _abilityBar.updateAbilityStates(); }
    void updateAbilityState(int slot) { _abilityBar.updateAbilityState(slot); }
    // The three cooldown refreshes marked override can be called through a base interface;
    // resetAbilityCooldown between them is not marked so and belongs to callers that hold the
    // scene.
    void refreshAbilityCooldowns() override { _abilityBar.refreshAbilityCooldowns(); }
    void refreshAbilityCooldown(int slot) override { _abilityBar.refreshAbilityCooldown(slot); }
    void resetAbilityCooldown(int slot) { _abilityBar.resetAbilityCooldown(slot); }
    void refreshAbilityCooldownDisplay() override { _abilityBar.refreshAbilityCooldownDisplay(); }
    bool hasEnabledAbilityIcon(int slot) const { return _abilityBar.hasEnabledAbilityIcon(slot); }
    Ref<rml::Element> getAbilityButtonElement(int slot) const { return _abilityBar.getAbilityButtonElement(slot); }
    Ref<rml::Element> getAbilityIconElement(int slot) const { return _abilityBar.getAbilityIconElement(slot); }
    Ref<rml::Element> getAbilityGlowElement(int slot) const { return _abilityBar.getAbilityGlowElement(slot); }
    Ref<rml::Element> getAbilityOverlayElement(int slot) const { return _abilityBar.getAbilityOverlayElement(slot); }
    Ref<rml::Element> getAbilityManaElement(int slot) const { return _abilityBar.getAbilityManaElement(slot); }
    Ref<rml::Element> getAbilityManaIcon(int slot) const { return _abilityBar.getAbilityManaIcon(slot); }
    Ref<rml::Element> getAbilityPulseContainer(int slot) const { return _abilityBar.getAbilityPulseContainer(slot); }
    Ref<rml::Element> getAbilityLockElement(int slot) const { return _abilityBar.getAbilityLockElement(slot); }
    Ref<rml::Element> getCooldownTextElement(int slot) const { return _abilityBar.getCooldownTextElement(slot); }
    Ref<rml::Element> getCombatModeLabel() const { return _abilityBar.getCombatModeLabel(); }
    void initializeHeroDisplay() { _stateBars.initializeHeroDisplay(); }
    // The bar animates unless told otherwise, since skipAnimation defaults to false. Pass true
    // where the bar has to stand at its value at once, as on a first display.
    void updateHeroHealthBar(bool skipAnimation = false) { _stateBars.updateHeroHealthBar(skipAnimation); }
    void updateHeroManaBar(bool skipAnimation = false) { _stateBars.updateHeroManaBar(skipAnimation); }
    void updateMonsterHealthBar(bool skipAnimation = false) { _stateBars.updateMonsterHealthBar(skipAnimation); }
    void showStatsBarEffect() { _stateBars.showStatsBarEffect(); }
    // Calls updateHeroHealthBar without an argument, so skipAnimation is false and the loss is
    // shown as a moving bar.
    void onHeroDamaged() { updateHeroHealthBar(); }
    // The texts come by reference and both types as views, so none of them is owned by the call.
    // Whatever is shown after it returns needs its own copy.
    void showCombatText(const DungeonCombatText& texts, std::string_view targetType,
                        std::string_view textType) override {
        _combatTexts.showCombatText(texts, targetType, textType);
    }
    void updateHeroModifiers(const ExplorerCombatant::Modifiers& modifiers) {
        _modifierIcons.updateHeroModifiers(modifiers);
    }
    // An override, while updateHeroModifiers is not marked as one: the fight can report the
    // monster's modifiers through the interface, and the hero's are reported by code that holds
    // the scene.
    void updateMonsterModifiers(const ExplorerCombatant::Modifiers& modifiers) override {
        _modifierIcons.updateMonsterModifiers(modifiers);
    }
    void updateConsumableBoostIcons() { _modifierIcons.updateConsumableBoostIcons(); }
    Ref<rml::Document> getConsumableBoostIcon() const { return _modifierIcons.getConsumableBoostIcon(); }
    void openBoostsPopup() { _modifierIcons.openBoostsPopup(); }
    /// Documents register the layered bars that they hold.
    void registerStateBar(std::string_view barId, std::shared_ptr<LayeredProgressBarView> bar) {
        // The pointer is shared, so the bar stays alive while either the registering document or
        // the state bars hold it. Moving it passes on the caller's share without touching the
        // count again.
        _stateBars.registerStateBar(barId, std::move(bar));
    }

    // ---- Victory, defeat and capture ----

    bool doCombatVictory() { return _victory.doCombatVictory(); }
    void applyVictory() { _victory.applyVictory(); }
    void endCombat() { _victory.endCombat(); }
    void showMoveUiPostCombat() { _victory.showMoveUiPostCombat(); }
    void showCombatResultPopup(bool victory) { _victory.showCombatResultPopup(victory); }
    void completePendingDefeat() { _victory.completePendingDefeat(); }
    void checkPendingPetMonsters() { _victory.checkPendingPetMonsters(); }
    void loadMonsterCapturedDocument(int petTypeId) { _victory.loadMonsterCapturedDocument(petTypeId); }

    // ---- State the documents and tests read ----

    const DungeonRoomInfo& roomInfo() const { return _rooms.roomInfo(); }
    int roomStat() const { return _rooms.roomStat(); }
    // Empty when there is no known position, which differs from a hero standing at 0, 0. Test it
    // before reading the point.
    std::optional<PointI> heroPosition() const { return _rooms.heroPosition(); }
    /// The reward orbs are off in this deployment: a victory gives the hero the fight's result at once.
    static constexpr bool kShowRewardOrbs = false;
    bool areArrowsVisible() const { return _navigation.areArrowsVisible(); }
    bool isArrowShown(int direction) const { return _navigation.isArrowShown(direction); }
    /// Where a shown arrow stands on the screen, in window points: the spot that a tap on it hits.
    std::optional<PointF> arrowScreenPoint(int direction) const { return _navigation.arrowScreenPoint(direction); }
    const Ref<ExplorerCombat>& getCombat() const { return _combatFlow.getCombat(); }
    // hero is inherited, not declared in this class. The result is a reference to the scene's own
    // Ref, so it shows a later replacement; copy the Ref to keep the present hero.
    const Ref<ExplorerHero>& getHero() const { return hero; }
    bool isLoadedFully() const { return is_loaded; }
    bool isChestShown() const { return _chest.isShown(); }
    bool isBossDisplayWanted() const { return _bossDisplay.isBossDisplayWanted(); }
    bool isBossTextFlashing() const { return _bossDisplay.isBossTextFlashing(); }
    double floorId() const { return floor_id; }
    int combatModeIndex() const { return _combatFlow.combatModeIndex(); }
    const std::string& combatMode() const { return _combatFlow.combatMode(); }
    // Declared before the collaborators, so it is built before them and destroyed after them:
    // their destructors can still reach the timers. Moving this line below _rewardOrbs would
    // reverse that.
    OneShotTimers oneShotTimerData;

    // ---- What the scene's parts share ----

    DungeonRooms& rooms() { return _rooms; }
    // These accessors give non-const references to members held by value. They stay valid for the
    // scene's whole life and no longer, so a callback that may outlive the scene must not keep
    // one.
    DungeonNavigation& navigation() { return _navigation; }
    DungeonCorridor& corridor() { return _corridor; }
    DungeonFullMap& fullMap() { return _fullMap; }
    DungeonChest& chest() { return _chest; }
    DungeonMonsterView& monsterView() { return _monsterView; }
    DungeonBossDisplay& bossDisplay() { return _bossDisplay; }
    DungeonCombatFlow& combatFlow() { return _combatFlow; }
    DungeonAbilityBar& abilityBar() { return _abilityBar; }
    DungeonStateBars& stateBars() { return _stateBars; }
    DungeonCombatTexts& combatTexts() { return _combatTexts; }
    DungeonModifierIcons& modifierIcons() { return _modifierIcons; }
    DungeonVictory& victory() { return _victory; }
    DungeonRewardOrbs& rewardOrbs() { return _rewardOrbs; }

    // The document accessors return references to the scene's own fields, so the same reference
    // can turn null or point to another document when the scene changes the field. Copy the Ref to
    // hold on to one document.
    const Ref<rml::Document>& topDocument() const { return top_section; }
    const Ref<rml::Document>& bottomDocument() const { return bottom_ui_doc; }
    // The combat document is the field main_ui_doc, the HUD that mainElement's name refers to.
    const Ref<rml::Document>& combatDocument() const { return main_ui_doc; }
    const Ref<rml::Document>& miniMapDocument() const { return mini_map_doc; }
    const Ref<rml::Document>& potionStoreDocument() const { return potion_store_ui; }
    /// An element of the combat HUD, the bottom document or the mini map; null while the document is not open.
    Ref<rml::Element> mainElement(std::string_view id) const;
    Ref<rml::Element> bottomElement(std::string_view id) const;
    Ref<rml::Element> miniMapElement(std::string_view id) const;
    const Ref<scenegraph::Layer>& getHudLayer() const { return hudLayer; }
    const Ref<scenegraph::Layer>& getMonsterLayer() const { return monsterLayer; }
    const Ref<scenegraph::Layer>& getBossDisplayLayer() const { return bossDisplayLayer; }
    const std::vector<Ref<scenegraph::Layer>>& getOrbLayers() const { return orbLayers; }
    // A borrowed pointer: the scene keeps ownership in a unique_ptr, and the result is null while
    // there is no weapon display. Callers must not delete it or keep it past a change of
    // HUDWeapon.
    ExplorerDungeonHUDWeapon* getHudWeapon() const { return HUDWeapon.get(); }
    const std::string& dungeonUid() const { return dungeon_uid; }
    double getDifficulty() const { return difficulty; }
    /// The round of a fight under way when the floor was entered: the first fight made here resumes it, once.
    std::optional<double> takeResumeRoundNumber() { return std::exchange(resume_round_number, std::nullopt); }

private:
    // Members are built in the order written here, whatever the initialisers say, so each
    // collaborator receives the scene before the fields further down exist. Its constructor may
    // keep the reference but must not read documents, layers or run data, nor call a collaborator
    // declared later. Destruction runs backwards: those fields are gone before the collaborators'
    // destructors start, so cleanup that needs them has to happen earlier, in the scene's life
    // cycle.
    DungeonRooms _rooms{*this};
    DungeonNavigation _navigation{*this};
    DungeonCorridor _corridor{*this};
    DungeonFullMap _fullMap{*this};
    DungeonChest _chest{*this};
    DungeonMonsterView _monsterView{*this};
    DungeonBossDisplay _bossDisplay{*this};
    DungeonCombatFlow _combatFlow{*this};
    DungeonAbilityBar _abilityBar{*this};
    DungeonStateBars _stateBars{*this};
    DungeonCombatTexts _combatTexts{*this};
    DungeonModifierIcons _modifierIcons{*this};
    DungeonVictory _victory{*this};
    DungeonRewardOrbs _rewardOrbs{*this};

    // The run.
    double dungeon_id = 0;
    std::string dungeon_uid;
    // A floor number kept as a double, as floorId() returns it. It starts at 1, so a scene that
    // has had no floor data yet already answers with a floor; use is_loaded, not this field, to
    // tell whether loading is done.
    double floor_id = 1;
    std::string floor_uid;
    // Emptied by the read: takeResumeRoundNumber exchanges it for nullopt. With 3 stored, the
    // first call returns 3 and the second returns an empty optional, so a later fight on the same
    // floor does not start from round 3.
    std::optional<double> resume_round_number;
    double difficulty = 1;
    std::optional<double> started_time;
    // Empty for a run with no expiry, which is why getRemainingTime also returns an optional. No
    // limit and 0 seconds left are different answers, so do not fold the empty case into 0.
    std::optional<double> expiration_time;

    // Documents.
    Ref<rml::Document> top_section;
    Ref<rml::Document> bottom_ui_doc;
    Ref<rml::Document> main_ui_doc;
    Ref<rml::Document> mini_map_doc;
    Ref<rml::Document> potion_icon_ui;
    // The one of the two potion documents with an accessor, potionStoreDocument(); the icon above
    // it is kept private to the scene.
    Ref<rml::Document> potion_store_ui;
    // Can go in two ways, by itself or early through closeFloorIntro, so code that uses it has to
    // allow for its being gone already.
    Ref<rml::Document> floor_intro;

    // Scene.
    Ref<scenegraph::Layer> hudLayer;
    Ref<scenegraph::Layer> monsterLayer;
    // A list, unlike the single layers around it. getOrbLayers returns it by const reference, so
    // callers can use the layers but cannot add or remove entries.
    std::vector<Ref<scenegraph::Layer>> orbLayers;
    Ref<scenegraph::Layer> bossDisplayLayer;
    NavStackState nav_stack_state;
    SoundEntry scene_music;
    // False until the scene sets it, and exposed through isLoadedFully. It is not the inherited
    // opened flag that isOpened reads.
    bool is_loaded = false;
    // Null means that no shake behaviour is held, so test it before use.
    std::unique_ptr<CameraBehavior> shakeBehavior;
    // Declared after the collaborators and so destroyed before them: _fullMap still exists when
    // this connection goes.
    Connection _refreshFullMap;
    // Owned here and lent out as a raw pointer by getHudWeapon. As the type is just
    // forward-declared, code that resets or replaces it must be in a file that includes the full
    // class.
    std::unique_ptr<ExplorerDungeonHUDWeapon> HUDWeapon;
};

} // namespace veldrane
