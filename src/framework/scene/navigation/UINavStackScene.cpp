#include "framework/scene/navigation/UINavStackScene.h"

#include "base/Log.h"
#include "base/Numbers.h"
#include "framework/core/hooks/DiagnosticsHooks.h"
#include "framework/engine/Localizator.h"
#include "framework/scene/HudHooks.h"
#include "framework/scene/SceneManager.h"
#include "framework/scene/navigation/NavStackSceneVariant.h"
#include "framework/scene/navigation/NavUtil.h"
#include "framework/ui/documents/UIDocument.h"
#include "framework/ui/views/PageView.h"
#include "framework/ui/views/ViewModel.h"
#include "framework/ui/widgets/Popup.h"
#include "platform/app/Application.h"
#include "platform/app/ZRNotificationCenter.h"
#include "platform/input/Input.h"

#include <algorithm>
#include <utility>

namespace veldrane {
namespace {

void postTitle(std::string_view notification, std::string_view title) {
    ZRNotificationCenter::GetInstance().post(notification, {{"title", title}});
}

NavLayoutConfig layoutOf(const UIDocument& document) {
    return NavStackSceneVariant::GetInstance().GetLayoutConfig(document.GetSourceURL());
}

/// A page that names a tab lights it. One that starts the stack and names none lights none, so that a tab lit by the
/// pages it replaced does not stay lit over it.
void selectTabOf(const Ref<UIDocument>& document, bool startsStack) {
    if (hasScript(document, "getTabName"))
        HudHooks::GetInstance().selectTabByName(callScript(document, "getTabName").text());
    else if (startsStack)
        HudHooks::GetInstance().selectTabByName(HudHooks::kNoTab);
}

/// Back on a page lower in the stack, the tab of the pages now shown is lit again: that of the uppermost page that
/// names one, so that a tab lit by a page that has gone does not stay lit over the pages of another.
void selectTabOfStack(const std::vector<Ref<UIDocument>>& stack) {
    for (std::size_t index = stack.size(); index-- > 0;) {
        if (hasScript(stack[index], "getTabName") || index == 0) {
            selectTabOf(stack[index], index == 0);
            return;
        }
    }
}

std::string points(double length) {
    return numberToText(length) + "pt";
}

void addNotches(const Ref<UIDocument>& document) {
    const rml::LayoutLock lock(document);
    for (const char* tag : {"auto_notch_left", "auto_notch_bottom", "auto_notch_right", "auto_notch_top"})
        document->AppendChild(document->CreateElement(tag));
}

/// A title is a text key, a key with its values, or markup.
std::string textOfTitle(const Value& title) {
    if (Markup::isMarkup(title))
        return Markup::fromValue(title).str();
    return title.isTable() ? localize(title) : title.text();
}

Ref<UINavStackScene> activeStackScene() {
    return SceneManager::GetInstance().getActiveScene().as<UINavStackScene>();
}

} // namespace

Ref<ViewModel> UINavStackScene::GetCurrentView() {
    const Ref<UINavStackScene> scene = activeStackScene();
    return scene && scene->topDocument() ? getViewModel(*scene->topDocument()) : nullptr;
}

std::string UINavStackScene::GetCurrentBackIcon() {
    const Ref<UINavStackScene> scene = activeStackScene();
    if (scene && scene->getStackSize() == 1)
        return scene->getIcon();

    const std::optional<std::string> defaultName = SceneManager::GetDefaultSceneName();
    if (scene && scene->getStackSize() == 0 && defaultName) {
        const auto home = SceneManager::GetInstance().getScene(*defaultName).as<UINavStackScene>();
        if (home && home->getStackSize() == 0)
            return home->getIcon();
    }
    return std::string(kDefaultBackIcon);
}

void UINavStackScene::OnShow(const Ref<UIDocument>& document, const Value& params) {
    if (!document)
        return;
    const NavLayoutConfig layout = layoutOf(*document);
    for (const auto& function : layout.on_show_func_arr)
        function();
    callScript(document, "onShow", params);
}

void UINavStackScene::OnHide(const Ref<UIDocument>& document) {
    if (!document)
        return;
    const NavLayoutConfig layout = layoutOf(*document);
    for (const auto& function : layout.on_hide_func_arr)
        function();
    callScript(document, "onHide");
}

void UINavStackScene::onUnload() {
    removeTopBar();
}

void UINavStackScene::onBeginScene() {
    _lastDocumentUrl.reset();
    // The record starts afresh with each scene that takes the screen: the pages still here are not in it.
    _trackedPages = 0;
    SceneBase::onBeginScene();
    const std::vector<Ref<UIDocument>> pages(_stack);
    for (const Ref<UIDocument>& document : pages) {
        document->Hide();
        selectTabOf(document, document == pages.front());
    }
    revealTop();
    ZRNotificationCenter::GetInstance().post(kSceneDidBegin);
}

void UINavStackScene::onEndScene() {
    // The scene that takes the screen starts the record afresh: pages closed from now on, by a tab of the bottom bar
    // or a teleport while the map shows, are no longer in it.
    _trackedPages = 0;
    OnHide(topDocument());
    HudHooks::GetInstance().selectTabByName(HudHooks::kNoTab);
}

void UINavStackScene::onUpdate(double dt) {
    dropClosedDocuments();
    SceneBase::onUpdate(dt);
}

bool UINavStackScene::onBackPressed() {
    // A page may take the press for a step of its own, such as leaving a list within it, by answering false.
    if (const Ref<rml::Document> top = topDocument()) {
        const Value onBack = top->GetScope()["onBack"_k];
        if (onBack.isFunction())
            if (const Value answer = onBack(); answer.isBool() && !answer.truthy())
                return false;
    }
    const bool wasEmpty = _stack.empty();
    popDocument();
    return wasEmpty;
}

Ref<UIDocument> UINavStackScene::pushDocument(std::string_view name, Value params) {
    // The caller's text may belong to a record that is about to go.
    const std::string documentName(name);
    if (!isActiveScene())
        takeOverScreen();

    trackPush(documentName);
    const Ref<UIDocument> covered = coverTop();
    const Ref<UIDocument> document = loadDocument(documentName, params);
    if (!document || document->IsUnloaded()) {
        trackPop();
        if (topDocument() == covered && isActiveScene())
            revealTop();
        return nullptr;
    }

    // A document may push or pop while it loads, which leaves another one showing.
    if (const Ref<UIDocument> top = topDocument(); top && top->IsShown())
        coverTop();
    append(document, documentName, params);
    present(document, documentName, params);
    return document;
}

Ref<UIDocument> UINavStackScene::pushRootDocument(std::string_view name, Value params) {
    const std::string documentName(name);
    closeAllDocuments();
    return pushDocument(documentName, std::move(params));
}

void UINavStackScene::takeOverScreen() {
    SceneManager& manager = SceneManager::GetInstance();
    const std::optional<std::string> active = manager.getActiveSceneName();
    last_scene = active ? active : SceneManager::GetDefaultSceneName();
    manager.setActiveScene(getName());
    // Pages left from an earlier visit went out of the diagnostics' record when another scene took the screen.
    const bool tracked = std::exchange(_tracksClosing, false);
    closeAllDocuments();
    _tracksClosing = tracked;
}

void UINavStackScene::append(const Ref<UIDocument>& document, const std::string& name, const Value& params) {
    const std::optional<std::string> below = getCurrentDocumentName();
    _stack.push_back(document);
    _state.push_back({last_scene, name, params.isTable() ? Value(params.table()->copy()) : params});
    DiagnosticsHooks::GetInstance().reportUIChange(below, name);

    // A page that closes while another scene holds the screen leaves the stack at the end of the frame, not when the
    // stack next shows, so that it is freed as it closes.
    const auto dropWhileAway = guard([this] {
        if (!isActiveScene())
            dropClosedDocuments();
    });
    const auto announceUnload = [name, dropWhileAway] {
        ZRNotificationCenter::GetInstance().post(kDocumentUnloaded, {{"name", name}});
        platform::Application::GetInstance().callAtEndOfFrame(dropWhileAway);
    };
    document->AddUnloadListener(announceUnload).keep();
}

// Each step may push or pop. The bar and the tab belong to whichever document is on top by then.
void UINavStackScene::present(const Ref<UIDocument>& document, const std::string& name, const Value& params) {
    OnShow(document, params);
    if (topDocument() == document)
        updateNavScene(document);
    if (topDocument() == document)
        selectTabOf(document, _stack.size() == 1);
    if (holds(document))
        callScript(document, "onShowCompleted", params);
    input::Input::GetInstance().cancelCursors();
    if (holds(document))
        onPushDocumentToStack(name);
}

UINavStackScene::Entry UINavStackScene::take(std::size_t index) {
    Entry entry{_stack[index], _state[index]};
    const auto offset = static_cast<std::ptrdiff_t>(index);
    _stack.erase(_stack.begin() + offset);
    _state.erase(_state.begin() + offset);
    return entry;
}

bool UINavStackScene::holds(const Ref<UIDocument>& document) const {
    return std::ranges::find(_stack, document) != _stack.end();
}

Ref<UIDocument> UINavStackScene::coverTop() {
    const Ref<UIDocument> top = topDocument();
    if (!top)
        return nullptr;
    OnHide(top);
    top->Hide();
    return top;
}

bool UINavStackScene::revealTop() {
    const Ref<UIDocument> top = topDocument();
    OnShow(top);
    if (!top || top != topDocument())
        return false;
    top->Show();
    if (top != topDocument())
        return false;
    updateNavScene(top);
    // Showing a page again puts it in front, and a popup that opened while the page was covered stays above it.
    Popup::PullAllToFront();
    return true;
}

void UINavStackScene::returnToTop() {
    const std::optional<std::string> name = getCurrentDocumentName();
    if (!revealTop())
        return;
    selectTabOfStack(_stack);
    postTitle(kSceneDidPopToDocument, *name);
}

void UINavStackScene::popDocument() {
    if (!_stack.empty()) {
        const auto [document, record] = take(_stack.size() - 1);
        OnHide(document);
        onPopDocumentFromStack(record);
        closeDocument(document);
        removeDocument(document);
    }
    if (_stack.empty())
        onDocumentStackEmpty();
    else if (isActiveScene())
        returnToTop();
    if (cancelCursorsOnClose)
        input::Input::GetInstance().cancelCursors();
}

bool UINavStackScene::closeDownTo(const std::optional<std::string>& name) {
    bool closedAny = false;
    while (_stack.size() > 1 && _state.back().document_name != name) {
        closeDocument(take(_stack.size() - 1).document);
        closedAny = true;
    }
    return closedAny;
}

void UINavStackScene::dropClosedDocuments() {
    const Ref<UIDocument> top = topDocument();
    std::vector<Entry> closed;
    for (std::size_t index = _stack.size(); index-- > 0;) {
        if (_stack[index]->IsUnloaded())
            closed.push_back(take(index));
    }
    if (closed.empty())
        return;
    for (const Entry& entry : closed) {
        trackPop();
        removeDocument(entry.document);
        onPopDocumentFromStack(entry.record);
    }
    if (!_stack.empty() && topDocument() != top && isActiveScene())
        returnToTop();
}

void UINavStackScene::popToRootDocument() {
    if (closeDownTo(std::nullopt) && revealTop())
        selectTabOfStack(_stack);
}

void UINavStackScene::popToDocument(std::string_view name) {
    if (closeDownTo(std::string(name)))
        returnToTop();
}

void UINavStackScene::popPastDocument(std::string_view name) {
    closeDownTo(std::string(name));
    popDocument();
}

void UINavStackScene::popDocumentReferenceOnly() {
    if (!_stack.empty())
        take(_stack.size() - 1);
}

void UINavStackScene::closeDocument(const Ref<UIDocument>& document) {
    if (!document)
        return;
    document->Close();
    if (_tracksClosing)
        trackPop();
}

void UINavStackScene::trackPush(std::string_view document) {
    DiagnosticsHooks::GetInstance().trackDocumentPush(getName(), document);
    ++_trackedPages;
}

void UINavStackScene::trackPop() {
    // Only pages pushed since the scene last took the screen are in the record.
    if (_trackedPages == 0)
        return;
    --_trackedPages;
    DiagnosticsHooks::GetInstance().trackDocumentPop(getName());
}

void UINavStackScene::closeAllDocuments() {
    const bool topFirst = NavStackSceneVariant::GetInstance().REVERSE_CLOSE_ALL;
    while (!_stack.empty()) {
        const Ref<UIDocument> document = take(topFirst ? _stack.size() - 1 : 0).document;
        OnHide(document);
        closeDocument(document);
        removeDocument(document);
    }
}

bool UINavStackScene::replayNavStackState(NavStackState saved) {
    if (saved.empty())
        return false;
    closeAllDocuments();
    for (const NavStackRecord& record : saved) {
        pushDocument(record.document_name, record.params);
        last_scene = record.last_scene;
    }
    return true;
}

void UINavStackScene::onPushDocumentToStack(const std::string& name) {
    postTitle(kSceneDidPushDocument, name);
}

void UINavStackScene::onPopDocumentFromStack(const NavStackRecord& record) {
    postTitle(kSceneDidPopDocument, record.document_name);
}

std::optional<std::string> UINavStackScene::getCurrentDocumentName() const {
    return _state.empty() ? std::nullopt : std::optional(_state.back().document_name);
}

Ref<UIDocument> UINavStackScene::getDocumentInStack(std::string_view name) const {
    for (std::size_t index = 0; index < _state.size(); ++index) {
        if (_state[index].document_name == name)
            return _stack[index];
    }
    return nullptr;
}

std::optional<UINavSearch> UINavStackScene::findElementInStack(const std::vector<std::string>& idPath) const {
    for (auto document = _stack.rbegin(); document != _stack.rend(); ++document) {
        if (const Ref<rml::Element> element = (*document)->GetChildByIdPath(idPath))
            return UINavSearch{element, *document};
    }
    return std::nullopt;
}

void UINavStackScene::prepareStackWithId(std::string_view id) {
    for (const Ref<UIDocument>& document : std::vector(_stack))
        callScript(document, "scrollToElement", id);
}

void UINavStackScene::printAllDocNamesInStack() const {
    for (const NavStackRecord& record : _state)
        log::info("Document Name: %s", record.document_name);
}

Ref<ViewModel> UINavStackScene::loadMVCTopBar(std::string_view viewName) {
    removeTopBar();
    _topNavBar = SceneManager::GetInstance().getUIContext().loadDocument(PageView::GetRmlFilename(viewName));
    if (_topNavBar)
        _topNavBarView = PageView::BindView(_topNavBar, viewName);
    return _topNavBarView;
}

void UINavStackScene::removeTopBar() {
    _topNavBarView.reset();
    if (const Ref<UIDocument> bar = std::exchange(_topNavBar, nullptr))
        bar->Close();
}

void UINavStackScene::showTopBar() {
    if (_topNavBar)
        _topNavBar->Show();
}

void UINavStackScene::hideTopBar() {
    if (_topNavBar)
        _topNavBar->Hide();
}

Ref<rml::Element> UINavStackScene::getElementFromNavBar(std::string_view id) const {
    if (!_topNavBar)
        return nullptr;
    // The bar's body is the document itself, which a search of its descendants would miss.
    if (!id.empty() && _topNavBar->GetId() == id)
        return _topNavBar;
    return _topNavBar->GetElementById(id);
}

double UINavStackScene::getTopBarHeight() const {
    const Value getTotalHeight = _topNavBarView ? _topNavBarView->get("getTotalHeight") : Value();
    return getTotalHeight.isFunction() ? getTotalHeight(_topNavBarView).number() : _topBarClientHeight;
}

void UINavStackScene::updateNavScene(const Ref<UIDocument>& document, const Value& config) {
    if (!document)
        return;
    // The caller may have passed an element of the stack, which the page's functions can change.
    const Ref<UIDocument> page = document;
    if (page->GetSourceURL() != _lastDocumentUrl) {
        _lastDocumentUrl = page->GetSourceURL();
        SetMetricsTag(*_lastDocumentUrl);
    }
    if (!isActive())
        return;

    const Value description = config ? config : page->GetScope();
    const Value getTopTitle = description["getTopTitle"_k];
    const Value answer = getTopTitle.isFunction() ? getTopTitle() : Value();
    const Value title = answer ? answer : Value("");
    updateTopBar(page, description, title);
    postTitle(kSceneUpdatedDocument, textOfTitle(title));
}

void UINavStackScene::updateTopBar(const Ref<UIDocument>& document, const Value&, const Value&) {
    updateDocumentDimension(document);
}

void UINavStackScene::updateDocumentDimension(const Ref<UIDocument>& document, double heightFactor) {
    _topBarClientHeight = getTopBarHeight();
    const auto dimension = NavUtil::GetDocumentDimension(_topBarClientHeight, document->GetSourceURL());
    if (_topNavBar)
        _topNavBar->SetProperty("top", points(dimension.nav_bar_top_offset));
    document->SetProperty("top", points(dimension.nav_bar_top_offset + dimension.top));
    document->SetProperty("height", points(dimension.doc_height * heightFactor));
    if (NavStackSceneVariant::GetInstance().isHorizontalGame)
        addNotches(document);
    else
        document->SetProperty("overflow", "hidden");
    document->UpdateLayout();

    if (_topNavBar)
        _topNavBar->PullToFront();
    HudHooks::GetInstance().pullBottomBarToFront();
}

} // namespace veldrane
