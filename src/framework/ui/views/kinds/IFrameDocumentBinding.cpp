#include "framework/ui/views/kinds/IFrameDocumentBinding.h"

#include "framework/ui/views/PageView.h"

namespace veldrane {
namespace {

class IFrameDocumentComponent final : public ValueComponent {
public:
    using ValueComponent::ValueComponent;

    void loadSubview(std::string_view fileName) { element()->LoadDocument(fileName); }
    Ref<rml::Document> getPageElement() const { return element()->GetContentDocument(); }
    std::string getPageName() const { return getPageElement() ? getPageElement()->GetSourceURL() : ""; }
    rml::ElementMap getChildElements(const std::vector<std::string>& ids) const {
        return getPageElement() ? getPageElement()->GetElementsByIds(ids) : rml::ElementMap();
    }

private:
    void updateElement(const std::string& text, const Value& /*value*/) override { loadSubview(text); }
};

} // namespace

Ref<ComponentInterface> IFrameDocumentBinding::createComponent(rml::Element& element) {
    return make<IFrameDocumentComponent>(element);
}

void IFrameDocumentBinding::bind(rml::Element& element) {
    ContentBinding::bind(element);
    if (component())
        bindPage();
}

void IFrameDocumentBinding::setValue(Key key, const Value& value) {
    if (!value || !hasComponent())
        return;
    if (component<IFrameDocumentComponent>()->getPageName() != value.text()) {
        leavePage();
        ContentBinding::setValue(key, value);
    }
    bindPage();
}

/// Each load makes a new document, and the unload of the old one would end the model for good.
void IFrameDocumentBinding::leavePage() {
    withModelAlone([](ViewModel& model) {
        model.pageListeners().clear();
        if (!model.hasImpl())
            return;
        model.unbind();
        model.fireEvent(*make<UnloadEvent>());
    });
}

void IFrameDocumentBinding::bindPage() {
    if (!hasComponent())
        return;
    const Ref<IFrameDocumentComponent> frame = component<IFrameDocumentComponent>();
    const Ref<rml::Document> page = frame->getPageElement();
    if (page && viewModel()->getImpl() != page)
        withModelAlone(
            [&](ViewModel& model) { PageView::Bind(page, &model, {}, frame->getChildElements(model.childIds())); });
}

} // namespace veldrane
