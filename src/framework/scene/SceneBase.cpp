/*
 * Wraps an engine scene and routes its callbacks to handler methods. Life cycle handlers pass the
 * work on to the engine scene, and those for beginning and updating also inform SceneManager, but
 * only for the active scene. Documents are loaded through the engine scene, with a notice to
 * SceneManager beforehand for those loaded by name. Child scenes are attached to the engine scene
 * and also held here, which keeps their wrappers alive.
 */
#include "framework/scene/SceneBase.h"

#include "framework/core/hooks/DiagnosticsHooks.h"
#include "framework/engine/ZRConfig.h"
#include "framework/scene/RemoteDebuggerHooks.h"
#include "framework/scene/SceneManager.h"
#include "platform/app/ApplicationInfo.h"
#include "platform/app/ZRNotificationCenter.h"

#include <algorithm>

namespace veldrane {

using scenegraph::SceneCallbacks;

SceneBase::SceneBase(std::string name) : _engineScene(make<scenegraph::Scene>(std::move(name))) {
    bindLifeCycle();
    bindCursor();
}

// Binds no callbacks, unlike the constructor that takes a name, so wrapping an existing engine
// scene leaves its events as they are.
SceneBase::SceneBase(Ref<scenegraph::Scene> engineScene) : _engineScene(std::move(engineScene)) {}

SceneBase::~SceneBase() = default;

void SceneBase::bindLifeCycle() {
    addEvent(&SceneCallbacks::onLoad, [this] { return onLoad(); });
    addEvent(&SceneCallbacks::onUnload, [this] {
        // Posted before onUnload, so observers hear of it before this scene's own handler runs.
        ZRNotificationCenter::GetInstance().post(kUnloadNotification, {{"scene_name", getName()}});
        onUnload();
    });
    addEvent(&SceneCallbacks::onBeginScene, [this] {
        // Child and render-to-texture scenes begin too, but only the active scene tells the client that it began.
        _engineScene->setSuppressNotifications(!isActiveScene());
        onBeginScene();
    });
    addEvent(&SceneCallbacks::onEndScene, [this] { onEndScene(); });
    addEvent(&SceneCallbacks::onDraw, [this](scenegraph::Camera& camera) { onDraw(camera); });
    addEvent(&SceneCallbacks::onUpdate, [this](double dt) { onUpdate(dt); });
}

void SceneBase::bindCursor() {
    // Bound apart from the rest because its answer must get back to the engine scene; route drops
    // results.
    addEvent(&SceneCallbacks::onClaimCursor, [this](const input::Cursor& cursor) { return onClaimCursor(cursor); });

    // Captures the handler as a member pointer, so one lambda serves all the cursor events that
    // return nothing. A virtual handler called this way still resolves to its override.
    const auto route = [this](auto slot, void (SceneBase::*handler)(const input::Cursor&)) {
        addEvent(slot, [this, handler](const input::Cursor& cursor) { (this->*handler)(cursor); });
    };
    route(&SceneCallbacks::onCursorDown, &SceneBase::onCursorDown);
    route(&SceneCallbacks::onCursorAdd, &SceneBase::onCursorAdd);
    route(&SceneCallbacks::onCursorMove, &SceneBase::onCursorMove);
    route(&SceneCallbacks::onCursorRemove, &SceneBase::onCursorRemove);
    route(&SceneCallbacks::onCursorUp, &SceneBase::onCursorUp);
    route(&SceneCallbacks::onCursorLongPress, &SceneBase::onCursorLongPress);
    route(&SceneCallbacks::onCursorPress, &SceneBase::onCursorPress);
    route(&SceneCallbacks::onCursorDrag, &SceneBase::onCursorDrag);
    route(&SceneCallbacks::onCursorScroll, &SceneBase::onCursorScroll);
    route(&SceneCallbacks::onCursorMagnify, &SceneBase::onCursorMagnify);
}

void SceneBase::SetMetricsTag(std::string_view tag) {
    DiagnosticsHooks::GetInstance().setMetricsTag(tag);
}

bool SceneBase::isActiveScene() const {
    // Scenes are compared by name, so two that share the active name would both count as active.
    return SceneManager::GetInstance().getActiveSceneName() == getName();
}

void SceneBase::onUnload() {
    _engineScene->handleUnload();
}

void SceneBase::onBeginScene() {
    // A child scene that begins must not replace the active scene's metrics tag or trigger its
    // callback.
    if (!isActiveScene())
        return;
    SceneManager::GetInstance().triggerBeginSceneCallback(getName());
    SetMetricsTag(getName());
}

void SceneBase::onUpdate(double dt) {
    // Child scenes update too; without this test the callback would run once for each of them.
    if (isActiveScene())
        SceneManager::GetInstance().triggerSceneUpdateCallback(dt);
}

void SceneBase::onDraw(scenegraph::Camera& camera) {
    _engineScene->handleDraw(camera);
}

bool SceneBase::onClaimCursor(const input::Cursor&) {
    return _engineScene->handleClaimCursor();
}

Ref<rml::Document> SceneBase::loadDocument(std::string_view name, Value parameters) {
    const std::string documentName(name);
    SceneManager::GetInstance().triggerDocumentPreLoadCallback(documentName);
    const Ref<rml::Document> document = _engineScene->loadDocument(documentName, std::move(parameters));
    // Attaching needs a loaded document, a build that is not for submission and the configuration
    // key, tested in that order. The debugger's answer then replaces the document; a failed load
    // is returned as it is.
    if (document && !platform::ApplicationInfo::GetInstance().submissionBuild &&
        ZRConfig::get("chrome_remote_debugger"))
        return RemoteDebuggerHooks::GetInstance().AttachDocument(document);
    return document;
}

Ref<rml::Document> SceneBase::loadDocumentFromMemory(std::string_view rml, Value parameters) {
    // Goes straight to the engine scene, with neither the pre-load callback nor the debugger.
    return _engineScene->loadDocumentFromMemory(rml, std::move(parameters));
}

void SceneBase::addChildScene(const Ref<SceneBase>& child) {
    _engineScene->addChildScene(child->getZRObj());
    // Adding the same child again reaches the engine scene again but keeps a single reference
    // here.
    if (std::ranges::find(_children, child) == _children.end())
        _children.push_back(child);
}

// Taken by value, so the child stays valid while its entry is erased, even if the caller passed
// that very entry.
void SceneBase::removeChildScene(Ref<SceneBase> child) {
    _engineScene->removeChildScene(child->getZRObj());
    // Only a child that was held here is kept on until the end of the frame, so dropping the
    // reference does not destroy it at once.
    if (std::erase(_children, child) > 0)
        Runtime::keepUntilFrameEnd(child);
}

} // namespace veldrane
