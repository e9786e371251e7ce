/*
 * Scatters a fixed number of cloud sprites over one province, then moves them sideways each frame
 * and sets their opacity from the camera's zoom. The scene is held weakly, so creation and updates
 * do nothing once it is gone, while shutdown needs just the sprites themselves.
 */
#include "game/world/scene/WorldCloudManager.h"

#include "game/world/WorldUtils.h"
#include "game/world/scene/WorldSceneBase.h"
#include "game/world/scene/WorldSceneVariant.h"
#include "platform/app/Clock.h"
#include "platform/scenegraph/graph/Layer.h"
#include "platform/scenegraph/graph/SpriteNode.h"
#include "platform/scenegraph/map/PositionHash.h"

#include <algorithm>
#include <cmath>

namespace veldrane {

namespace {

constexpr int kCloudCount = 6;
constexpr double kDriftPerSecond = 12;

} // namespace

WorldCloudManager::WorldCloudManager(WorldSceneBase& scene, Ref<scenegraph::Layer> layer)
    : _scene(&scene), _layer(std::move(layer)) {}

void WorldCloudManager::createCloud() {
    const Ref<WorldSceneBase> scene = _scene.lock();
    if (!scene || !_layer)
        return;
    for (int index = 0; index < kCloudCount; ++index) {
        const auto cloud = make<scenegraph::SpriteNode>(scene->getSharedSprite("wm_cloud.png"));
        // The place comes from a hash of the index, not from chance, so the clouds start at the
        // same spots each time. A remainder of 250 lies a quarter of the way across; y is negated
        // because the province runs from 0 down to minus its height.
        const double x =
            double(scenegraph::PositionHash(index, 0, 5, 1) % 1000) / 1000 * WorldUtils::PROVINCE_PIXEL_WIDTH;
        const double y =
            -double(scenegraph::PositionHash(index, 1, 5, 1) % 1000) / 1000 * WorldUtils::PROVINCE_PIXEL_HEIGHT;
        cloud->setPosition({x, y, 50});
        cloud->setScale({8, 8, 1});
        _layer->addChild(cloud);
        _clouds.push_back(cloud);
    }
}

void WorldCloudManager::onUpdate() {
    const Ref<WorldSceneBase> scene = _scene.lock();
    if (!scene)
        return;
    const double zoom = scene->getZoomLevel();
    // Clear at close zoom, full at the farthest.
    const double shown =
        std::clamp(1 - (zoom - WorldSceneVariant::kCameraZoomMin) /
                           (WorldSceneVariant::kCameraZoomMegaZoomThreshold - WorldSceneVariant::kCameraZoomMin),
                   0.0, 1.0);
    const double dx = kDriftPerSecond * platform::Clock::GetInstance().getFrameDelta();
    for (const Ref<scenegraph::SpriteNode>& cloud : _clouds) {
        Vector3f at = cloud->getPosition();
        // A cloud that passes the right edge comes back at the left by as much as it overshot.
        at.x = std::fmod(at.x + dx, WorldUtils::PROVINCE_PIXEL_WIDTH);
        cloud->setPosition(at);
        // Halfway between the two zoom limits shown is 0.5, which gives an alpha of 90.
        cloud->setColor(ColorB(255, 255, 255, static_cast<std::uint8_t>(180 * shown)));
        cloud->setVisible(shown > 0.01);
    }
}

void WorldCloudManager::shutdown() {
    // The layer was given the sprites too, so clearing the list alone would not take them off it.
    for (const Ref<scenegraph::SpriteNode>& cloud : _clouds)
        cloud->removeFromParent();
    _clouds.clear();
}

} // namespace veldrane
