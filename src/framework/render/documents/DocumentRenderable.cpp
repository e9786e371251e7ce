/*
 * Loads a document through the parent scene, binds a view to it if the source names one, and
 * attaches the elements of child renderables to it. Showing and hiding are passed on to that view
 * as events. The top bar is such a document with a fixed source, whose back button is announced
 * through the notification center.
 */
#include "framework/render/documents/DocumentRenderable.h"

#include "framework/engine/Localizator.h"
#include "framework/render/documents/MixedRenderer.h"
#include "framework/render/documents/MixedSceneRenderable.h"
#include "framework/ui/views/MVCView.h"
#include "framework/ui/views/PageView.h"
#include "framework/ui/views/View.h"
#include "platform/app/ZRNotificationCenter.h"

namespace veldrane {

namespace {

// Links the registration of the view class to the source in the constructor, so both must use the
// same name.
constexpr const char* kTopBarView = "replayable_top_nav_bar";

class TopNavBarView final : public View {
public:
    static ViewDeclaration Elements() { return {{"nav_back_btn"}}; }

private:
    void onInit() override {
        child("nav_back_btn").onClick([] { ZRNotificationCenter::GetInstance().post(TopNavBar::EVENT_BACK_CLICKED); });
    }
};

template <class Event> void tell(const Ref<ViewModel>& view) {
    // A source without a view name leaves this null.
    if (view)
        view->fireEvent(*make<Event>());
}

} // namespace

void DocumentRenderable::onShow() {
    tell<ShowEvent>(_view);
}

void DocumentRenderable::onHide() {
    tell<HideEvent>(_view);
}

// Limits children to proxies and renderables with an element, since loading a child appends its
// element to the document.
bool DocumentRenderable::validateChildType(const InheritableNode& child) const {
    return isInClassSet<BasicRenderableProxy, RocketRenderable>(child);
}

void DocumentRenderable::initialize(Renderer* renderer) {
    const Ref<rml::Document> document =
        getParent().as<MixedSceneRenderable>()->loadDocument(_source.ref, _source.params);
    // Without a document there is no engine object, no view and no renderer setup.
    if (!document)
        return;
    setZrObject(document);
    if (!_source.view_ref.empty())
        _view = PageView::BindView(document, _source.view_ref);
    Ref(renderer).as<MixedRenderer>()->setupRocketRenderer(*this);
}

void DocumentRenderable::cleanup() {
    // Only a document that was loaded is given back. This has to come first, because it needs the
    // source's name and the engine object, which the steps below clear.
    if (const auto scene = getParent().as<MixedSceneRenderable>(); scene && getDocument())
        scene->unloadDocument(_source.ref);
    _source = {};
    _view.reset();
    BasicRenderable::cleanup();
}

void DocumentRenderable::loadNode(BasicRenderable& renderable) {
    getDocument()->AppendChild(renderable.getZrObject<rml::Element>());
}

void DocumentRenderable::unloadNode(BasicRenderable& renderable) {
    getDocument()->RemoveChild(renderable.getZrObject<rml::Element>());
}

void TopNavBar::RegisterView() {
    MVCView::Register<TopNavBarView>(kTopBarView);
}

TopNavBar::TopNavBar(const Value& title, Children children)
    : DocumentRenderable({.ref = "replayable_top_nav_bar.rml", .view_ref = kTopBarView}, std::move(children)) {
    updatePageTitle(title);
}

void TopNavBar::updatePageTitle(const Value& title) {
    // An empty title leaves the bar's text as it is. The title is captured by value because the
    // callback may outlive the caller's reference.
    if (title)
        whenReady<rml::Document>([title](rml::Document& bar) { bar.SetElementText("bar_title", localize(title)); });
}

void TopNavBar::updateVisibility(const std::string& elementName, bool visibility) {
    whenReady<rml::Document>([=](rml::Document& bar) {
        // A name that the document does not contain is ignored.
        if (const Ref<rml::Element> element = bar.GetElementById(elementName))
            element->SetClass(rml::Element::kHideClass, !visibility);
    });
}

} // namespace veldrane
