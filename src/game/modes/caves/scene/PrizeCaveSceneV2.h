#pragma once

#include "game/modes/caves/scene/PrizeCaveSceneBase.h"

namespace veldrane {

namespace scenegraph {
class AnimatedMeshActor;
}

/// The prize cave drawn in 3D: a corridor of background meshes that slides on to the next monster, animated monster
/// models, and the player's hero running and attacking in front of the camera.
class PrizeCaveSceneV2 : public PrizeCaveSceneBase {
public:
    static constexpr std::string_view GetName() { return "PrizeCaveSceneV2"; }
    /// The hero's animation slots; "no attack" is one below the first attack.
    enum HeroSlot { kIdle, kStartRun, kRun, kStopRun, kAttack1, kAttack2, kAttack3, kLand, kNoAttack = kAttack1 - 1 };

    PrizeCaveSceneV2();

    bool onLoad() override;
    void onUpdate(double dt) override;
    void onBeginScene() override;
    bool blockTap() override;
    Ref<scenegraph::Node> getMonsterSceneNode(const Ref<scenegraph::Layer>& layer = {}) const override;

    int monsterTile = 1;
    double moveTime = 0;
    bool reverseCameraAngle = false;
    int attackInProgress = kNoAttack;
    double attackDuration = 0;
    const Ref<scenegraph::AnimatedMeshActor>& hero() const { return heroNode; }

protected:
    void startTap() override;
    // There are no background textures, no 2D slices and no camera bounce in this scene.
    void changeBackgroundTexture() override {}
    void resizeBackgroundNodes(double) override {}
    void updateWalk(double) override {}
    void updateBackground(double dt) override;
    void resizeMonsterToBackground() override;
    void updateMonster(double dt) override;
    void startHit() override;
    void startMonsterAnimation(std::string_view state, bool loop) override;
    void showChest() override;
    void startMonster() override;
    void showMonster() override;

private:
    void updateCamera(bool reverse);
    void add3DBackground();
    void adjustCameraAngle(double progress);
    void updateAttack(double dt);
    void showHero();
    void initMonsterLighting(const Ref<scenegraph::Node>& node) const;
    void set3DSpriteAnimation(const Ref<scenegraph::Node>& node, int slot, bool loop) const;
    void playHero(int slot, bool loop, bool queued = false) const;
    void placePieces();
    void placeSpotlights();

    Ref<scenegraph::Layer> backgroundLayer;
    Ref<scenegraph::Layer> monsterLayer;
    Ref<scenegraph::Layer> heroLayer;
    Ref<scenegraph::AnimatedMeshActor> heroNode;
    Ref<scenegraph::Camera> camera3D;
    std::vector<Ref<scenegraph::Node>> pieces;
};

} // namespace veldrane
