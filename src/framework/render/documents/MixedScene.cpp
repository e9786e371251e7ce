/*
 * Passes the scene's callbacks on to listeners kept by event name, and forwards document-stack
 * requests to the root renderable that the scene is showing. Load, unload, begin, end and update
 * run the base class first, so a listener acts on a scene that has already done its own part. The
 * stack requests need that root to be alive and of the replayable kind, which `hasOwnStack` tests.
 */
#include "framework/render/documents/MixedScene.h"

#include "framework/render/documents/ReplayableSceneRenderable.h"

namespace veldrane {

void MixedScene::bindEvent(const std::string& event, Listener<const Event&> listener) {
    _listeners[event].connect(std::move(listener.call)).keep();
}

void MixedScene::triggerListener(std::string_view event, const Event& details) {
    if (const auto found = _listeners.find(event); found != _listeners.end())
        found->second.emit(details);
}

// The first match wins, so when two documents hold the same path, the lower one's element is
// returned.
std::optional<UINavSearch> MixedScene::findElementInStack(const std::vector<std::string>& idPath) const {
    for (const Ref<rml::Document>& document : getDocuments()) {
        if (const Ref<rml::Element> element = document->GetChildByIdPath(idPath))
            return UINavSearch{element, document};
    }
    return std::nullopt;
}

bool MixedScene::hasOwnStack() const {
    return bool(renderable.lock().as<ReplayableSceneRenderable>());
}

// Call only after `hasOwnStack` has returned true, because the cast root is used unchecked.
Ref<rml::Document> MixedScene::pushOnOwnStack(std::string_view name, Value params) {
    return renderable.lock().as<ReplayableSceneRenderable>()->pushDocument(std::string(name), std::move(params));
}

void MixedScene::popFromOwnStack() {
    renderable.lock().as<ReplayableSceneRenderable>()->popDocument();
}

void MixedScene::closeOwnStack() {
    renderable.lock().as<ReplayableSceneRenderable>()->closeNavScene();
}

bool MixedScene::onLoad() {
    if (!SpriteScene::onLoad())
        return false;
    triggerListener("onLoad");
    return true;
}

void MixedScene::onUnload() {
    SpriteScene::onUnload();
    triggerListener("onUnload");
}

void MixedScene::onBeginScene() {
    SpriteScene::onBeginScene();
    triggerListener("onBeginScene");
}

void MixedScene::onEndScene() {
    SpriteScene::onEndScene();
    triggerListener("onEndScene");
}

void MixedScene::onUpdate(double dt) {
    SpriteScene::onUpdate(dt);
    triggerListener("onUpdate", {dt, nullptr});
}

// Listeners hear of the press but cannot claim it, as the result is false whatever they do.
bool MixedScene::onBackPressed() {
    triggerListener("onBackPressed");
    return false;
}

} // namespace veldrane
