/*
 * Loads documents as plain pages, stack pages, iframes or popups, and binds a view's models to
 * them. Most openers make the model first, because its child ids travel in the params for the
 * document to search, then load the document and pass both to `Bind`. `Bind` makes a `Page`, whose
 * copies sit in the document's load and unload listeners and drive the model from then on. The
 * close function differs by opener: it closes the document, goes back in a scene or pops the
 * stack.
 */
#include "framework/ui/views/PageView.h"

#include "base/Errors.h"
#include "base/Log.h"
#include "framework/scene/SceneManager.h"
#include "framework/scene/navigation/DocumentStack.h"
#include "framework/scene/navigation/UINavScene.h"
#include "framework/ui/documents/UIDocument.h"
#include "framework/ui/views/MVCView.h"
#include "framework/ui/widgets/CommonPopups.h"
#include "framework/ui/widgets/Popup.h"
#include "platform/app/ZRNotificationCenter.h"

namespace veldrane {
namespace {

/// One model's stay in one document.
struct Page {
    void load() const;
    void reload() const;
    void unload() const;

    // Both references are weak because the document's listeners hold copies of the page; strong
    // ones would let the document keep itself alive.
    Weak<rml::Element> element;
    Weak<rml::Document> document;
    // Strong, so the listeners' copies of the page keep the model alive.
    Ref<ViewModel> model;
    PageView::CloseFunction closeFunction;
    rml::ElementMap elements;
};

void Page::load() const {
    const Ref<rml::Document> owner = document.lock();
    // The close function and the params are set before the bind, so that bind handlers can already
    // use them.
    model->setCloseFunction(closeFunction);
    model->setParams(owner->GetData());
    model->bind(element.lock(), elements);
    // A bind handler may have ended the model's stay, for example by closing the document. The
    // model must then not be put back into the scope or receive load and show events.
    if (model->isCleanedUp())
        return;
    owner->GetScope().set(kViewModelSlot, model);
    model->fireEvent(*make<LoadEvent>(owner->GetData()));
    model->fireEvent(*make<ShowEvent>());
}

void Page::reload() const {
    if (element.expired())
        return;
    // A model with a view name gets its bindings built anew. `Instance` works on the model passed
    // as its base, so the result can be ignored. A model without a name is just bound again as it
    // is.
    if (const std::string viewName = model->getViewName(); !viewName.empty()) {
        ViewModel::PrepareModel(*model);
        MVCView::Instance(viewName, model);
    }
    load();
}

// Undoes `load` in a fixed order: the scope lets go of the model, the model unbinds, `onClose`
// runs, the unload event follows, and the cleanup comes last so that the handlers before it still
// find the model's contents.
void Page::unload() const {
    Value& scope = document.lock()->GetScope();
    scope.set(kViewModelSlot, {});
    scope.set("closing"_k, true);
    model->unbind();
    // Taking the callback out before calling it means it runs at most once, even if it leads to
    // another close.
    if (const auto onClose = std::exchange(model->onClose, nullptr))
        protect(onClose);
    protect([this] { model->fireEvent(*make<UnloadEvent>()); });
    model->_cleanupAll();
}

// The callback keeps a plain pointer under the document's `guard`. A `Ref` would make the
// document's own model hold the document.
PageView::CloseFunction closing(const Ref<rml::Document>& document) {
    return document->guard([closed = document.get()] { closed->Close(); });
}

PageView::CloseFunction goingBackIn(const Ref<SceneBase>& scene) {
    return scene->guard([left = scene.get()] { left->onBackPressed(); });
}

Ref<ViewModel> bindDocument(const Ref<rml::Document>& document, const Ref<ViewModel>& model,
                            PageView::CloseFunction closeFunction) {
    return PageView::Bind(document, model, std::move(closeFunction), document->GetSearchedElements());
}

// Notices and errors share one document and differ only in the view whose model is bound to it.
Ref<ViewModel> loadNotice(std::string_view viewName, const Value& title, const Value& content) {
    return PageView::LoadModal(viewName, {{"title", title}, {"content", content}}, "v_ok_popup.rml");
}

} // namespace

PageView& PageView::setRmlFile(std::string_view rmlFile) {
    _rmlFile = rmlFile;
    return *this;
}

PageView& PageView::setPushRoot(bool pushRoot) {
    _pushRoot = pushRoot;
    return *this;
}

PageView& PageView::setTitle(Value title) {
    _title = std::move(title);
    return *this;
}

// The loading notification goes out once the document exists but before the model is bound. The
// closing one is posted by the wrapped close function, after the close itself, so a document that
// goes away without that function posts none.
Ref<ViewModel> PageView::load(Value params, CloseFunction closeFunction, const Ref<SceneBase>& scene) const {
    const Ref<ViewModel> model = MVCView::Instance(_viewName);
    const std::string file = getRmlFile();
    const Ref<rml::Document> document =
        SceneManager::GetInstance().getUIContext().loadDocument(file, AddIDSearchParams(std::move(params), *model));
    if (!document)
        return model;
    ZRNotificationCenter::GetInstance().post(kLoadingNotification, {{"name", file}});

    if (!closeFunction)
        closeFunction = scene ? goingBackIn(scene) : closing(document);
    return bindDocument(document, model, [closeFunction = std::move(closeFunction), file] {
        closeFunction();
        ZRNotificationCenter::GetInstance().post(kClosingNotification, {{"name", file}});
    });
}

Ref<ViewModel> PageView::push(Value params, const Ref<SceneBase>& scene) const {
    const Ref<ViewModel> model = MVCView::Instance(_viewName);
    // Empty when there is no scene or when the scene is not a navigation stack; the bar update
    // below then falls back to the navigation scene.
    const Ref<UINavStackScene> stack = scene.as<UINavStackScene>();
    params = AddIDSearchParams(std::move(params), *model);
    const Ref<rml::Document> document =
        _pushRoot ? pushRootDocument(getRmlFile(), params, stack) : pushDocument(getRmlFile(), params, stack);
    if (!document)
        return model;

    // The bar's title and info text are read through these functions, so they have to be in the
    // scope before `updateNavScene`. They hold copies, and a later `setTitle` does not change a
    // page already pushed.
    document->GetScope().set("getTopTitle"_k, Value::function([title = _title] { return title; }));
    document->GetScope().set("getTopInfoText"_k, Value::function([params] { return params["info_text"_k]; }));
    // The stack drew its bar when the page arrived, before the page's title was known. A page pushed without a
    // scene of its own lands on the navigation scene.
    const Ref<UINavStackScene> shownOn = stack ? stack : Ref<UINavStackScene>(UINavScene::GetInstance());
    // When another document is on top by now, the bar belongs to that one and is left alone.
    if (shownOn && shownOn->topDocument() == document)
        shownOn->updateNavScene(document);
    // A given scene handles the close through its back action, even if it is not a navigation
    // stack.
    return bindDocument(document, model, scene ? goingBackIn(scene) : CloseFunction(popDocument));
}

Ref<ViewModel> PageView::loadIframe(const Frame& iframe, Value params, CloseFunction closeFunction,
                                    const InitFunction& init) const {
    if (_viewName.empty()) {
        iframe.element->LoadDocument("");
        return {};
    }
    const Ref<ViewModel> model = MVCView::Instance(_viewName);
    const Ref<rml::Document> loaded =
        iframe.element->LoadDocument(getRmlFile(), AddIDSearchParams(std::move(params), *model));
    // When the load returns nothing, the model is bound to whatever document the frame holds. That
    // document was not searched for this model's ids, so `Bind` then gets an empty element map.
    const Ref<rml::Document> content = loaded ? loaded : iframe.element->GetContentDocument();
    if (!content)
        return model;
    if (!closeFunction)
        closeFunction = closing(content);
    // Runs only when there is a document to bind, and early enough for `init` to set callbacks
    // that the bind will fire.
    if (init)
        init(*model);
    return Bind(content, model, std::move(closeFunction), loaded ? loaded->GetSearchedElements() : rml::ElementMap());
}

Ref<ViewModel> PageView::Load(std::string_view viewName, Value params, std::string_view rmlFile,
                              CloseFunction closeFunction, const Ref<SceneBase>& scene) {
    return PageView(viewName).setRmlFile(rmlFile).load(std::move(params), std::move(closeFunction), scene);
}

// Without a close function of the caller's own, closing runs the active scene's back action.
Ref<ViewModel> PageView::LoadOnActiveScene(std::string_view viewName, Value params, std::string_view rmlFile,
                                           CloseFunction closeFunction) {
    return Load(viewName, std::move(params), rmlFile, std::move(closeFunction),
                SceneManager::GetInstance().getActiveScene());
}

Ref<ViewModel> PageView::Push(Value title, std::string_view viewName, Value params, std::string_view rmlFile,
                              const Ref<SceneBase>& scene) {
    return PageView(viewName).setTitle(std::move(title)).setRmlFile(rmlFile).push(std::move(params), scene);
}

Ref<ViewModel> PageView::PushOnActiveScene(Value title, std::string_view viewName, Value params,
                                           std::string_view rmlFile) {
    return Push(std::move(title), viewName, std::move(params), rmlFile, SceneManager::GetInstance().getActiveScene());
}

Ref<ViewModel> PageView::LoadIframe(std::string_view viewName, const Frame& iframe, Value params,
                                    std::string_view rmlFile, CloseFunction closeFunction, const InitFunction& init) {
    return PageView(viewName).setRmlFile(rmlFile).loadIframe(iframe, std::move(params), std::move(closeFunction), init);
}

// Does not go through `Bind`: the params are set on the model directly, and no load or unload
// listeners or close function are installed.
Ref<ViewModel> PageView::LoadSimpleIframe(std::string_view viewName, const Frame& iframe, Value params,
                                          std::string_view rmlFile) {
    const Ref<ViewModel> model = MVCView::Instance(viewName);
    model->setParams(std::move(params));
    iframe.element->SetAttribute("src", GetRmlFilename(viewName, rmlFile));
    const Ref<rml::Document> content = iframe.element->GetContentDocument();
    if (!content)
        return model;
    model->bind(content);
    // The handler lives in the model, so it holds the frame weakly and does nothing once the frame
    // is gone.
    model->on<UnbindEvent>([frame = Weak<rml::Element>(iframe.element)] {
        if (const Ref<rml::Element> element = frame.lock())
            element->SetAttribute("src", "");
    });
    return model;
}

Ref<ViewModel> PageView::LoadPopup(std::string_view viewName, Value params, std::string_view rmlFile,
                                   rml::FocusStyle focusStyle, bool fixedZIndex) {
    const Ref<ViewModel> model = MVCView::Instance(viewName);
    return LoadPopupWithModel(GetRmlFilename(viewName, rmlFile), model, AddIDSearchParams(std::move(params), *model),
                              focusStyle, fixedZIndex);
}

Ref<ViewModel> PageView::LoadModal(std::string_view viewName, Value params, std::string_view rmlFile,
                                   bool fixedZIndex) {
    return LoadPopup(viewName, std::move(params), rmlFile, rml::FocusStyle::Modal, fixedZIndex);
}

// Passes the params on as they are. A caller with a model of its own has to run
// `AddIDSearchParams` first if the document should search for the child ids, as `LoadPopup` does.
Ref<ViewModel> PageView::LoadPopupWithModel(std::string_view rmlFile, const Ref<ViewModel>& model, Value params,
                                            rml::FocusStyle focusStyle, bool fixedZIndex) {
    const Ref<rml::Document> document = Popup::Load(rmlFile, std::move(params), focusStyle, fixedZIndex);
    return document ? bindDocument(document, model, closing(document)) : model;
}

// Popups are found by file, not by view. `PopupError` opens "v_ok_popup.rml", so asking for
// "error_popup" without that file looks for "v_error_popup.rml" instead.
Ref<ViewModel> PageView::GetPopup(std::string_view viewName, std::string_view rmlFile) {
    const std::string file = GetRmlFilename(viewName, rmlFile);
    const Ref<rml::Document> document = Popup::GetPopup(file);
    if (!document)
        return {};
    const Ref<ViewModel> model = getViewModel(*document);
    if (!model)
        log::warning("%s document %s loaded, but no view is set", viewName, file);
    return model;
}

Ref<ViewModel> PageView::PopupNotice(const Value& content, const Value& title) {
    return loadNotice("ok_popup", title ? title : CommonPopups::kNoticeTitle, content);
}

Ref<ViewModel> PageView::PopupError(const Value& content, const Value& title) {
    return loadNotice("error_popup", title ? title : "error_title", content);
}

Ref<ViewModel> PageView::PlayModalVideo(std::string_view url, std::function<void(bool)> closeCallback,
                                        std::function<void()> startedCallback) {
    Value params = {{"url", url}};
    // A callback is put into the params only when there is one, so an absent key means that nobody
    // is listening.
    if (closeCallback)
        params.set("close_callback"_k,
                   Value::function([closeCallback](Arguments skipped) { closeCallback(skipped[0].truthy()); }));
    if (startedCallback)
        params.set("started_callback"_k, Value::function(std::move(startedCallback)));
    return LoadModal("video", params);
}

Ref<ViewModel> PageView::BindView(const Ref<rml::Element>& element, std::string_view viewName,
                                  CloseFunction closeFunction) {
    const Ref<ViewModel> model = MVCView::Instance(viewName);
    // Only a document can be searched by id here; for any other element the map stays empty.
    const Ref<rml::Document> document = element.as<rml::Document>();
    return Bind(element, model, std::move(closeFunction),
                document ? document->GetElementsByIds(model->childIds()) : rml::ElementMap());
}

Ref<ViewModel> PageView::Bind(const Ref<rml::Element>& element, const Ref<ViewModel>& model,
                              CloseFunction closeFunction, const rml::ElementMap& elements) {
    // An element outside a document, or in one already unloaded, would never get an unload event
    // to end the page, so its model stays unbound.
    const Ref<rml::Document> document = element->GetOwnerDocument();
    if (!document || document->IsUnloaded())
        return model;
    const Page page{element, document, model, std::move(closeFunction), elements};
    Connections& listeners = model->pageListeners();
    // Drops the listeners of an earlier bind. Otherwise the previous document's unload would still
    // clean up a model that has moved to a new one.
    listeners.clear();
    listeners += document->AddEventListener("load", [page](rml::Event&) { page.reload(); });
    listeners += document->AddEventListener("unload", [page](rml::Event&) { page.unload(); });
    // The listeners are in place before the first load, so that a document closed during the bind
    // can still unload its page. The model is returned however the load ends.
    protect([&] { page.load(); });
    return model;
}

// "shop" gives "v_shop.rml"; a file that is passed in is used unchanged, with no prefix or ending
// added.
std::string PageView::GetRmlFilename(std::string_view viewName, std::string_view rmlFile) {
    return rmlFile.empty() ? MVCView::GetViewFilename(viewName) + ".rml" : std::string(rmlFile);
}

Value PageView::AddIDSearchParams(Value params, const ViewModel& model) {
    // A model with children "title" and "ok" adds a list of those two ids. Params of another kind,
    // such as a number, cannot hold the key and pass through unchanged.
    if (!model.children().empty() && (params.isAbsent() || params.isTable()))
        params.set("id_search"_k, Value::listOf(model.childIds()));
    return params;
}

} // namespace veldrane
