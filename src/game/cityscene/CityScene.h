#pragma once

#include "framework/scene/SceneManager.h"
#include "game/cityscene/map/MapScene.h"
#include "game/scene/HandBob.h"
#include "game/tutorial/ITutorialPeriodicUpdate.h"

#include <memory>

namespace veldrane {

class ContextGroupUI;

/// The player's own city, and the game's default scene.
class CityScene final : public MapScene, public SceneSingleton<CityScene>, public ITutorialPeriodicUpdate {
public:
    CityScene();
    ~CityScene() override;

    static constexpr std::string_view GetName() { return "City"; }

    bool onLoad() override;
    void onUnload() override;
    void onBeginScene() override;
    void onEndScene() override;
    SoundEntry getSceneMusic() const override;
    void onCursorDrag(const input::Cursor& cursor) override;
    void onCursorScroll(const input::Cursor& cursor) override;
    void onCursorPress(const input::Cursor& cursor) override;
    void onUpdate(double dt) override;
    /// Pages have a scene of their own, so only edit mode keeps the city busy.
    bool isIdling() const override { return !inBuildingEditMode(); }

    bool isHUDDisabled() const { return false; }
    void update_prize_cave_hotkey();
    void handleBuildingUpdate();

    /// Makes a slot flicker under the hand pointer until the next press. It takes the place of the slot before.
    void setQuestBarFlick(int slotId);
    void endQuestBarFlick();
    /// The slot that flickers under the hand, if any.
    std::optional<int> questBarSlot() const { return _questBarSlot; }
    void setHandPointer(int slotId, bool on);
    /// Empty while the pointer is off.
    const Ref<scenegraph::SpriteNode>& handSpriteNode() const { return _handSpriteNode; }

    /// Pans to the slot at the present zoom; a short way takes less than the whole time.
    void moveToTarget(int slotId, std::optional<double> maxSeconds = {}, std::function<void()> onArrive = {});
    /// Acts as a tap on the slot.
    void clickTarget(int slotId);
    /// Moves the camera at once, and only if the building lies near an edge of the screen or beyond.
    void moveBuildingIntoScreen(const SyncedBuilding& building);

    /// Closes the menu instead if it is that slot's already.
    void openBuildingContextUI(int slotId);
    void closeContextualUI();

    /// This city has no fog, and its buildings stand on fixed slots.
    bool isBuildingFogged(const SyncedBuilding&) const { return false; }
    bool isBuildingFogged(int /*slotId*/) const { return false; }
    bool isPlacing() const { return false; }
    /// In pixels.
    double getNotchTop() const;

    /// For "city/goto_building", with `slot` and `zoom`.
    void _automationGoToBuilding(const Value& data);

    std::optional<double> cameraMaxAnimationDuration;

private:
    void init() override;
    void loadMap() override;
    void unloadMap() override;

    void setHandPointerNode(int slotId, const HandPointer& pointer);
    void clearHandSpriteNode();
    void bobHand();
    void guideAfterPress(bool onQuestBuilding);
    void dimIconsWhileScrolling();

    Connections _whileLoaded;
    Connections _whileBegun;
    std::optional<int> _questBarSlot;
    Ref<scenegraph::SpriteNode> _handSpriteNode;
    /// A small bob, so that the hand stays on the building it points at.
    HandBob _handBob{0.3, 2};
    bool _translucent_icons_on_scrolling = false;
    std::optional<Vector3f> _last_cam_pos;
    std::unique_ptr<ContextGroupUI> _contextMenus;
    std::optional<int> _contextMenuSlot;
    ScopedTimer _contextMenuRefresh;
};

} // namespace veldrane
