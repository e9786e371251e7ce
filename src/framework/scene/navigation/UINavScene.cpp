/*
 * Runs the scene that stacks full-screen pages under a shared bar, and gives the screen back when
 * no page is left. When a page comes to the top of the active scene, the base class calls
 * `updateTopBar`, which asks functions in the page's scope what to show and then sizes the page to
 * the bar. An emptied stack leads to `closeNavScene` either directly from a pop or at the next
 * update, and `last_scene` holds the name of the scene to go back to.
 */
#include "framework/scene/navigation/UINavScene.h"

#include "base/Log.h"
#include "framework/core/hooks/TutorialHooks.h"
#include "framework/scene/HudHooks.h"
#include "framework/scene/navigation/TopNavBarController.h"

namespace veldrane {
namespace {

constexpr std::string_view kFallbackScene = "City";
/// The bottom bar's switch between the city and the world.
constexpr std::string_view kSceneSwitchId = "nav_scene";

/// Absent when the page has no such function.
Value ask(const Value& config, Key question) {
    // A plain value in place of a function counts as absent.
    const Value function = config[question];
    return function.isFunction() ? function() : Value();
}

void fillCaption(TopNavBarController& bar, const Value& config, const Value& title) {
    if (title)
        bar.setTopTitle(title);
    else
        bar.setTopCenterRML(Markup::fromValue(ask(config, "getTopCenterRML")));
}

void fillRightSide(TopNavBarController& bar, const Value& config) {
    // A true flag skips `getTopRightRML`, so nothing is put in here after `resetRML` emptied this
    // side.
    if (ask(config, "overrideTopRightRML"))
        return;
    if (const Value rml = ask(config, "getTopRightRML"))
        bar.setTopRightRML(Markup::fromValue(rml));
}

} // namespace

bool UINavScene::isNotificationForDoc(const Notification* notification, std::string_view documentName) {
    // The stack's push and pop notifications carry the document's name as `title`.
    return !notification || notification->userInfo["title"_k] == documentName;
}

bool UINavScene::onLoad() {
    _topNavBar = loadDocument(TopNavBarController::kDocument);
    hideTopBar();
    return true;
}

void UINavScene::onUnload() {
    UINavStackScene::onUnload();
    closeAllDocuments();
}

void UINavScene::onBeginScene() {
    HudHooks::GetInstance().setVisible(HudPiece::NavBar, true);
    HudHooks::GetInstance().enableSolidBg(true);
    UINavStackScene::onBeginScene();
}

void UINavScene::onEndScene() {
    HudHooks::GetInstance().enableSolidBg(false);
    UINavStackScene::onEndScene();
}

void UINavScene::onUpdate(double dt) {
    UINavStackScene::onUpdate(dt);
    // The base update drops pages that were closed elsewhere without calling
    // `onDocumentStackEmpty`, so a stack emptied that way is noticed here.
    if (getStackSize() == 0)
        closeNavScene();
}

void UINavScene::closeNavScene(std::optional<std::string> sceneName) {
    cleanupScene();

    SceneManager& manager = SceneManager::GetInstance();
    // Forgotten before the switch: the scene that begins may push a page, and so become the one to return to.
    if (last_scene) {
        std::string target = sceneName ? *sceneName : *std::exchange(last_scene, std::nullopt);
        // The scene the pages were opened from may have gone since (the gold store removes itself on closing).
        if (!sceneName && !manager.getScene(target))
            target = SceneManager::GetDefaultSceneName().value_or(std::string(kFallbackScene));
        manager.setActiveScene(target);
    }
    // With nothing remembered the block above switches nothing, so this covers the case that no
    // scene is active at all.
    if (!manager.getActiveScene())
        manager.setActiveScene(kFallbackScene);

    TutorialHooks& tutorial = TutorialHooks::GetInstance();
    if (tutorial.isActive() && tutorial.watchedElementId() == kSceneSwitchId)
        tutorial.unlockAndAdvanceSlice();
}

void UINavScene::onPopDocumentFromStack(const NavStackRecord& record) {
    UINavStackScene::onPopDocumentFromStack(record);
    // `popDocument` and the dropping of closed pages come through here, but `closeAllDocuments`
    // does not.
    TutorialHooks& tutorial = TutorialHooks::GetInstance();
    if (tutorial.isActive() && tutorial.watchedDocumentUrl() == record.document_name)
        tutorial.clearWatcherData();
}

Ref<TopNavBarController> UINavScene::getNavBarController() const {
    return DocumentController::Of<TopNavBarController>(_topNavBar);
}

void UINavScene::updateTopBar(const Ref<UIDocument>& document, const Value& config, const Value& title) {
    const Ref<TopNavBarController> bar = getNavBarController();
    if (!bar)
        return;
    // The bar is shared, so what the page before put there must go first.
    bar->resetRML();
    fillCaption(*bar, config, title);
    bar->showBackButton();
    fillRightSide(*bar, config);
    // A page without `getTopVisible` gets the bar; asking alone would give an absent answer and
    // hide it.
    if (!config["getTopVisible"_k] || ask(config, "getTopVisible"))
        bar->showMainBar();
    else
        bar->hideMainBar();
    // The bar's visibility must be settled by now, since the page is placed by the bar's height,
    // which is 0 while its strip is hidden.
    updateDocumentDimension(document);
    if (const Value info = ask(config, "getTopInfoText"))
        bar->setInfoIcon(info);
}

double UINavScene::getTopBarHeight() const {
    const Ref<TopNavBarController> bar = getNavBarController();
    return bar ? bar->getClientHeight() : _topBarClientHeight;
}

void UINavScene::setMainBarClass(std::string_view classKey, bool on) {
    if (const Ref<TopNavBarController> bar = getNavBarController())
        bar->setMainBarClass(classKey, on);
    else
        log::warning("No TopNavBar set, skipping setMainBarClass to %s", classKey);
}

void UINavScene::printAllElements() const {
    log::info("Scene Name: %s", SceneManager::GetInstance().getActiveSceneName().value_or(""));
    log::info("Pages Open: %s", getStackSize());
    if (last_scene)
        log::info("Last Scene: %s", *last_scene);
    printAllDocNamesInStack();
}

} // namespace veldrane
