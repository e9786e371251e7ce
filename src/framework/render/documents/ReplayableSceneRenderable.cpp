#include "framework/render/documents/ReplayableSceneRenderable.h"

#include "base/Log.h"
#include "framework/engine/ZRGraphics.h"
#include "framework/render/documents/DocumentRenderable.h"
#include "framework/scene/HudHooks.h"
#include "framework/scene/SceneManager.h"
#include "framework/scene/navigation/UINavScene.h"
#include "framework/ui/documents/UIDocument.h"
#include "platform/app/NotificationNames.h"
#include "platform/app/ZRNotificationCenter.h"

#include <algorithm>

#include <fmt/core.h>

namespace veldrane {

namespace {

constexpr double kDocumentHeightFactor = 1.02;

/// The points that the page's own top bar takes at the top of the screen; 0 without one that has been laid out.
double topBarHeight(const InheritableNode& page) {
    for (const Ref<InheritableNode>& child : page.getChildren()) {
        const auto bar = child.as<TopNavBar>();
        const Ref<rml::Document> document = bar ? bar->getDocument() : nullptr;
        if (document)
            return (document->GetOffsetTop() + document->GetOffsetHeight()) / ZRGraphics::getPTScale();
    }
    return 0;
}

std::string points(double length) {
    return fmt::format("{}pt", length);
}

/// A document stacked on the page starts below the page's top bar, and ends where it ended.
void keepBelow(rml::Document& document, double barBottom) {
    const double scale = ZRGraphics::getPTScale();
    const double top = document.GetOffsetTop() / scale;
    if (barBottom <= top)
        return;
    const double height = document.GetOffsetHeight() / scale;
    document.SetProperty("top", points(barBottom));
    document.SetProperty("height", points(std::max(0.0, height - (barBottom - top))));
    document.UpdateLayout();
}

/// A document stacked on the page ends above the bottom bar while that shows, and at the screen's foot otherwise, so
/// that its footer stays in reach however much taller than the space the navigation scene made it.
void keepAboveBottomBar(rml::Document& document) {
    const Ref<rml::Context> context = SceneManager::GetInstance().getUIContext().get();
    if (!context)
        return;
    const HudHooks& hud = HudHooks::GetInstance();
    const double scale = ZRGraphics::getPTScale();
    const double limit =
        (context->GetDimensions().h - (hud.isBottomBarVisible() ? hud.getBottomBarHeight() : 0)) / scale;
    const double top = document.GetOffsetTop() / scale;
    const double height = document.GetOffsetHeight() / scale;
    if (top + height <= limit)
        return;
    document.SetProperty("height", points(std::max(0.0, limit - top)));
    document.UpdateLayout();
}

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
    // The navigation scene sizes the document by its own top bar, which this page does not show.
    keepBelow(*document, topBarHeight(*this));
    keepAboveBottomBar(*document);
    // The document's title is the one it was given, or else the one its page tells.
    Value title = params["title"_k];
    if (!title.truthy()) {
        const Value told = callScript(document, "getTopTitle"_k);
        title = told.truthy() ? told : Value();
    }
    _documentStack.push_back({docname, std::move(title), document});
    _updateTitle();

    const Weak<ReplayableSceneRenderable> self = this;
    const auto announce = [self, closing = document.get(), url = document->GetSourceURL()] {
        if (Runtime::isShuttingDown())
            return;
        if (const Ref<ReplayableSceneRenderable> page = self.lock())
            page->_forget(closing);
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

void ReplayableSceneRenderable::_forget(const rml::Document* document) {
    const auto entry = std::ranges::find_if(_documentStack, [document](const StackedDocument& stacked) {
        return stacked.document.lock().get() == document;
    });
    if (entry == _documentStack.end())
        return;
    _documentStack.erase(entry);
    _updateTitle();
}

void ReplayableSceneRenderable::_updateTitle() const {
    if (!_page.onTitleUpdate)
        return;
    // The bar names the topmost document that has a title, or else the page itself.
    for (auto stacked = _documentStack.rbegin(); stacked != _documentStack.rend(); ++stacked) {
        if (stacked->title.truthy()) {
            _page.onTitleUpdate(stacked->title);
            return;
        }
    }
    _page.onTitleUpdate(_page.title);
}

} // namespace veldrane
