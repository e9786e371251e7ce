/*
 * Serves clones of a private copy of the element, taken at construction, so callers can change
 * what they receive without altering the template.
 */
#include "framework/ui/views/tables/TemplateComponent.h"

#include "framework/ui/lists/LazyViewWatcherAdapter.h"

namespace veldrane {

Ref<rml::Element> TemplateComponent::createElement(const Value& templateId) const {
    // Ids count from 1 but GetChild counts from 0, so id 3 reads child 2; 0 and negative ids skip
    // the lookup.
    const int position = templateId.integer();
    const Ref<rml::Element> child =
        position >= 1 ? _template->GetChild(static_cast<std::size_t>(position - 1)) : nullptr;
    return (child ? child : _template)->Clone();
}

rml::ElementMap TemplateComponent::getTemplates() const {
    rml::ElementMap templates = LazyViewWatcherAdapter::KeyTemplates(_template->Children());
    for (auto& [id, entry] : templates) {
        const Ref<rml::Element> wrapper = _template->GetOwnerDocument()->CreateElement("div");
        // Wraps a clone, since appending the entry itself would take the child out of the
        // template.
        wrapper->AppendChild(entry->Clone());
        entry = wrapper;
    }
    return templates;
}

void TemplateComponent::unbind() {
    const Ref<rml::Document> document = element() ? element()->GetOwnerDocument() : nullptr;
    if (document && !document->GetScope()["closing"_k])
        element()->replaceNodes(_template->Clone()->takeNodes());
    ViewComponent::unbind();
}

} // namespace veldrane
