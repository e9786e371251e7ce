#include "framework/render/documents/ReplayableSceneRenderable.h"

#include "base/Log.h"
#include "framework/scene/navigation/UINavScene.h"
#include "framework/ui/documents/UIDocument.h"
#include "platform/app/NotificationNames.h"
#include "platform/app/ZRNotificationCenter.h"

namespace veldrane {

namespace {

constexpr double kDocumentHeightFactor = 1.02;

} // namespace

void ReplayableSceneRenderable::init() {
    MixedSceneRenderable::init();
    _updateTitle();
}

void ReplayableSceneRenderable::load() {
    _background = ZRNotificationCenter::GetInstance().addObserver(platform::notifications::kApplicationBackground,
                                                                  [this] { closeNavScene(); });
    if (const Ref<UINavScene> navigation = UINavScene::GetInstance())
        _navStackState = navigation->getNavStackState();
}

void ReplayableSceneRenderable::unload() {
    _background.disconnect();
    closeAllDocuments();
    _tryReplayUINavStates();
}

void ReplayableSceneRenderable::cleanup() {
    closeAllDocuments();
    _background.disconnect();
    _navStackState.clear();
    _page.onTitleUpdate = nullptr;
    MixedSceneRenderable::cleanup();
}

Ref<rml::Document> ReplayableSceneRenderable::pushDocument(const std::string& docname, Value params) {
    const Ref<rml::Document> document = loadDocument(docname, params);
    if (!document)
        return nullptr;
    if (const Ref<UINavScene> navigation = UINavScene::GetInstance())
        navigation->updateDocumentDimension(document, kDocumentHeightFactor);
    _documentStack.push_back({docname, params["title"_k]});
    _updateTitle();

    const auto announce = [url = document->GetSourceURL()] {
        if (!Runtime::isShuttingDown())
            ZRNotificationCenter::GetInstance().post(UINavStackScene::kDocumentUnloaded, {{"name", url}});
    };
    document->AddUnloadListener(announce).keep();
    callScript(document, "onShow"_k, params);
    if (!document->IsUnloaded())
        callScript(document, "onShowCompleted"_k, params);
    return document;
}

bool ReplayableSceneRenderable::popDocument() {
    if (_documentStack.empty()) {
        log::trace("No doc to pop");
        return false;
    }
    const std::string docname = _documentStack.back().docname;
    _documentStack.pop_back();
    unloadDocument(docname);
    _updateTitle();
    return true;
}

void ReplayableSceneRenderable::closeAllDocuments() {
    while (!_documentStack.empty())
        popDocument();
}

void ReplayableSceneRenderable::closeNavScene() {
    const Ref<ReplayableSceneRenderable> self = this;
    _navStackState.clear();
    closeAllDocuments();
    if (const Ref<MixedScene> scene = getScene())
        scene->triggerListener("onCloseNavScene");
    if (const Ref<UINavScene> navigation = UINavScene::GetInstance())
        navigation->closeNavScene();
}

void ReplayableSceneRenderable::setTitle(Value newTitle) {
    _page.title = std::move(newTitle);
    _updateTitle();
}

void ReplayableSceneRenderable::_tryReplayUINavStates() {
    NavStackState saved = std::exchange(_navStackState, {});
    if (saved.empty())
        return;
    if (const Ref<UINavScene> navigation = UINavScene::GetInstance(); navigation && navigation->getStackSize() == 0)
        navigation->replayNavStackState(std::move(saved));
}

void ReplayableSceneRenderable::_updateTitle() const {
    if (_page.onTitleUpdate)
        _page.onTitleUpdate(_documentStack.empty() ? _page.title : _documentStack.back().title);
}

} // namespace veldrane
