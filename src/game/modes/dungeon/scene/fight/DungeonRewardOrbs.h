#pragma once

#include "base/Ref.h"

#include <string>
#include <vector>

namespace veldrane {

class DungeonScene;

namespace scenegraph {
class SpriteNode;
} // namespace scenegraph

/// The orbs of health and mana that a beaten monster scatters on the floor and the hero then collects.
class DungeonRewardOrbs {
public:
    explicit DungeonRewardOrbs(DungeonScene& scene) : _scene(scene) {}

    void showRewardOrbs(double rewardHp, double rewardMp);
    /// Moves the orbs on by one frame.
    void update(double dt);
    void clear();

private:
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
    void createRewardOrb(int k, const std::string& image, const std::vector<int>& layerMap, bool leftStart);
    void updateOrbScattering(double dt);
    void startOrbCollecting();
    void updateOrbCollecting(double dt);

    DungeonScene& _scene;
    std::vector<Orb> rewardOrbs;
    bool scatteringOrbs = false;
    bool collectingOrbs = false;
};

} // namespace veldrane
