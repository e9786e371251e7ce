#include "game/store/GoldStoreScene.h"

#include "framework/data/GameFeatureProvince.h"
#include "framework/scene/SceneManager.h"
#include "framework/scene/navigation/DocumentStack.h"
#include "framework/scene/navigation/TopNavBarController.h"
#include "framework/ui/documents/UIDocument.h"
#include "framework/ui/views/PageView.h"
#include "framework/ui/views/ViewModel.h"
#include "platform/app/Application.h"
#include "platform/app/ZRNotificationCenter.h"

#include <utility>

namespace veldrane {

GoldStoreScene::GoldStoreScene() : SceneBase(std::string(kName)) {}

GoldStoreScene::Shared& GoldStoreScene::shared() {
    return Runtime::get<Shared>();
}

Ref<rml::Document> GoldStoreScene::show() {
    ZRNotificationCenter::GetInstance().post(kNotificationStoreShow);
    SceneManager& scenes = SceneManager::GetInstance();
    const std::optional<std::string> active = scenes.getActiveSceneName();
    if (active == kName)
        return {};
    shared().last_scene = active.value_or("City");
    Ref<GoldStoreScene> scene = scenes.getScene(kName).as<GoldStoreScene>();
    if (!scene) {
        scene = make<GoldStoreScene>();
        scenes.addScene(scene);
    }
    scenes.setActiveScene(std::string(kName));
    return scene->_document;
}

void GoldStoreScene::hide() {
    SceneManager& scenes = SceneManager::GetInstance();
    Shared& state = shared();
    if (const Ref<SceneBase> scene = scenes.getScene(kName))
        scenes.removeScene(scene);
    // The scene the player came from may have gone meanwhile (a cave that ended while the store was open, for one):
    // the store then closes onto the city rather than onto nothing.
    const std::string back = state.last_scene.value_or("City");
    scenes.setActiveScene(scenes.getScene(back) ? back : std::string("City"));
    if (const std::optional<std::string> document = std::exchange(state._lastDocumentName, std::nullopt)) {
        if (std::exchange(state._loadNavBar, false))
            pushDocument(*document);
        else
            scenes.getUIContext().loadDocument(*document);
    }
    if (const Ref<rml::Document> bar = std::exchange(state.topNavBar, nullptr))
        scenes.getUIContext()->UnloadDocument(bar);
}

void GoldStoreScene::setLastDocumentName(std::string name, bool loadNavBar) {
    shared()._lastDocumentName = std::move(name);
    shared()._loadNavBar = loadNavBar;
}

void GoldStoreScene::resetLastScene() {
    Shared& state = shared();
    state.last_scene.reset();
    state._lastDocumentName.reset();
    state._loadNavBar = false;
    state.params = {};
}

void GoldStoreScene::showTopNavBar() {
    Shared& state = shared();
    if (!state.topNavBar)
        state.topNavBar = SceneManager::GetInstance().getUIContext().loadDocument(TopNavBarController::kDocument);
    if (const Ref<TopNavBarController> bar = DocumentController::Of<TopNavBarController>(state.topNavBar))
        bar->showBackButton([] { hide(); });
}

std::optional<double> GoldStoreScene::getTopNavBarHeight() {
    const Ref<TopNavBarController> bar = DocumentController::Of<TopNavBarController>(shared().topNavBar);
    return bar ? std::optional(bar->getClientHeight()) : std::nullopt;
}

void GoldStoreScene::setTopTitle(const Value& title) {
    if (const Ref<TopNavBarController> bar = DocumentController::Of<TopNavBarController>(shared().topNavBar))
        bar->setTopTitle(title);
}

void GoldStoreScene::onBeginScene() {
    ZRNotificationCenter::GetInstance().post(kNotificationStoreOpen);
    SceneBase::onBeginScene();
    const Value params = shared().params.isTable() ? shared().params : Value::map();
    if (GameFeatureProvince::isActive("MVCGoldStoreFeature")) {
        _view = PageView::Load(kPageView, params);
    } else {
        _document = loadDocument(kPageDocument, params);
    }
}

void GoldStoreScene::onEndScene() {
    if (const Ref<UIDocument> page = _document.as<UIDocument>(); page && hasScript(page, "onHide"_k))
        callScript(page, "onHide"_k);
    // The scene stays when the player leaves it for another without closing the store, and its next beginning loads
    // a page of its own, so this one goes now.
    if (const Ref<rml::Document> page = std::exchange(_document, nullptr))
        removeDocument(page);
    _view = nullptr;
    SceneBase::onEndScene();
}

bool GoldStoreScene::onBackPressed() {
    // Closing removes this scene, so it goes at the end of the frame rather than under its own call.
    Runtime::keepUntilFrameEnd(Ref<Object>(this));
    hide();
    return false;
}

} // namespace veldrane
