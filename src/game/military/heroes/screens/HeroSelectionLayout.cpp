/*
 * Opens the hero selection page, keeps the bottom bar hidden meanwhile and reports the result when
 * the page unloads. init pushes the document, binds the view model to it and stores the layout in
 * the runtime's OpenLayout slot, where the static methods find it. Confirming only replaces the
 * payload and pops the page; the unload event that follows runs onUnload, which restores the bar
 * and calls the opener.
 */
#include "game/military/heroes/screens/HeroSelectionLayout.h"

#include "framework/scene/HudHooks.h"
#include "framework/scene/navigation/DocumentStack.h"
#include "framework/ui/views/MVCView.h"
#include "framework/ui/views/PageView.h"
#include "platform/rml/Document.h"

namespace veldrane {

namespace {

struct OpenLayout {
    Ref<HeroSelectionLayout> layout;
};

void showBottomBar(bool visible) {
    HudHooks::GetInstance().setVisible(HudPiece::NavBar, visible);
}

} // namespace

HeroSelectionLayout::HeroSelectionLayout(Value params, Callback callback)
    : _params(std::move(params)), _callback(std::move(callback)) {
    const Value selected = _params["selected_hero_ids"_k];
    // The payload starts as the heroes passed in, so leaving the page without confirming returns
    // that selection unchanged, or an empty map if none was given.
    _payload = selected.isPresent() ? Value{{"hero_ids", selected}} : Value::map();
    // Has to be read before init hides the bar, or close could not tell whether to bring it back.
    _bottomBarWasVisible = HudHooks::GetInstance().isBottomBarVisible();
}

void HeroSelectionLayout::init() {
    const Ref<rml::Document> document = pushDocument(kDocument, Value::map());
    // Without a document no unload event can follow, so the opener is answered here with the
    // initial payload, and this layout does not become the current one.
    if (!document) {
        _callback(_payload);
        return;
    }
    _document = document;
    Value& scope = document->GetScope();
    scope.set("top_bar_config"_k, {{"title", "hero_selection"}, {"info_text", _params["info_text"_k]}});
    scope.set("onShow"_k, Value::function([] { ResumeCallback(); }));
    _unload = document->AddEventListener("unload", [this](rml::Event&) { onUnload(); });

    _model = MVCView::Instance(kView);
    _model->setParams(_params);
    PageView::Bind(document, _model);
    _model->addEventHandler("confirm", [this](const Value& payload) {
        _payload = payload;
        // Its own page, whatever was pushed over it since.
        if (_document.lock()) {
            // Pages above this one go first; the second call then removes the selection page
            // itself.
            popToDocument(kDocument);
            popDocument();
        }
    });
    Runtime::get<OpenLayout>().layout = Ref<HeroSelectionLayout>(this);
    ResumeCallback();
    showBottomBar(false);
}

void HeroSelectionLayout::onUnload() {
    // close may drop the reference held in OpenLayout, so this one keeps the layout alive until
    // the callback has returned.
    const Ref<HeroSelectionLayout> self(this);
    if (_model)
        _model->unbind();
    // The slot is cleared before the callback runs, so a callback that opens another selection
    // does not have its new layout cleared afterwards.
    close();
    if (const Callback callback = std::exchange(_callback, {}))
        callback(_payload);
}

Ref<HeroSelectionLayout> HeroSelectionLayout::CurrView() {
    return Runtime::get<OpenLayout>().layout;
}

void HeroSelectionLayout::ResumeCallback() {
    const Ref<HeroSelectionLayout> layout = CurrView();
    if (!layout)
        return;
    showBottomBar(false);
    if (const Ref<rml::Document> document = layout->_document.lock())
        document->Show();
}

void HeroSelectionLayout::Hide() {
    const Ref<HeroSelectionLayout> layout = CurrView();
    if (!layout)
        return;
    if (const Ref<rml::Document> document = layout->_document.lock())
        document->Hide();
}

void HeroSelectionLayout::resetAnim() {
    if (const Ref<rml::Document> document = _document.lock()) {
        for (const char* name : {"anim_in", "anim_out", "levelupPopupOpened", "levelupPopupClosed"})
            document->SetClass(name, false);
    }
}

void HeroSelectionLayout::close() {
    if (_bottomBarWasVisible)
        showBottomBar(true);
    // A layout opened later may already hold the slot; only the layout's own entry is removed.
    if (CurrView().get() == this)
        Runtime::get<OpenLayout>().layout = nullptr;
}

} // namespace veldrane
