#pragma once

#include "framework/net/NetRequest.h"
#include "framework/scene/navigation/UINavStackScene.h"
#include "game/app/utils/OneShotTimers.h"
#include "game/modes/dungeon/DungeonAbility.h"
#include "game/modes/dungeon/combat/ExplorerCombat.h"
#include "game/scene/MonsterScene.h"
#include "platform/app/ZRTimer.h"

#include <array>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace veldrane {

class CameraBehavior;
class DungeonPartyFloorInfo;
class ExplorerCombat;
class ExplorerCombatant;
class ExplorerDungeonHUDWeapon;
class ExplorerHero;
class ExplorerMonster;
class LayeredProgressBarView;
class FullMapRooms;
class Pulse;
struct NetError;

namespace audio {
class Playback;
} // namespace audio

namespace rml {
class Document;
class Element;
} // namespace rml

namespace scenegraph {
class AnimatedSprite;
class Layer;
class Node;
class SpriteNode;
class TextNode;
} // namespace scenegraph

/// The directions of a move, as the server takes them and gives them back.
enum : int {
    MOVING_STAT_STOP = 0,
    MOVING_STAT_EAST = 1,
    MOVING_STAT_WEST = 2,
    MOVING_STAT_SOUTH = 3,
    MOVING_STAT_NORTH = 4,
    MOVING_STAT_UP = 5,
    /// The way down to the next floor; never sent.
    MOVING_STAT_DOWN = 6,
    /// The north arrow's places beside a chest and beside the exit.
    MOVING_STAT_NORTH_CHEST = 5,
    MOVING_STAT_NORTH_EXIT = 6,
};

/// What a room waits for before it is refreshed: the end of its transition and the server's answer.
enum : int {
    ROOM_STAT_IDLE = 0,
    ROOM_STAT_TRANSITION = 1,
    ROOM_STAT_RESPONSE = 2,
    ROOM_STAT_READY = 3,
};

/// Open sides of a room by direction code, 1 east to 4 north.
using RoomSides = std::array<bool, 5>;

/// What the scene knows of the room that the hero is in or is moving to.
struct DungeonRoomInfo {
    std::optional<RoomSides> dir;
    /// Connection digits of the neighbours, by direction code as text; a move needs one.
    Value rooms;
    /// False once the monster is beaten.
    Value monster;
    Value chest;
    std::optional<std::string> exit;
    Value is_boss;
    /// The next floor's data while descending.
    Value next_floor;
};

/// The run's state that outlives any one scene: replies may come after the player left.
struct DungeonRunState {
    bool request_lock = false;
    bool is_updating_room = false;
    bool isFinishing = false;
    bool errorOutOfSync = false;
    double cached_dungeon_id = 0;
    struct EndScreenInfo {
        bool dungeonDefeatPending = false;
        double lostMoves = 0;
    } endScreenInfo;
    bool exit_floor_popup_lock = false;

    int g_moving_stat = MOVING_STAT_STOP;
    int backgroundLayerIndex = 1;
    double g_reposition = 1;
    double g_deltaTime = 1;
    double spinnerAngle = 0;
    std::array<std::string, 5> backgroundNames;
    /// Window points; where a tap opens the chest.
    struct Rect {
        double x, y, width, height;
    } chestRect{180, 390, 274, 189};
};

/// The full-screen scene of one explorer-dungeon run: the corridor of the hero's room, the arrows, the maps, the HUD
/// documents and, in a monster's room, the fight. It is made afresh for each entry and dropped when the player
/// leaves; the run itself lives on the server.
class DungeonScene final : public MonsterScene, public ExplorerCombatScene, public DungeonAbilityDisplay {
public:
    static constexpr std::string_view kName = "Dungeon";

    /// Names the scene's documents and makes the scene the one that a run starts.
    static void Register();

    DungeonScene();
    ~DungeonScene() override;

    // ---- The run's requests and end, callable without a scene ----

    static DungeonRunState& Run();
    static Ref<DungeonScene> GetActiveDungeonScene();
    static void requestRoomInfo(int direction);
    static void requestGoNextFloor();
    static void requestFinishDungeon(std::optional<bool> eventExpired = std::nullopt);
    static void RequestOnDungeonExpiry();
    static void requestDiscardItem(const Ref<rml::Element>& element, int slot, std::function<void()> callback = {},
                                   std::function<void()> errCallback = {});
    /// Always `dungeon`/`use_potion`, whoever asks: a caller gives only the parameters.
    static void RequestUsePotion(const Value& params);
    static void requestOpenChest();
    static void requestUseBoost();
    static void SetRequestLock(bool locked) { Run().request_lock = locked; }
    static void UnlockExitFloorPopup() { Run().exit_floor_popup_lock = false; }
    static void ShowDungeonEndScreen(Value sumData);
    static void LeaveDungeonScene();
    /// Opens the popup that leaves the run or enters it again.
    static void ShowForceLeavePopup(const Value& forceLeave);
    static Ref<ExplorerHero> CreateExplorerHero();
    static void ShowMonsterCagePopup();
    static void ShowPetManagement();

    static int GetOppositeDirection(int direction);
    static RoomSides SetRoomDirectionByString(std::string_view digit);
    static std::string GetNavigationImageName(int direction);
    static bool IsMovingRooms() { return Run().g_moving_stat != MOVING_STAT_STOP; }
    static bool PositionInRect(PointF point, const DungeonRunState::Rect& rect);
    /// Scales a background layer about the corridor; its pieces keep their places across in proportion.
    static void ResizeBackgroundNodes(const Ref<scenegraph::Layer>& layer, const std::vector<double>& pieceX,
                                      double pieceScale, double scale, double alpha,
                                      std::optional<ColorB> tint = std::nullopt);
    static std::string GetAbilityAnimationName(const DungeonAbilityLevel& ability, std::string_view combatantKind);
    static std::string GetElementIconName(std::string_view element);
    static void SetElementalIcon(const Ref<rml::Element>& image, std::string_view element);
    static bool PlayPingAnimation(const Ref<rml::Element>& container);
    static bool CheckAbilityConsumableRequirement(std::string_view itemUid, double amount);
    static Ref<rml::Element> GetStateBar(const Ref<rml::Document>& document, std::string_view barId);
    static void UpdateHPBarColor(const Ref<rml::Element>& bar, double fraction);
    static void ClearModifierIcons(std::vector<Ref<rml::Document>>& icons);

    // ---- Life cycle ----

    bool onLoad() override;
    void onUnload() override;
    bool isOpened() const override { return opened; }
    void requestOnDungeonExpiry() override { RequestOnDungeonExpiry(); }
    void onBeginScene() override;
    void onEndScene() override;
    void onUpdate(double dt) override;
    bool onBackPressed() override;
    SoundEntry getSceneMusic() const override;
    bool onClaimCursor(const input::Cursor& cursor) override;
    void onCursorDown(const input::Cursor& cursor) override;
    void onCursorMove(const input::Cursor& cursor) override;
    void onCursorUp(const input::Cursor& cursor) override;
    void onCursorPress(const input::Cursor& cursor) override;

    /// Takes a floor's data: on entry, before the scene is shown, and at each descent.
    void loadFloorData(const Value& data);
    void onExitScene();
    void leaveScene();
    void showDungeonPotionPopup(Value extra = {}, bool fullScreen = false);
    void closeDungeonPotionPopup();
    /// Seconds left of the run, if it expires.
    std::optional<double> getRemainingTime() const;
    std::vector<Ref<rml::Document>> getDocs() const;
    void changeSceneMusic(const SoundEntry& sound);
    void updateBottomHUDState();
    void resetUiZOrder();
    void showCombatHud(bool show);
    void showMiniMap(bool show);
    void showPotionIcon(bool show);

    // ---- Rooms, moves and maps ----

    void onNavigationSelected(int direction);
    void moveToRoom(int direction, bool alreadyMoved = false);
    void loadRoom(int direction, bool alreadyMoved, bool alreadyRequested);
    bool updateRoom(const Value& reply);
    void refreshRoom();
    /// A new move count came: the room may be ready now.
    void updateHero();
    bool hasRemainingMoves() const;
    bool hasNavigationArrow(int direction) const;
    void setMovingStat(int direction);
    void transitionFinished();
    void leaveRoom();
    void showMoveUi();
    void updateNavigationUI(bool show);
    void goNextFloor();
    void prepareToGoNextFloor();
    void showExit();
    void removeExit();
    void showExitFloorPopup();
    void showSpinnerForWaiting(bool show);
    void showWaitingSpinner();
    void hideWaitingSpinner();
    void updateRemainingMoves();
    void startMoveLableUpAnimation(std::string_view colorClass = {});
    void updateFloorNumber();
    void refreshBackground();
    void createBackground(const RoomSides& sides, const Ref<scenegraph::Layer>& layer);
    void updateBackground(double dt);
    void repositionBackgroundNodes(double progress);
    void showFullMap();
    void hideFullMap();
    bool isFullMapShown() const { return bool(mapLayer); }
    void showMapLayer(bool show);
    void initializeFullMap();
    void refreshFullMap();
    /// Draws the room of that code anew where what it shows has changed.
    void showRoom(FullMapRooms& drawn, const DungeonPartyFloorInfo& floor, int x, int y, std::string_view code);
    bool touchedInRect(const Ref<scenegraph::Node>& node, PointF location, double width, double height) const;
    bool touchedInRadius(const Ref<scenegraph::Node>& node, PointF location, double radius) const;
    Ref<rml::Element> getMinimapContainer() const;
    Ref<rml::Element> getMovesRemainingLabel() const;
    Ref<rml::Element> getMovesRemainingLabelText() const;
    Ref<rml::Element> getFloorNumberLabel() const;

    // ---- Chests and the fight ----

    void showChest(bool show);
    void closeChest();
    void revealChest(const Value& reply);
    void showChestAnimation();
    Ref<scenegraph::AnimatedSprite> getChestSprite() const;
    void setMonster(const Value& monster);
    void showMonster();
    void setMonsterAnimations();
    void removeMonster();
    void initializeHitSprite();
    void startAbilityAnimation(const DungeonAbility& ability, const ExplorerCombatant& source,
                               std::optional<std::uint64_t> action) override;
    void endAbilityAnimation(std::optional<std::uint64_t> action);
    void startMonsterAnimation(const std::string& name, bool returnToIdle);
    void endMonsterAnimation(bool returnToIdle, bool attack);
    bool onMonsterAttack(std::function<void()> impact, std::optional<std::uint64_t> action) override;
    bool onHeroAttack(std::function<void()> impact) override;
    void onMonsterHealthChange(double delta, const Value& data) override;
    void setShakeBehavior(std::string_view behavior, double startMs);
    bool isInBossRoom() const { return room_info.is_boss.truthy(); }
    void updateAttackBar();
    void hideBossDisplay();
    void showBossDisplayText();
    void updateAttackBarPulse(double dt);
    void startAttackBarPulse();
    void startCombat();
    void cancelCombat();
    /// Plays the monster's own music, when its type has one, with the scene music paused under it.
    void playMonsterMusic();
    /// Stops the monster's music, if it plays, and lets the scene music go on.
    void stopMonsterMusic();
    bool isMonsterMusicPlaying() const;
    void retreatCombat();
    Ref<ExplorerCombat> CreateExplorerCombat();
    bool isInCombat() const;
    void switchCombatMode();
    void showAttackUi();
    void updateMonsterUi();
    void updateMonsterLabel();
    void updateMonsterIcon();
    void updateMonsterElementIcon();
    void updateHeroElementIcon();
    void setShowMonsterInfo(bool show);
    void onToggleMonsterInfo();

    Ref<rml::Element> getCombatBar() const override;
    Ref<rml::Element> getCombatBarAbilityIcon() const override;
    Ref<rml::Element> getCombatBarAbilityName() const override;
    Ref<rml::Element> getCombatBarCombatantIcon() const override;
    Ref<rml::Element> getCombatBarAbilityIconContainer() const override;
    Ref<rml::Element> getMonsterNameElement() const;
    Ref<rml::Element> getMonsterElementIcon() const;
    Ref<rml::Element> getMonsterIcon() const;
    Ref<rml::Element> getHeroElementIcon() const;
    Ref<scenegraph::Node> getMonsterSceneNode() const { return monsterSceneNode; }
    Ref<scenegraph::AnimatedSprite> getMonsterSprite() const;
    Ref<scenegraph::Node> getHitSpriteNode() const;
    Ref<scenegraph::AnimatedSprite> getHitSprite() const;

    // What the fight asks of the scene.
    void showTurnUi() override;
    void hideTurnUi();
    void clearCombatText() override;
    void onMonsterCaptured() override;
    void doCombatDefeat(bool runLost) override;

    // ---- The ability bar, cooldowns and state bars ----

    /// Offers the contextual tutorial a slice whose condition passes now; true when one started.
    static bool TryContextualTutorial();

    void updateAbilityBar();
    void setAbility(int slot, const Ref<DungeonAbility>& ability);
    void onAbilityClicked(int slot);
    bool canShowAbility(int slot) const;
    bool canUseAbility(int slot) const;
    bool isAbilityLocked(int slot) const;
    bool hasAbilityMana(int slot) const;
    bool hasAbilityCooldown(int slot) const;
    bool isHeroCaptureAbility(int slot) const;
    bool isAbilityOn(int slot) const;
    bool isAbilityEnabled(int slot) const;
    void queueAbility(int slot);
    void toggleAbility(int slot);
    void useTurnAbility(int slot);
    void showAbilityButtons();
    void hideAbilityButtons();
    void updateAbilityStates();
    void updateAbilityState(int slot);
    void refreshAbilityCooldowns() override;
    void refreshAbilityCooldown(int slot) override;
    void resetAbilityCooldown(int slot);
    void refreshAbilityCooldownDisplay() override;
    bool hasEnabledAbilityIcon(int slot) const;
    Ref<rml::Element> getAbilityButtonElement(int slot) const;
    Ref<rml::Element> getAbilityIconElement(int slot) const;
    Ref<rml::Element> getAbilityGlowElement(int slot) const;
    Ref<rml::Element> getAbilityOverlayElement(int slot) const;
    Ref<rml::Element> getAbilityManaElement(int slot) const;
    Ref<rml::Element> getAbilityManaIcon(int slot) const;
    Ref<rml::Element> getAbilityPulseContainer(int slot) const;
    Ref<rml::Element> getAbilityLockElement(int slot) const;
    Ref<rml::Element> getCooldownTextElement(int slot) const;
    Ref<rml::Element> getCombatModeLabel() const;
    void initializeHeroDisplay();
    void updateHeroHealthBar(bool skipAnimation = false);
    void updateHeroManaBar(bool skipAnimation = false);
    void updateMonsterHealthBar(bool skipAnimation = false);
    void showStatsBarEffect();
    void onHeroDamaged() { updateHeroHealthBar(); }
    void showCombatText(const DungeonCombatText& texts, std::string_view targetType,
                        std::string_view textType) override;
    void updateHeroModifiers(const ExplorerCombatant::Modifiers& modifiers);
    void updateMonsterModifiers(const ExplorerCombatant::Modifiers& modifiers) override;
    void updateConsumableBoostIcons();
    Ref<rml::Document> getConsumableBoostIcon() const;
    void openBoostsPopup();
    /// Documents register the layered bars that they hold.
    void registerStateBar(std::string_view barId, std::shared_ptr<LayeredProgressBarView> bar);

    // ---- Victory, defeat and capture ----

    bool doCombatVictory();
    void applyVictory();
    void endCombat();
    void showMoveUiPostCombat();
    void showCombatResultPopup(bool victory);
    void completePendingDefeat();
    void checkPendingPetMonsters();
    void loadMonsterCapturedDocument(int petTypeId);

    // ---- State the documents and tests read ----

    const DungeonRoomInfo& roomInfo() const { return room_info; }
    int roomStat() const { return room_stat; }
    std::optional<PointI> heroPosition() const { return position; }
    /// The reward orbs are off in this deployment: a victory gives the hero the fight's result at once.
    static constexpr bool kShowRewardOrbs = false;
    bool areArrowsVisible() const { return arrowsVisible; }
    bool isArrowShown(int direction) const;
    /// Where a shown arrow stands on the screen, in window points: the spot that a tap on it hits.
    std::optional<PointF> arrowScreenPoint(int direction) const;
    const Ref<ExplorerCombat>& getCombat() const { return combat; }
    const Ref<ExplorerHero>& getHero() const { return hero; }
    bool isLoadedFully() const { return is_loaded; }
    bool isChestShown() const { return bool(chestSceneNode); }
    bool isBossDisplayWanted() const { return isShowingCombatBar.value_or(false); }
    bool isBossTextFlashing() const { return bossTextShow; }
    double floorId() const { return floor_id; }
    int combatModeIndex() const { return _combatModeIndex; }
    const std::string& combatMode() const { return _combatMode; }
    OneShotTimers oneShotTimerData;

private:
    struct StateBar {
        Weak<rml::Document> document;
        double shown = 0;
        double target = 0;
        double maximum = 0;
        double step = 0;
        std::string glowId;
        std::string activeGlow;
        std::shared_ptr<LayeredProgressBarView> layered;
        Ref<Pulse> pulse;
        ScopedTimer timer;
    };
    /// One reward orb on its way from the monster to the HUD.
    struct Orb {
        Ref<scenegraph::SpriteNode> node;
        int layer = 0;
        double vx = 0;
        double vy = 0;
        double targetY = 0;
        bool grounded = false;
        bool collected = false;
        double collectTime = 0;
    };

    void buildArrows();
    void placeArrow(int direction, bool visible);
    void updateArrowPulse(double dt);
    void updateSpinner(double dt);
    void buildBossDisplay();
    void flashBossText();
    void updateStateBar(const Ref<rml::Document>& document, const ExplorerCombatant* combatant,
                        const std::string& barId, double stat, double maxStat, bool skipAnimation,
                        std::string_view glowId);
    void animateStateBar(const std::string& barId);
    void cancelStateBarAnimations();
    void setStateBarProgress(const std::string& barId, double points, double previous);
    void updateStatBarGlow(const std::string& barId, double fraction);
    Ref<rml::Document> createBuffIcon(const Fields& modifier, std::vector<Ref<rml::Document>>& icons,
                                      std::function<void()> tapAction);
    void createModifierColumn(const std::vector<Fields>& modifiers, double bottom, double left);
    void createModifierRow(const std::vector<Fields>& modifiers);
    void createConsumableBuffIcon(const std::vector<DungeonBoost>& boosts, double left);
    void showRewardOrbs(double rewardHp, double rewardMp);
    void createRewardOrb(int k, const std::string& image, const std::vector<int>& layerMap, bool leftStart);
    void updateOrbScattering(double dt);
    void startOrbCollecting();
    void updateOrbCollecting(double dt);
    Ref<rml::Element> mainElement(std::string_view id) const;
    Ref<rml::Element> bottomElement(std::string_view id) const;
    Ref<rml::Element> miniMapElement(std::string_view id) const;
    Ref<scenegraph::Layer> backgroundLayer(int index) const;
    double combatCooldown(int slot) const;

    // Room and movement.
    DungeonRoomInfo room_info;
    int room_stat = ROOM_STAT_IDLE;
    bool canSwipe = true;
    std::optional<PointI> position;
    std::array<Ref<scenegraph::Layer>, 3> backgroundLayers;
    std::array<Ref<scenegraph::SpriteNode>, 5> navigationImages;
    double arrowPulseTime = 0;
    bool arrowsVisible = true;
    SizeF actual_dimension;
    /// Unscaled x of each background piece, by layer.
    std::array<std::vector<double>, 3> backgroundPieceX;
    std::array<double, 3> backgroundPieceScale{1, 1, 1};
    Ref<scenegraph::Node> spinnerSceneNode;
    Ref<scenegraph::Node> exitSceneNode;
    std::optional<PointF> lastCursorPos;
    bool movingCursor = false;
    Ref<scenegraph::Layer> mapLayer;
    Ref<scenegraph::Node> mapSceneNode;
    /// What the open full map shows of each room.
    std::shared_ptr<FullMapRooms> fullMapRooms;
    double roomSpriteSize;
    double entitySpriteSize;
    std::string move_label_color = "white_text";

    // The run.
    double dungeon_id = 0;
    std::string dungeon_uid;
    double floor_id = 1;
    std::string floor_uid;
    std::optional<double> resume_round_number;
    double difficulty = 1;
    std::optional<double> started_time;
    std::optional<double> expiration_time;

    // Documents.
    Ref<rml::Document> top_section;
    Ref<rml::Document> bottom_ui_doc;
    Ref<rml::Document> main_ui_doc;
    Ref<rml::Document> mini_map_doc;
    Ref<rml::Document> potion_icon_ui;
    Ref<rml::Document> potion_store_ui;

    // Scene.
    Ref<scenegraph::Layer> hudLayer;
    Ref<scenegraph::Layer> monsterLayer;
    std::vector<Ref<scenegraph::Layer>> orbLayers;
    Ref<scenegraph::Layer> bossDisplayLayer;
    NavStackState nav_stack_state;
    SoundEntry scene_music;
    bool is_loaded = false;
    std::unique_ptr<CameraBehavior> shakeBehavior;
    Connection _refreshFullMap;

    // The fight.
    Ref<ExplorerCombat> combat;
    int _combatModeIndex = 1;
    std::string _combatMode;
    bool showDropDown = false;
    Ref<scenegraph::Node> chestSceneNode;
    int chestEffectHandle = -1;
    std::string last_chest_anim_xml;
    std::map<int, bool> abilityButtonActive;
    std::map<std::string, std::unique_ptr<StateBar>, std::less<>> stateBars;
    std::vector<Orb> rewardOrbs;
    bool scatteringOrbs = false;
    bool collectingOrbs = false;
    std::vector<Ref<rml::Document>> combatTextList;
    std::vector<Ref<rml::Document>> heroCombatModifierIcons;
    std::vector<Ref<rml::Document>> heroConsumableModifierIcons;
    std::vector<Ref<rml::Document>> monsterBuffIcons;
    struct ConsumableBuff {
        std::string item_uid;
        double expire_move = -1;
    };
    std::optional<ConsumableBuff> currentConsumableBuff;
    std::optional<bool> isShowingCombatBar;
    bool hasConsumableBoost = false;
    bool defeatPending = false;
    bool combatDefeatDone = false;
    Connection endTutorialCallback;
    Ref<scenegraph::Node> monsterSceneNode;
    std::string monsterState;
    Connection monsterEndCallback;
    Ref<audio::Playback> monsterMusic;
    Connection hitEndCallback;
    Connection bossIntroEndCallback;
    std::unique_ptr<ExplorerDungeonHUDWeapon> HUDWeapon;
    Ref<scenegraph::Node> bossDisplayNode;
    Ref<scenegraph::TextNode> bossDisplayTextNode;
    Ref<scenegraph::TextNode> bossText;
    bool bossTextShow = false;
    bool bossTextVisible = false;
    bool showingAttackBar = false;
    double attackBarPulseTime = 0;
    int attackBarPulseCount = 0;
    double lowValueThreshold = 0.3;
    /// The action whose display the monster's attack animation holds.
    std::optional<std::uint64_t> pendingAttackAction;
};

} // namespace veldrane
