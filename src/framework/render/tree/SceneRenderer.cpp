/*
 * Connects a scene to the services around its camera. setupSceneRenderer takes the scene's
 * renderable as the root, creates the services and routes the scene's events to them; the build
 * calls then configure the camera, scroller and layout. While the tree loads and unloads, the
 * hooks of Renderer pass its renderables on to the layout and press services.
 */
#include "framework/render/tree/SceneRenderer.h"

#include "framework/render/documents/MixedScene.h"

namespace veldrane {

namespace {

template <class Service> void endService(Ref<Service>& service) {
    // The member is emptied before its service is cleaned up, so code that runs meanwhile finds
    // none, and a second call does nothing.
    if (service)
        std::exchange(service, nullptr)->cleanup();
}

} // namespace

void SceneRenderer::cleanup() {
    // The services end before the tree, so the onRenderableUnload calls that Renderer::cleanup
    // causes find them empty and skip them.
    endService(_sceneCamera);
    endService(_cameraScroller);
    endService(_layoutService);
    endService(_interactiveService);
    Renderer::cleanup();
}

void SceneRenderer::setupSceneRenderer(BasicRenderable& scene_renderable) {
    _root = &scene_renderable;
    MixedScene& scene = *scene_renderable.getZrObject<MixedScene>();
    _sceneCamera = make<SceneCamera>(scene);
    _cameraScroller = make<CameraScroller>(scene.getCamera());
    _layoutService = make<CameraLayoutService>(*this, scene.getCamera());
    _interactiveService = make<InteractiveService>(scene.getCamera());
    // Comes last, since listenTo calls guard on the scroller and the press service.
    listenTo(scene);
}

void SceneRenderer::listenTo(MixedScene& scene) {
    using Event = MixedScene::Event;
    scene.bindEvent("onBeginScene", guard([this](const Event&) { setPaused(false); }));
    scene.bindEvent("onEndScene", guard([this](const Event&) { setPaused(true); }));
    scene.bindEvent("onUpdate", guard([this](const Event& event) { onUpdate(event.dt); }));

    // Binds through the guard of the service that handles the event, not through the renderer's.
    // The event must carry a cursor, as it is dereferenced.
    const auto forward = [&](const char* name, const auto& service, auto handler) {
        scene.bindEvent(name, service->guard([target = service.get(), handler](const Event& event) {
            (target->*handler)(*event.cursor);
        }));
    };
    forward("onCursorDown", _cameraScroller, &CameraScroller::onCursorDown);
    forward("onCursorAdd", _cameraScroller, &CameraScroller::onCursorAdd);
    forward("onCursorMove", _cameraScroller, &CameraScroller::onCursorMove);
    forward("onCursorRemove", _cameraScroller, &CameraScroller::onCursorRemove);
    forward("onCursorUp", _cameraScroller, &CameraScroller::onCursorUp);
    forward("onCursorPress", _interactiveService, &InteractiveService::onCursorPress);
    forward("onCursorScroll", _cameraScroller, &CameraScroller::onCursorScroll);
    forward("onCursorMagnify", _cameraScroller, &CameraScroller::onCursorMagnify);
}

// Needs the camera service from setupSceneRenderer. Like the other build calls, it returns this
// renderer so that they can be chained.
SceneRenderer& SceneRenderer::buildOrthographicCamera(double ortho_w, double ortho_h, double cam_width,
                                                      double cam_height) {
    _sceneCamera->buildOrthographicCamera(ortho_w, ortho_h, cam_width, cam_height);
    return *this;
}

SceneRenderer& SceneRenderer::buildOrthographicCameraScroller(const ScrollGeometry& geometry) {
    _cameraScroller->buildOrthographicCameraScroller(geometry);
    return *this;
}

SceneRenderer& SceneRenderer::buildCameraLayoutService(const Vector3f& world_top_left) {
    _layoutService->buildCameraLayoutService(world_top_left);
    return *this;
}

void SceneRenderer::onRenderableRegister(BasicRenderable& renderable) {
    // The root is registered before its INITIALIZE, in which the services are set up, so there is
    // no layout yet at that point.
    if (_layoutService)
        _layoutService->onRenderableRegister(renderable);
}

void SceneRenderer::onRenderableLoad(BasicRenderable& renderable) {
    if (_layoutService)
        _layoutService->onRenderableLoad(renderable);
    if (_interactiveService)
        _interactiveService->onRenderableLoad(renderable);
}

void SceneRenderer::onRenderableUnload(BasicRenderable& renderable) {
    if (_layoutService)
        _layoutService->onRenderableUnload(renderable);
    if (_interactiveService)
        _interactiveService->onRenderableUnload(renderable);
}

void SceneRenderer::onUpdate(double dt) {
    if (_cameraScroller)
        _cameraScroller->onUpdate(dt);
    // The copy keeps the layout alive through its own update, even if that leads to a cleanup.
    if (const Ref<CameraLayoutService> layout = _layoutService)
        layout->onUpdate();
}

} // namespace veldrane
