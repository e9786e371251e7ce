/*
 * Throws reward orbs out of a beaten monster, lets them fall to the floor and then draws them
 * together to one point. showRewardOrbs creates them, and update moves them each frame in the
 * phase that scatteringOrbs or collectingOrbs marks. When the last orb has landed, a scene timer
 * leads from the first phase to the second. When the last one is collected, the orbs are removed
 * and the scene's applyVictory is called.
 */
#include "game/modes/dungeon/scene/fight/DungeonRewardOrbs.h"

#include "base/Random.h"
#include "framework/data/SheetConstants.h"
#include "framework/engine/ZRGraphics.h"
#include "game/modes/dungeon/scene/DungeonGeometry.h"
#include "game/modes/dungeon/scene/DungeonScene.h"
#include "platform/scenegraph/graph/SpriteNode.h"

#include <cmath>

namespace veldrane {
namespace {

constexpr std::string_view kOrbCollectTimer = "orbCollectTimer";

// The pause between the last landing and the start of collecting.
constexpr double kOrbGroundWait = 1.2;

// Flight time to the collecting point, the same for each orb however far away it lies.
constexpr double kOrbCollectTime = 0.6;

// Half of kOrbCollectTime, so an orb is invisible for the second half of its flight.
constexpr double kOrbFadeTime = 0.3;

// Height on the floor by layer, from 45 above the middle line to 45 below it. The index is
// Orb::layer, and these values are added without orbScales.
constexpr std::array<double, 5> kLayerGroundOffsets{45, 30, 0, -30, -45};

// Sideways speed ranges, shared by two orbs in a row: orbs 0 and 1 use the first, 2 and 3 the
// second, and orb 8 starts over. This spreads the orbs outwards in pairs.
constexpr std::array<std::pair<double, double>, 4> kSpeedBins{{{30, 60}, {70, 100}, {110, 140}, {150, 170}}};

double orbScales() {
    return ZRGraphics::getTextureScale() * ZRGraphics::getPTScale();
}

} // namespace

void DungeonRewardOrbs::showRewardOrbs(double rewardHp, double rewardMp) {
    scatteringOrbs = true;
    std::vector<int> layerMap{0, 1, 2, 3, 4};
    // Shuffles the layers by swapping each place, from the last down, with a random one at or
    // before it. Five orbs in a row then get five different layers.
    for (std::size_t i = layerMap.size(); i > 1; --i)
        std::swap(layerMap[i - 1], layerMap[Random::GetInstance().integer(0, int(i) - 1)]);
    const double hpPerOrb = _scene.getDifficulty() * SheetConstants::GetNumber("DUNGEON", "REWARD_ORB_HP", 25);
    const double mpPerOrb = _scene.getDifficulty() * SheetConstants::GetNumber("DUNGEON", "REWARD_ORB_MP", 5);
    std::vector<std::string> images;
    // A started share earns a whole orb: with a difficulty of 1 and 25 per orb, a reward of 60
    // gives 2.4 and so 3 orbs. The test for zero avoids a division by it.
    for (int i = 0; i < (hpPerOrb > 0 ? int(std::ceil(rewardHp / hpPerOrb)) : 0); ++i)
        images.emplace_back("ed_orb_health.png");
    for (int i = 0; i < (mpPerOrb > 0 ? int(std::ceil(rewardMp / mpPerOrb)) : 0); ++i)
        images.emplace_back("ed_orb_mana.png");
    for (std::size_t i = images.size(); i > 1; --i)
        std::swap(images[i - 1], images[Random::GetInstance().integer(0, int(i) - 1)]);
    const bool leftStart = Random::GetInstance().number() > 0.5;
    for (std::size_t k = 0; k < images.size(); ++k)
        createRewardOrb(int(k), images[k], layerMap, leftStart);
}

void DungeonRewardOrbs::createRewardOrb(int k, const std::string& image, const std::vector<int>& layerMap,
                                        bool leftStart) {
    const DungeonGeometry& g = DungeonGeometry::Get();
    const double scales = orbScales();
    Orb orb;
    orb.layer = layerMap[k % 5];
    const auto sprite = make<scenegraph::Sprite>(image);
    orb.node = make<scenegraph::SpriteNode>(sprite);
    orb.node->setScale({1.2 * scales, 1.2 * scales, 1});
    orb.node->setPosition({0, g.pc_center - 150 * scales, 0});
    _scene.getOrbLayers()[orb.layer]->addChild(orb.node);
    const auto [low, high] = kSpeedBins[(k / 2) % 4];
    const double speed = Random::GetInstance().number(low, high) * scales;
    // Orbs go left and right in turn, and leftStart decides which way the even ones fly.
    orb.vx = ((k % 2 == 0) == leftStart) ? -speed : speed;
    orb.vy = 1500 * scales;
    orb.targetY = g.pc_center - 270 * scales + kLayerGroundOffsets[orb.layer];
    rewardOrbs.push_back(std::move(orb));
}

// The speed carries the orb up and gravity pulls it back. At a scale of 1, 1500 against -4000
// peaks after 0.375 seconds, and an orb with no layer offset lands after about 0.82.
void DungeonRewardOrbs::updateOrbScattering(double dt) {
    const double gravity = -4000 * orbScales();
    // Starts as false without orbs, so an empty list never sets off the collect timer.
    bool allGrounded = !rewardOrbs.empty();
    for (Orb& orb : rewardOrbs) {
        if (orb.grounded)
            continue;
        Vector3f at = orb.node->getTransform().getTranslation();
        at.x += orb.vx * dt;
        at.y += orb.vy * dt;
        if (at.y <= orb.targetY) {
            at.y = orb.targetY;
            orb.grounded = true;
            orb.collectTime = 0;
        } else {
            allGrounded = false;
        }
        orb.node->setPosition(at);
        orb.vy += gravity * dt;
    }
    if (!allGrounded)
        return;
    // Cleared before the timer is made, so later frames do not create it again.
    scatteringOrbs = false;
    createOneShotTimer(_scene.oneShotTimerData, std::string(kOrbCollectTimer), kOrbGroundWait, _scene.guard([this] {
        if (_scene.opened)
            startOrbCollecting();
    }));
}

void DungeonRewardOrbs::startOrbCollecting() {
    collectingOrbs = true;
    const double targetY = -450 * orbScales();
    for (Orb& orb : rewardOrbs) {
        const Vector3f at = orb.node->getTransform().getTranslation();
        // The speed is distance over time, so all orbs arrive together: one at x = 120 gets -120 /
        // 0.6 = -200.
        orb.vx = -at.x / kOrbCollectTime;
        orb.vy = (targetY - at.y) / kOrbCollectTime;
        orb.targetY = targetY;
        orb.collectTime = 0;
    }
}

void DungeonRewardOrbs::updateOrbCollecting(double dt) {
    bool allCollected = true;
    for (Orb& orb : rewardOrbs) {
        if (orb.collected)
            continue;
        Vector3f at = orb.node->getTransform().getTranslation();
        at.x += orb.vx * dt;
        at.y += orb.vy * dt;
        orb.collectTime += dt;
        if (at.y <= orb.targetY) {
            at.y = orb.targetY;
            orb.collected = true;
        } else {
            allCollected = false;
        }
        orb.node->setPosition(at);
        // Opacity falls in a straight line: after 0.15 seconds it is 127.5, and from 0.3 on it is
        // 0.
        setSpriteNodeAlpha(orb.node, 255 * (1 - std::min(1.0, orb.collectTime / kOrbFadeTime)));
    }
    if (!allCollected)
        return;
    collectingOrbs = false;
    _scene.startMoveLableUpAnimation("green_text");
    for (Orb& orb : rewardOrbs)
        orb.node->removeFromParent();
    // The list is emptied before applyVictory, so the scene is called with no orbs left over.
    rewardOrbs.clear();
    _scene.applyVictory();
}

void DungeonRewardOrbs::update(double dt) {
    if (scatteringOrbs)
        updateOrbScattering(dt);
    if (collectingOrbs)
        updateOrbCollecting(dt);
}

// Empties only the list. If this happens while the orbs scatter, update finds none and starts no
// collecting.
void DungeonRewardOrbs::clear() {
    rewardOrbs.clear();
}

} // namespace veldrane
