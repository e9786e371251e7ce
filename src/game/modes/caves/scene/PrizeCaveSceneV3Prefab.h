#pragma once

#include "game/modes/caves/scene/PrizeCaveSceneBase.h"

#include <functional>

namespace veldrane {

struct LoadedPrefab;

/// The prize cave whose stage is made of prefabs: a container with the camera and three mount points, on which the
/// background, the hero and the current monster hang and move by their own sequences.
class PrizeCaveSceneV3Prefab : public PrizeCaveSceneBase {
public:
    static constexpr std::string_view GetName() { return "PrizeCaveSceneV3Prefab"; }

    PrizeCaveSceneV3Prefab();

    bool onLoad() override;
    void onBeginScene() override;
    void onUnload() override;
    bool blockTap() override;

protected:
    void startTap() override;
    // The prefabs' sequences carry all movement, so these draw nothing here.
    void changeBackgroundTexture() override {}
    void updateBackground(double) override {}
    void resizeBackgroundNodes(double) override {}
    void resizeMonsterToBackground() override {}
    void updateMonster(double) override {}
    void updateWalk(double) override {}
    void startMonsterAnimation(std::string_view, bool) override {}
    void startHit() override;
    void startDamage() override;
    void showChest() override;
    void startMonster() override;
    void showMonster() override;

private:
    void add3DBackground();
    /// Loads the prefab and keeps the load until it answers, so that an unload can cancel it.
    int request(const std::string& file, std::function<void(const LoadedPrefab&)> arrived);
    /// Hangs the prefab on the container's mount point, in place of what hung there.
    void mount(std::string_view mountPoint, const Ref<scenegraph::Node>& prefab);
    static void runSequence(const Ref<scenegraph::Node>& prefab, std::string_view sequence);

    Ref<scenegraph::Layer> backgroundLayer;
    std::optional<int> prefabRequestId;
    std::vector<std::pair<std::string, int>> pendingLoads;
    Ref<scenegraph::Node> prefabNode;
    Ref<scenegraph::Node> backgroundNode;
    Ref<scenegraph::Node> heroNode;
    Ref<scenegraph::Node> targetNode;
};

} // namespace veldrane
