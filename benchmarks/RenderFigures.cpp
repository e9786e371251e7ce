/*
 * Measures what 10,000 deferred renderables far from the camera cost the layout service on each
 * update, as a share of a frame at 60 frames per second.
 */
#include "Figure.h"
#include "base/Runtime.h"
#include "framework/render/camera/CameraLayoutService.h"
#include "framework/render/tree/Renderer.h"
#include "platform/scenegraph/camera/Camera.h"

namespace veldrane::bench {
namespace {

constexpr int kFarRenderables = 10'000;
constexpr double kFramesPerSecond = 60;

double shareOfFrameForDeferred() {
    const Runtime runtime;
    const auto renderer = make<Renderer>();
    const auto camera = make<scenegraph::Camera>();
    const auto layout = make<CameraLayoutService>(*renderer, camera);
    layout->buildCameraLayoutService({});

    // The list holds a reference to each renderable throughout the timing. Each is marked deferred
    // before it is registered.
    std::vector<Ref<BasicRenderable>> far;
    for (int i = 0; i < kFarRenderables; ++i) {
        far.push_back(make<BasicRenderable>(RenderableProps{.world_top = Vector3f(0, -2000 - i, 0)}));
        far.back()->setDeferred(true);
        layout->onRenderableRegister(*far.back());
    }
    // The camera moves, so that every update is a pass.
    const auto pass = [&] {
        // From y = 0 the camera goes to 1, then back to 0, so it moves without drifting.
        camera->setPosition({0, 1 - camera->getPosition().y, 0});
        layout->onUpdate();
    };
    // A pass of 0.0001 seconds gives 0.006 of a frame.
    return secondsPerCall(pass) * kFramesPerSecond;
}

const Figure deferred("render.deferred", 0.03, shareOfFrameForDeferred);

} // namespace
} // namespace veldrane::bench
