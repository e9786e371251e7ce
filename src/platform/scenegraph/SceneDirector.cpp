/*
 * Drives the active scene and the documents from the frame phases, the window's painters and the
 * input layers that the constructor connects. In a frame the animator advances first, then the
 * active scene. The Down phase of a gesture settles which contexts and which scene get its later
 * phases. The active scene changes only in handOver, which drops those bindings and passes the
 * persistent documents on, so callers must end the old scene before it and begin the new one after
 * it.
 */
#include "platform/scenegraph/SceneDirector.h"

#include "base/Errors.h"
#include "platform/app/Application.h"
#include "platform/app/Clock.h"
#include "platform/gfx/Window.h"
#include "platform/input/Input.h"
#include "platform/rml/Context.h"
#include "platform/scenegraph/Animator.h"
#include "platform/scenegraph/ScenePictures.h"
#include "platform/scenegraph/graph/RenderQueue.h"
#include "platform/scenegraph/particles/ParticleContext.h"

#include <algorithm>

namespace veldrane::scenegraph {

namespace {

using input::CursorPhase;

// These phases belong to no gesture, so each is routed afresh and leaves the running gesture's
// bindings alone.
bool standsAlone(const input::Cursor& cursor) {
    return cursor.phase == CursorPhase::Hover || cursor.phase == CursorPhase::Scroll ||
           cursor.phase == CursorPhase::Magnify;
}

// Puts a parent before its children, the order in which scenes are drawn.
void addContexts(const Scene& scene, std::vector<Ref<rml::Context>>& bottomFirst) {
    bottomFirst.push_back(scene.getUIContext());
    for (const Ref<Scene>& child : scene.getChildScenes())
        addContexts(*child, bottomFirst);
}

} // namespace

SceneDirector::SceneDirector() : _root(make<rml::Context>("root")) {
    Runtime::install<rml::ImageProvider, ScenePictures>();
    joinFrame();
    joinInput();
}

void SceneDirector::shutdown() {
    // Goes first, so that no frame phase, painter or input calls in while the scenes are taken
    // down.
    _connections.clear();
    removeAllScenes();
    _root->closeAll();
}

void SceneDirector::joinFrame() {
    auto& application = platform::Application::GetInstance();
    _connections += application.onPhase(platform::FramePhase::Scenes, [this] { updateScenes(); });
    _connections += application.onPhase(platform::FramePhase::Documents, [this] { updateDocuments(); });

    auto& window = gfx::Window::GetInstance();
    _connections += window.addPainter(input::Layer::Scenes, [this](gfx::Canvas& canvas) { paintScenes(canvas); });
    _connections += window.addPainter(input::Layer::Documents, [this](gfx::Canvas& canvas) { paintDocuments(canvas); });
}

void SceneDirector::joinInput() {
    input::Receiver documents;
    documents.cursor = [this](const input::Cursor& cursor) { return cursorToDocuments(cursor); };
    documents.key = [this](const input::KeyPress& key) {
        return offerToDocuments([&](const Ref<rml::Context>& context) { return context->ProcessKey(key); });
    };
    documents.text = [this](std::string_view text) {
        return offerToDocuments([&](const Ref<rml::Context>& context) { return context->ProcessText(text); });
    };
    input::Receiver scenes;
    scenes.cursor = [this](const input::Cursor& cursor) { return cursorToScenes(cursor); };

    auto& input = input::Input::GetInstance();
    _connections += input.addReceiver(input::Layer::Documents, std::move(documents));
    _connections += input.addReceiver(input::Layer::Scenes, std::move(scenes));
}

void SceneDirector::addScene(Ref<Scene> scene) {
    if (scene && std::ranges::find(_scenes, scene) == _scenes.end())
        _scenes.push_back(std::move(scene));
}

void SceneDirector::removeScene(Ref<Scene> scene) {
    if (std::erase(_scenes, scene) == 0)
        return;
    // The call may come from one of the scene's own callbacks, so the scene has to outlast it.
    Runtime::keepUntilFrameEnd(scene);
    // Comes before endScene, because deliverCursor drops everything once the scene is inactive.
    if (scene == _active)
        input::Input::GetInstance().cancelCursors();
    scene->endScene();
    // Asked again, since the end callback may have activated another scene, which must then stay.
    if (scene == _active)
        handOver(nullptr);
    // Follows handOver, so the persistent documents have already moved to the root context when
    // unloading closes the rest.
    scene->unload();
    scene->getUIContext()->closeAll();
}

void SceneDirector::removeAllScenes() {
    // Looks at the list anew each time, because callbacks run by removeScene may add or remove
    // scenes.
    while (!_scenes.empty())
        removeScene(_scenes.back());
}

Ref<Scene> SceneDirector::getScene(std::string_view name) const {
    const auto found = std::find_if(_scenes.rbegin(), _scenes.rend(),
                                    [&](const Ref<Scene>& scene) { return scene->getName() == name; });
    return found != _scenes.rend() ? *found : nullptr;
}

// The scene must not be null. Loading comes before anything is ended, so a failure leaves the
// previous scene running, though the new one stays in the list. For the scene that is already
// active only beginScene is left, which restarts it if it had ended.
bool SceneDirector::setActiveScene(Ref<Scene> scene) {
    addScene(scene);
    if (!scene->load())
        return false;
    if (scene != _active) {
        input::Input::GetInstance().cancelCursors();
        endActiveScene();
        handOver(scene);
    }
    scene->beginScene();
    return true;
}

void SceneDirector::endActiveScene() {
    // endScene clears the flag before its callback, so another round happens only if that callback
    // left an active scene behind.
    while (_active && _active->isActive())
        _active->endScene();
}

void SceneDirector::handOver(const Ref<Scene>& next) {
    // Copied before _active changes, since getUIContext answers by it.
    const Ref<rml::Context> previous = getUIContext();
    _active = next;
    _gestureContexts.clear();
    _gestureScene.reset();
    // The root context stays on screen above every scene, so its input goes on. Going from scene A
    // to none cancels A's input and the root adopts A's documents; going from none to B cancels
    // nothing and B adopts the root's.
    if (previous != _root)
        previous->CancelInput();
    if (previous != getUIContext())
        getUIContext()->AdoptPersistentDocuments(*previous);
}

std::vector<Ref<rml::Context>> SceneDirector::getVisibleContexts() const {
    std::vector<Ref<rml::Context>> contexts;
    if (_active)
        addContexts(*_active, contexts);
    // With an active scene S and its children A and B the list is S, A, B, root, and is returned
    // as root, B, A, S.
    contexts.push_back(_root);
    std::ranges::reverse(contexts);
    return contexts;
}

void SceneDirector::updateScenes() {
    const double dt = platform::Clock::GetInstance().getFrameDelta();
    Animator::GetInstance().update(dt);
    const Ref<Scene> scene = _active;
    if (!scene)
        return;
    // Returns true at once for a loaded scene. One that was unloaded while active is loaded again
    // here, and if that fails no scene stays active.
    if (scene->load()) {
        scene->update(dt);
    } else {
        endActiveScene();
        handOver(nullptr);
    }
}

void SceneDirector::updateDocuments() {
    const double dt = platform::Clock::GetInstance().getFrameDelta();
    // Each context is protected separately, so one that throws does not keep the others from
    // updating.
    for (const Ref<rml::Context>& context : getVisibleContexts())
        protect([&] { context->Update(dt); });
}

void SceneDirector::paintScenes(gfx::Canvas& canvas) {
    // Scene::draw finds its canvas through this object, which must live until the drawing is done.
    const DrawTarget target(canvas);
    if (const Ref<Scene> scene = _active)
        scene->draw(*scene->getCamera());
}

void SceneDirector::paintDocuments(gfx::Canvas& canvas) {
    const std::vector<Ref<rml::Context>> contexts = getVisibleContexts();
    // Walks from the bottom up, so the topmost context is painted last.
    for (auto context = contexts.rbegin(); context != contexts.rend(); ++context)
        (*context)->Render(canvas);
    ParticleContext::DrawNamed(canvas);
}

bool SceneDirector::offerToDocuments(FunctionRef<bool(const Ref<rml::Context>&)> offer) {
    // Stops at the first context that takes the input; those below it never see it.
    return std::ranges::any_of(getVisibleContexts(), [&](const Ref<rml::Context>& context) { return offer(context); });
}

bool SceneDirector::cursorToDocuments(const input::Cursor& cursor) {
    if (standsAlone(cursor))
        return offerToDocuments([&](const Ref<rml::Context>& context) { return context->ProcessCursor(cursor); });

    if (cursor.phase == CursorPhase::Down) {
        _gestureContexts.clear();
        return offerToDocuments([&](const Ref<rml::Context>& context) {
            // Noted before the context answers, so the taker is included. If the root declines and
            // B takes the press, the list is root and B, and contexts below B get nothing of the
            // gesture.
            _gestureContexts.emplace_back(context);
            return context->ProcessCursor(cursor);
        });
    }

    // By position, because a handler that changes the scene empties the list.
    bool taken = false;
    // Each listed context gets the phase, even after another has taken it; those that no longer
    // exist are skipped.
    for (std::size_t index = 0; index < _gestureContexts.size(); ++index)
        if (const Ref<rml::Context> context = _gestureContexts[index].lock())
            taken |= context->ProcessCursor(cursor);
    return taken;
}

bool SceneDirector::cursorToScenes(const input::Cursor& cursor) {
    if (cursor.phase == CursorPhase::Hover)
        return false;

    Ref<Scene> scene = _gestureScene.lock();
    if (cursor.phase == CursorPhase::Down || standsAlone(cursor))
        scene = _active ? _active->claimCursor(cursor) : nullptr;
    // Stored before delivery, so that a handler which switches scenes has it cleared by handOver
    // for good. If nobody claimed the press, the rest of the gesture reaches no scene.
    if (cursor.phase == CursorPhase::Down)
        _gestureScene = scene;
    if (scene)
        scene->deliverCursor(cursor);
    return static_cast<bool>(scene);
}

} // namespace veldrane::scenegraph
