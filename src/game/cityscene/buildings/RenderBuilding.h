#pragma once

#include "game/cityscene/buildings/RenderBuildingBase.h"

#include <set>

namespace veldrane {

class Building;
class BuildingSlot;

/// What the city scene draws in one slot: an empty plot, or a building and what it is doing.
class RenderBuilding : public RenderBuildingBase {
public:
    using StateCallback = std::function<void(RenderBuilding&)>;

    /// The rule that keeps the art of that kind of building up to date; empty when it needs none.
    static StateCallback GetStateCallBack(std::string_view forUid);
    static bool HasUnlockActionToSetState(const Building* buildingData);
    static ColorB GetReadyToDisplayTint();
    static ColorB GetReadyToBuildTint();

    RenderBuilding(BuildingViewClass viewClass, const Vector3f& position, int slotId,
                   std::optional<Quaternion> rotation = {}, std::optional<Vector3f> scale = {});

    const int slot;
    /// Null when the sheet lacks the slot.
    const BuildingSlot* const building_slot;
    /// Whether the slot was behind a feature when it was last emptied.
    bool locked = false;

    // The slot

    int getSlotId() const { return slot; }
    const BuildingSlot* getSlot() const { return building_slot; }
    std::string getSlotLocation() const;
    /// The current city's record of this slot, if any.
    Ref<SyncedBuilding> getSyncedBuilding() const;
    Ref<SyncedBuilding> getEmpireBuilding() const { return getSyncedBuilding(); }
    bool isFogged() const;
    /// A locked plot of a location in which none can be unlocked.
    bool isHide() const;
    bool isAutoBuild() const;
    /// An empty plot that holds an obstacle of its own: once that is cleared it is bare ground, with nothing to build.
    bool isClearedGround() const;
    bool isSlotFeatureLocked() const;
    bool shouldShowComingSoon() const;
    bool canIgnite() const;
    bool isGacha() const;
    bool isRadarIntelBuilding() const;
    /// The art of the empty plot; empty when it is not to be shown.
    std::string getTileResource() const;
    void showSlotNumber(bool isOn, const Ref<Node>& layer);
    Ref<Node> getNode(std::string_view node_name) const;

    // Touch

    bool didTouch(const scenegraph::Camera& camera, PointF pos) const;
    /// The answer to a finger, before it is known whether it taps once or twice.
    void touch(bool skip_highlight = false, bool is_error = false);
    Connection addTouchListener(Callback listener) { return _touchListeners.connect(std::move(listener)); }
    void removeTouchListener(Connection& listener) { listener.disconnect(); }

    // State rules

    void updateUniversityState();
    void updateTravelingSalesmanState();
    void updateWallState();
    void updateMercBarrackState();
    void updateBlackMarketState();
    void updateAlchemyLabState();
    void updateFusingFurnaceState();
    void updatePantheonState();
    void updateBestiaryState();
    void updateIconBuildingState(std::string_view building_slot_type);
    void updateMissileSiloState();
    void updateRssGenState();
    /// Whether one is shown.
    bool updateUnlockActionState();
    void checkUnlockActionState();
    void updateRepairState();
    void updateObstacleClearIcons();
    void updateTrainingGroundsState();
    void updateArmoryState();
    void updateCoreArmoryState() {}
    void updateOfficersTrainingGroundsState();
    void updateGachaState();
    void appendRadarIntelTopIcon() { addState(State::RADAR_INTEL); }

    void unload() override;
    void setDefaultTouchBehavior() override;
    void setResource(std::string_view resource) override;
    void setEmptySlot(const Ref<Node>& layer = {}, LevelSprites* levelSprites = nullptr) override;
    void updateStateArt(bool skipSetEmpty = false) override;
    void removeConstruction() override;
    bool canUpgradeBuilding() const override;
    Vector3f getLevelPosition() const override { return {0, -3, 0}; }
    Vector3f getBuildingPositionOffset() const override;
    Vector3f getConstructionAnimPosition() const override;
    std::optional<Vector2f> getScreenPositionOffset() const override;

protected:
    void updateConstructing(bool is_destruct, bool instant_destruct, const Ref<Node>& layer) override;
    void runStateCallBack() override;
    virtual void singleTap();

private:
    bool isWallSlot() const;
    /// The one kind of a slot that shows it before it can be built, or null.
    const Building* fixedBuilding() const;
    void updateBuiltArt();
    void updateGenerationOption(const SyncedBuilding& building);
    /// Both answer the tint that stands in for a state which the art lacks.
    std::optional<ColorB> showReadyToBuild();
    std::optional<ColorB> showReadyToDisplay();

    std::string_view _marketState;
    std::string_view _unlockActionState;
    std::set<std::string> _productionStates;
    std::string _last_gen;
    std::optional<AttachedAnimations> _readyToBuildAnims;
    Signal<> _touchListeners;
};

} // namespace veldrane
