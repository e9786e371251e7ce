#pragma once

#include "framework/ui/views/core/ViewBinding.h"

namespace veldrane {

/// Ties a property to an attribute, by default the one of the same name.
class AttributeBinding final : public LiftValueBinding {
public:
    AttributeBinding(ViewModel& model, const std::string& property, const std::string& attribute = {})
        : LiftValueBinding(model, property), _attribute(attribute.empty() ? property : attribute) {}

private:
    Ref<ComponentInterface> createComponent(rml::Element& element) override;

    std::string _attribute;
};

class ImageBinding final : public CompoundBinding {
public:
    static constexpr const char* SRC_PROPERTY = "src";
    static constexpr const char* MODE_PROPERTY = "mode";
    static constexpr const char* ANIM_SPEED_PROPERTY = "anim_speed";
    static constexpr const char* ANIM_LOOP_PROPERTY = "anim_loop";

    explicit ImageBinding(ViewModel& model);
};

/// Hands the address and the playback flags to the element as attributes.
class VideoBinding final : public CompoundBinding {
public:
    explicit VideoBinding(ViewModel& model);
};

} // namespace veldrane
