#pragma once

#include "framework/ui/views/core/ViewComponent.h"
#include "platform/rml/Document.h"

namespace veldrane {

/// Hands out copies of an element's children as cells. Unbinding puts the children back, so that the element can be
/// bound again.
class TemplateComponent final : public ViewComponent {
public:
    explicit TemplateComponent(rml::Element& element) : ViewComponent(element), _template(element.Clone()) {}

    /// A copy of the child at that position, from 1. For any other id, a copy of the whole element.
    Ref<rml::Element> createElement(const Value& templateId = {}) const;
    /// In the form that list views take.
    rml::ElementMap getTemplates() const;
    int getTemplateCount() const { return static_cast<int>(_template->GetNumChildren()); }

    void unbind() override;

private:
    Ref<rml::Element> _template;
};

} // namespace veldrane
