#pragma once

#include "framework/ui/views/core/ContentBinding.h"

namespace veldrane {

/// Binds a subview, as a page, to the document in an `iframe`: the one that is there, and each that "src" names.
class IFrameDocumentBinding final : public ContentBinding {
public:
    explicit IFrameDocumentBinding(ViewModel& model) : ContentBinding(model, "IFrameDocumentBinding") {}

    void bind(rml::Element& element) override;

private:
    Ref<ComponentInterface> createComponent(rml::Element& element) override;
    void setValue(Key key, const Value& value) override;
    void leavePage();
    void bindPage();
};

} // namespace veldrane
