#pragma once

#include "framework/ui/views/core/ViewBinding.h"

namespace veldrane {

/// Moves one style property, once or back and forth, while "animate" is true. It sets "animate" back at the end.
class AnimateBinding final : public ValueBinding {
public:
    explicit AnimateBinding(ViewModel& model) : ValueBinding(model, "animate") {}

private:
    Ref<ComponentInterface> createComponent(rml::Element& element) override;
    void setValue(Key key, const Value& value) override;
    void handleEvent(ViewEvent& event) override;
    void animate(const Value& from, const Value& to);
    std::string styleProperty() const;
    Value target() const;

    /// The return legs still to come.
    int _loops = 0;
    bool _reverse = false;
    /// Where a loop without "from" returns to.
    Value _origin;
};

/// Plays keyframes of the style sheet while "animate" is true. It sets "animate" back at the end.
class AnimationBinding final : public ValueBinding {
public:
    static constexpr Key ANIMATION_NAME = "animation_name"_k;
    static constexpr Key ANIMATION_TIME = "animation_time"_k;
    /// Takes `normalized_time` and, optionally, `animate_to`.
    static constexpr Key SET_ANIMATION_TIME_COMMAND = "setAnimationTime"_k;

    explicit AnimationBinding(ViewModel& model);

    void bind(rml::Element& element) override;
    void unbind() override;

private:
    Ref<ComponentInterface> createComponent(rml::Element& element) override;
    void setValue(Key key, const Value& value) override;
    void handleEvent(ViewEvent& event) override;
    void setAnimationTime(const Value& normalizedTime, bool animateTo = false);

    Ref<CompoundBinding> _propertyBindings;
};

/// Runs the element's particle effect while "particles" is true. The file is read at each start.
class ParticleEffectBinding final : public ValueBinding {
public:
    static constexpr Key FILE_PROPERTY = "particle_effect_filename"_k;

    explicit ParticleEffectBinding(ViewModel& model) : ValueBinding(model, "particles") {}

private:
    Ref<ComponentInterface> createComponent(rml::Element& element) override;
    void setValue(Key key, const Value& value) override;
};

} // namespace veldrane
