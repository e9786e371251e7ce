#pragma once

#include "framework/ui/views/core/ViewBinding.h"

namespace veldrane {

/// Shows a property as the element's text: translated, except in a `val` or with "donttranslate".
///
/// Tags take effect in a `Markup` value, and in a translation on an element with "rml-set". Those of any other text
/// show as they stand.
class LabelBinding final : public LiftValueBinding {
public:
    static constexpr Key MARQUEE_SPEED_PROPERTY = "marquee_speed"_k;

    using LiftValueBinding::LiftValueBinding;

    void bind(rml::Element& element) override;

private:
    Ref<ComponentInterface> createComponent(rml::Element& element) override;
};

} // namespace veldrane
