#pragma once

#include "framework/ui/views/core/ViewBinding.h"

namespace veldrane {

/// Ties a property to an attribute, by default the one of the same name.
class AttributeBinding final : public LiftValueBinding {
public:
    AttributeBinding(ViewModel& model, Key property, std::string_view attribute = {})
        : LiftValueBinding(model, property), _attribute(attribute.empty() ? property.text() : attribute) {}

private:
    Ref<ComponentInterface> createComponent(rml::Element& element) override;

    std::string _attribute;
};

class ImageBinding final : public CompoundBinding {
public:
    static constexpr Key SRC_PROPERTY = "src"_k;
    static constexpr Key MODE_PROPERTY = "mode"_k;
    static constexpr Key ANIM_SPEED_PROPERTY = "anim_speed"_k;
    static constexpr Key ANIM_LOOP_PROPERTY = "anim_loop"_k;

    explicit ImageBinding(ViewModel& model);
};

/// Hands the address and the playback flags to the element as attributes.
class VideoBinding final : public CompoundBinding {
public:
    explicit VideoBinding(ViewModel& model);
};

} // namespace veldrane
