/*
 * Runs the player's city as a scene: it loads the map, reacts to changes in the building data, and
 * drives the quest pointer, the context menu and some HUD pieces. Listeners follow two lifetimes:
 * `_whileLoaded` lasts from onLoad to onUnload, `_whileBegun` from onBeginScene to onEndScene. The
 * city can stay loaded behind another scene, so handlers of the first kind ask isActiveScene
 * before they show or hide HUD pieces. The quest pointer and the menu each remember one slot at
 * most, and both are cleared when the scene ends.
 */
#include "game/cityscene/CityScene.h"

#include "base/Numbers.h"
#include "framework/data/GameFeatureCohort.h"
#include "framework/data/GameFeatureProvince.h"
#include "framework/data/SheetConstants.h"
#include "framework/data/User.h"
#include "framework/engine/SafeAreas.h"
#include "framework/engine/ZRGraphics.h"
#include "framework/engine/audio/AudioEngine.h"
#include "framework/engine/audio/Sounds.h"
#include "framework/net/Net.h"
#include "framework/scene/HudHooks.h"
#include "framework/ui/documents/UIDocument.h"
#include "framework/ui/widgets/effects/DocumentEffect.h"
#include "game/app/States.h"
#include "game/app/accounts/AccountSwitchManager.h"
#include "game/buildings/actions/DynamicBuilding.h"
#include "game/buildings/menu/BuildingContextUI.h"
#include "game/buildings/menu/BuildingOverlays.h"
#include "game/buildings/menu/ContextGroupUI.h"
#include "game/buildings/model/ExtraBuildingSlot.h"
#include "game/buildings/model/SyncedBuilding.h"
#include "game/buildings/popups/BuildingPopups.h"
#include "game/cityscene/buildings/RenderBuilding.h"
#include "game/cityscene/settings/CityIconVariant.h"
#include "game/cityscene/settings/CitySceneVariant.h"
#if !VELDRANE_STORE_BUILD
#include "game/devtools/AutomationService.h"
#endif
#include "game/hud/GameAppDelegate.h"
#include "game/hud/UINavMenu.h"
#include "game/quests/HightLightController.h"
#include "platform/app/ZRNotificationCenter.h"
#include "platform/input/Events.h"
#include "platform/scenegraph/graph/SpriteNode.h"

#include <algorithm>
#include <cmath>

namespace veldrane {

using namespace scenegraph;

namespace {

/// In world units a frame.
constexpr double ICON_TRANSPARENT_THRESHOLD = 2;
constexpr double ICON_TRANSPARENT_DURATION = 0.5;
/// In world units a second.
constexpr double kPanSpeed = 500;
/// The share of the screen, at each edge, in which a building does not count as in view.
constexpr double kScreenMargin = 0.25;
// The listener in onLoad and the read in update_prize_cave_hotkey must use the same key, or the
// hot keys miss the change.
constexpr Key kGoldTreeGiftIcon = "hasGoldTreeGiftIcon"_k;

// Called from the constructor, so the map is chosen for the account that is current then. With no
// user, the default theme applies.
std::string mapFileOfAccount() {
    using namespace CitySceneConstantsVariant;
    const Ref<User> user = User::current();
    return std::string((user && user->isPrestigeAccount() ? PrestigeTheme : DefaultTheme).map_file);
}

// Angles are in radians. A z of 0.1 gives a turn of about 1.67, while a z of exactly 0 gives none;
// x and y are used as they are.
Quaternion handRotation(const Vector3f& angles) {
    // An angle about z counts from a quarter turn, unless there is none.
    const double aboutZ = angles.z != 0 ? std::numbers::pi / 2 + angles.z : 0;
    return Quaternion({0, 0, 1}, aboutZ) * Quaternion({0, 1, 0}, angles.y) * Quaternion({1, 0, 0}, angles.x);
}

Ref<SpriteNode> createHandSpriteNode(const HandPointer& pointer) {
    const auto sprite = make<Sprite>(pointer.texture);
    sprite->setScale({pointer.scale, pointer.scale, 1});
    return make<SpriteNode>(sprite);
}

} // namespace

CityScene::CityScene()
    : MapScene(std::string(GetName()), mapFileOfAccount()),
      _translucent_icons_on_scrolling(SheetConstants::GetNumber("CITY", "TRANSLUCENT_ICONS_ON_SCROLLING") > 0),
      _contextMenus(std::make_unique<ContextGroupUI>()) {
    showSpenderReward = showBlogIcon = showCasinoHotKey = showBonusIcon = showCityTimerIdleBar = true;
}

// Defined here, where ContextGroupUI is a complete type; the header merely declares it, and the
// unique_ptr needs the full type to delete it.
CityScene::~CityScene() = default;

void CityScene::init() {
    MapScene::init();
    DynamicBuilding::CheckDynamicBuildings();
}

bool CityScene::onLoad() {
    // When the base fails to load, none of the listeners below is attached.
    if (!MapScene::onLoad())
        return false;
    // A notice without a record carries the deleted one instead, whose slot needs the update just
    // as much.
    _whileLoaded += ExtraBuildingSlot::_addListener([this](const ExtraBuildingSlot::Notice& notice) {
        updateSlot((notice.record ? notice.record : notice.deleted)->slot_id());
    });
    _whileLoaded += GameFeatureCohort::_addClassListener([this] { handleSlots(); });
    _whileLoaded += SyncedBuilding::_addClassListener([this] { handleBuildingUpdate(); });
    _whileLoaded += States::GetInstance().addListener(kGoldTreeGiftIcon, [this] { update_prize_cave_hotkey(); });
    return true;
}

void CityScene::onUnload() {
    MapScene::onUnload();
    // The callbacks capture this scene, and a later onLoad adds them anew, so without this they
    // would run twice.
    _whileLoaded.clear();
    DynamicBuilding::RemoveDynamicBuildingsActivateListeners();
}

void CityScene::loadMap() {
    MapScene::loadMap();
    CitySceneVariant::onLoadCitySceneMap(*this, GetCurrentTheme());
}

void CityScene::unloadMap() {
    MapScene::unloadMap();
    // A slot remembered from this map must not carry over to the next one.
    endQuestBarFlick();
    CitySceneVariant::onUnloadCitySceneMap(*this);
}

void CityScene::onBeginScene() {
    AccountSwitchManager::GetInstance().showCongratulationScreen();
    MapScene::onBeginScene();
    Net::ping("time");
    callScript(g_appDelegate().g_recommended_quest(), "updateFlicker");
    HudHooks::GetInstance().setVisible(HudPiece::SpenderReward, showSpenderReward);
    _whileBegun += ZRNotificationCenter::GetInstance().addObserver(BuildingPopups::kStrongholdLevelUpClosed,
                                                                   [this] { refresh(); });
#if !VELDRANE_STORE_BUILD
    _whileBegun += AutomationService::GetInstance().addCommandHandler(
        "city/goto_building", [this](const Value& data, AutomationService::Result&) { _automationGoToBuilding(data); });
#endif
    UINavMenu::GetInstance().setToggleByClass("world");
}

void CityScene::onEndScene() {
    // Pointer and menu are taken down before the base class ends the scene.
    endQuestBarFlick();
    closeContextualUI();
    MapScene::onEndScene();
    HudHooks::GetInstance().setVisible(HudPiece::SpenderReward, false);
    _whileBegun.clear();
    UINavMenu::GetInstance().setToggleByClass("city");
}

SoundEntry CityScene::getSceneMusic() const {
    AudioEngine::PreloadSound(Sounds::cityMusic);
    return Sounds::cityMusic;
}

// Both hot keys share one condition: they disappear together when stacking is on and the gift icon
// is present, and otherwise both show. The flags are set even while the city is behind another
// scene.
void CityScene::update_prize_cave_hotkey() {
    const bool giftTakesThePlace =
        CityIconVariant::STACK_GOLD_TREE_N_FREE_ATTACK && States::GetInstance().get(kGoldTreeGiftIcon).truthy();
    showPrizeCaveHotKey = showCasinoHotKey = !giftTakesThePlace;
    // The city stays loaded behind other scenes; its flags take effect at its next begin.
    if (!isActiveScene())
        return;
    HudHooks::GetInstance().setVisible(HudPiece::PrizeCaveHotKey, showPrizeCaveHotKey);
    HudHooks::GetInstance().setVisible(HudPiece::CasinoHotKey, showCasinoHotKey);
}

void CityScene::handleBuildingUpdate() {
    g_appDelegate().refreshGlobalDocs();
    // Nor may a change to the buildings bring the city's display over the scene in front, such as a cave's.
    if (isActiveScene()) {
        for (const HudPiece piece :
             {HudPiece::GameEvent, HudPiece::GameEventButtons, HudPiece::HowToPlay, HudPiece::Gifts})
            HudHooks::GetInstance().setVisible(piece, true);
    }
    // Outside the check above on purpose of its flags, which must be current at the next begin; it
    // makes its own check before touching the HUD.
    update_prize_cave_hotkey();
}

void CityScene::onCursorDrag(const input::Cursor&) {
    closeContextualUI();
}

void CityScene::onCursorScroll(const input::Cursor& cursor) {
    closeContextualUI();
    MapScene::onCursorScroll(cursor);
}

void CityScene::onCursorPress(const input::Cursor& cursor) {
    // An empty slot id, or a slot with no building shown, counts as a miss.
    const auto hits = [&](std::optional<int> slotId) {
        const Ref<RenderBuilding> building = slotId ? getRenderSlotById(*slotId) : nullptr;
        return building && building->touchedInRadius(*getCamera(), cursor.changedLocation);
    };
    // A press on the menu's own building leaves the menu open, so that openBuildingContextUI can
    // still find it open and close it. With no menu open, the call does nothing.
    if (!hits(_contextMenuSlot))
        closeContextualUI();
    MapScene::onCursorPress(cursor);

    // Has to be asked before endQuestBarFlick empties `_questBarSlot`; afterwards the answer would
    // always be false.
    const bool onQuestBuilding = hits(_questBarSlot);
    endQuestBarFlick();
    guideAfterPress(onQuestBuilding);
}

void CityScene::guideAfterPress(bool onQuestBuilding) {
    const Ref<UIDocument> questBar = g_appDelegate().g_recommended_quest();
    if (!questBar)
        return;
    // A press while no slot flickers also lands here, since there is no quest building to hit. A
    // press on the quest building keeps the highlights and, if the feature is active, records
    // which quest was clicked.
    if (!onQuestBuilding) {
        callScript(questBar, "updateFlicker");
        HightLightController::getInstance().cleanAll();
    } else if (GameFeatureProvince::isActive("RecommendedQuestFeature")) {
        HightLightController::getInstance().setClickedQuest(callScript(questBar, "getClickedQuestUID").text());
    }
}

void CityScene::setQuestBarFlick(int slotId) {
    // Asking again for the same slot leaves the running flicker and hand as they are.
    if (_questBarSlot == slotId)
        return;
    endQuestBarFlick();
    _questBarSlot = flickerOnSlot(slotId);
    setHandPointer(slotId, true);
}

void CityScene::endQuestBarFlick() {
    // The field is emptied before the flicker ends, so repeated calls from a press, the scene's
    // end and the unloading of the map do the work once.
    if (const std::optional<int> slotId = std::exchange(_questBarSlot, std::nullopt)) {
        endFlicker(*slotId);
        setHandPointer(*slotId, false);
    }
}

// There is a single hand, so switching it off ignores the slot. Without a default pointer, both
// directions do nothing.
void CityScene::setHandPointer(int slotId, bool on) {
    using CitySceneConstantsVariant::DefaultHandPointer;
    if (!DefaultHandPointer)
        return;
    if (on)
        setHandPointerNode(slotId, *DefaultHandPointer);
    else
        clearHandSpriteNode();
}

void CityScene::setHandPointerNode(int slotId, const HandPointer& pointer) {
    const Ref<RenderBuilding> building = getRenderSlotById(slotId);
    const Ref<Layer> highestLayer = getLayer(getNumLayers() - 1);
    if (!building || !highestLayer)
        return;
    // An existing node is reused, and its position, rotation and flips are set afresh below.
    if (!_handSpriteNode)
        _handSpriteNode = createHandSpriteNode(pointer);

    Sprite& hand = *_handSpriteNode->getSprite();
    const Vector2f offset = pointer.offset(building->uid);
    // The hand's scaled height is added to the building's y: a height of 100 at scale 0.5 with an
    // offset of 10 adds 60.
    _handSpriteNode->setPosition(building->getPosition() +
                                 Vector3f(offset.x, hand.getDimensions().h * pointer.scale + offset.y, 0));
    hand.setRotation(handRotation(pointer.rotation(building->uid)));
    hand.setFlipHorizontal(pointer.flip(building->uid).x);
    hand.setFlipVertical(pointer.flip(building->uid).y);
    highestLayer->addChild(_handSpriteNode);
}

// Dropping the node as well as detaching it makes the next pointer build a new sprite with its own
// texture and scale.
void CityScene::clearHandSpriteNode() {
    if (_handSpriteNode)
        std::exchange(_handSpriteNode, nullptr)->removeFromParent();
}

void CityScene::bobHand() {
    if (_handSpriteNode)
        _handBob.advance(*_handSpriteNode);
}

void CityScene::onUpdate(double dt) {
    MapScene::onUpdate(dt);
    bobHand();
    if (BuildingDocuments::CheckBuildingPointers())
        BuildingDocuments::updateBuildingPointers();
    if (_translucent_icons_on_scrolling)
        dimIconsWhileScrolling();
}

void CityScene::dimIconsWhileScrolling() {
    const Vector3f position = getCamera()->getPosition();
    // On the first frame there is no earlier position, so the movement is zero and nothing dims.
    const Vector3f moved = position - _last_cam_pos.value_or(position);
    // The larger axis counts, not the distance: a move of 1.5 on both axes covers about 2.1 units
    // but stays under the threshold of 2.
    if (std::max(std::abs(moved.x), std::abs(moved.y)) > ICON_TRANSPARENT_THRESHOLD)
        DocumentEffect::translucent_docs(CitySceneVariant::TransparentDocs(), ICON_TRANSPARENT_DURATION);
    // Stored on each pass, so the threshold measures one frame's movement and a slow pan never
    // adds up to it.
    _last_cam_pos = position;
}

void CityScene::moveToTarget(int slotId, std::optional<double> maxSeconds, std::function<void()> onArrive) {
    const Ref<RenderBuilding> building = getRenderSlotById(slotId);
    // With no building in the slot, `onArrive` is not called either.
    if (!building)
        return;
    const Vector3f target = centerOf(*building);
    // Z is left out of the distance. A way of 1000 units takes 2 seconds, or 1 if `maxSeconds` is
    // 1; a way of 200 takes 0.4 under the same limit.
    const double seconds = Vector2f(target - getCamera()->getPosition()).getLength() / kPanSpeed;
    panCameraTo(target, std::min(seconds, maxSeconds.value_or(seconds)), std::move(onArrive));
}

void CityScene::clickTarget(int slotId) {
    touchBuilding(getRenderSlotById(slotId));
}

void CityScene::moveBuildingIntoScreen(const SyncedBuilding& building) {
    const Ref<RenderBuilding> shown = getRenderSlotById(building.slot());
    if (!shown)
        return;
    const SizeF window = ZRGraphics::getWindowSize();
    const SizeF margin = window * kScreenMargin;
    // The middle half of the window each way: for 1000 by 600 it starts at 250, 150 and measures
    // 500 by 300. Just the building's centre is tested against it.
    const RectF inView(margin.w, margin.h, window.w - 2 * margin.w, window.h - 2 * margin.h);
    if (!inView.contains(getCamera()->worldToWindow(centerOf(*shown))))
        warpCameraToSlot(building.slot());
}

void CityScene::openBuildingContextUI(int slotId) {
    // Read before closeContextualUI clears the slot; otherwise a second call for the same slot
    // would reopen the menu instead of closing it.
    const bool wasOpen = _contextMenuSlot == slotId;
    closeContextualUI();
    const Ref<RenderBuilding> building = getRenderSlotById(slotId);
    if (wasOpen || !building)
        return;
    // A slot without a building record still gets its menu, but the camera stays where it is.
    if (const Ref<SyncedBuilding> record = getCityBuilding(slotId))
        moveBuildingIntoScreen(*record);
    _contextMenuSlot = slotId;
    _contextMenus->toggleContext(make<BuildingContextUI>(building));
    // Refreshes the open menu once a second until closeContextualUI cancels the timer.
    _contextMenuRefresh = make<ZRTimer>(1.0, true, [this] { _contextMenus->onUpdate(); });
}

void CityScene::closeContextualUI() {
    // Lets drags, scrolls and presses call this freely: with no menu open, toggleContext is not
    // reached.
    if (!std::exchange(_contextMenuSlot, std::nullopt))
        return;
    _contextMenuRefresh.cancel();
    _contextMenus->toggleContext({});
}

double CityScene::getNotchTop() const {
    return SafeAreas::GetTopOffset().y;
}

// `zoom` may be left out, in which case an empty value is passed on.
void CityScene::_automationGoToBuilding(const Value& data) {
    warpCameraToSlot(data["slot"_k].integer(), data["zoom"_k].optionalNumber());
}

} // namespace veldrane
