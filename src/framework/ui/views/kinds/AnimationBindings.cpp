#include "framework/ui/views/kinds/AnimationBindings.h"

#include "base/Strings.h"
#include "framework/ui/views/core/EventComponent.h"
#include "framework/ui/views/kinds/PropertyBinding.h"

namespace veldrane {
namespace {

constexpr std::string_view kAnimationName = "animation-name";

/// Hears the element's animations end, and knows the one that it started.
class PlayingComponent : public EventComponent {
public:
    explicit PlayingComponent(rml::Element& element) : EventComponent(element, EventClass::Of<AnimationEndEvent>()) {}

    void cancel() {
        if (const std::string id = std::exchange(_playing, {}); !id.empty() && element())
            element()->CancelAnimation(id);
    }
    void unbind() override {
        cancel();
        EventComponent::unbind();
    }

protected:
    std::string _playing;
};

class AnimateComponent final : public PlayingComponent {
public:
    using PlayingComponent::PlayingComponent;

    void animate(const std::string& id, const std::string& target, double duration, const std::string& easing) {
        cancel();
        _playing = id;
        element()->Animate(id, target, duration, easing);
    }

private:
    Ref<ViewEvent> getEvent(rml::Event* source) override {
        if (_playing.empty() || source->GetParameter("anim_id"_k).text() != _playing)
            return {};
        return make<AnimateCompleteEvent>(std::exchange(_playing, {}));
    }
};

class AnimationComponent final : public PlayingComponent {
public:
    using PlayingComponent::PlayingComponent;

    void animate(const std::string& name) {
        _playing = name;
        if (!name.empty())
            element()->SetProperty(kAnimationName, name);
    }
};

class ParticleEffectComponent final : public ValueComponent {
public:
    using ValueComponent::ValueComponent;

    void unbind() override {
        if (element())
            element()->StopParticleEffect();
        ValueComponent::unbind();
    }

private:
    void updateElement(const std::string& /*text*/, const Value& value) override {
        if (value == true)
            element()->StartParticleEffect();
        else
            element()->StopParticleEffect();
    }
};

} // namespace

Ref<ComponentInterface> AnimateBinding::createComponent(rml::Element& element) {
    return make<AnimateComponent>(element);
}

std::string AnimateBinding::styleProperty() const {
    return viewModel()->get("property"_k).text("opacity");
}

Value AnimateBinding::target() const {
    const Value to = viewModel()->get("to"_k);
    return to ? to : Value(1);
}

void AnimateBinding::setValue(Key /*key*/, const Value& value) {
    const auto player = component<AnimateComponent>();
    if (value != true) {
        player->cancel();
        return;
    }
    _loops = viewModel()->get("loops"_k).integer();
    _reverse = false;
    _origin = make<PropertyComponent>(*player->element(), styleProperty())->getValue();
    animate(viewModel()->get("from"_k), target());
}

void AnimateBinding::animate(const Value& from, const Value& to) {
    const Ref<ViewModel> model = viewModel();
    const std::string property = styleProperty();
    model->set(property, from, this);
    const auto player = component<AnimateComponent>();
    if (!player)
        return;
    if (from)
        make<PropertyComponent>(*player->element(), property)->setValue(property, from);
    player->animate(model->get("anim_id"_k).text("fade_in"), property + ":" + to.toString(),
                    model->get("duration"_k).number(1), model->get("easing"_k).text("linear"));
}

void AnimateBinding::handleEvent(ViewEvent& event) {
    const Value to = target();
    if (_loops <= 0) {
        updateViewModel(false);
        viewModel()->set(styleProperty(), to, this);
        ValueBinding::handleEvent(event);
        return;
    }
    const Value given = viewModel()->get("from"_k);
    const Value from = given ? given : _origin;
    if (std::exchange(_reverse, !_reverse)) {
        animate(from, to);
    } else {
        --_loops;
        animate(to, from);
    }
}

AnimationBinding::AnimationBinding(ViewModel& model)
    : ValueBinding(model, "animate"), _propertyBindings(make<CompoundBinding>(model)) {
    for (const char* property : {"animation_timing_function", "animation_duration", "animation_iteration_count",
                                 "animation_delay", "animation_min_play_time"})
        _propertyBindings->addBinding(make<PropertyBinding>(model, property, strings::replaceAll(property, "_", "-")));
    model.setCommand(SET_ANIMATION_TIME_COMMAND, guard([this](const Value& data) {
                         setAnimationTime(data["normalized_time"_k], data["animate_to"_k].truthy());
                     }));
}

void AnimationBinding::bind(rml::Element& element) {
    // The name and the timing come first, since the base starts the animation if "animate" is true already.
    const Ref<ViewModel> model = viewModel();
    if (!model->get(ANIMATION_NAME))
        model->set(ANIMATION_NAME, element.GetProperty(kAnimationName), this);
    _propertyBindings->bind(element);
    ValueBinding::bind(element);

    keepWhileBound(element.AddEventListener(AnimationStartEvent::GetEngineEvent(), [this](rml::Event&) {
        setAnimationTime(viewModel()->get(ANIMATION_TIME));
    }));
    followWhileBound(ANIMATION_TIME, [this](const Value& time) { setAnimationTime(time); });
}

void AnimationBinding::unbind() {
    _propertyBindings->unbind();
    ValueBinding::unbind();
}

Ref<ComponentInterface> AnimationBinding::createComponent(rml::Element& element) {
    return make<AnimationComponent>(element);
}

void AnimationBinding::setValue(Key /*key*/, const Value& value) {
    if (value == true)
        component<AnimationComponent>()->animate(viewModel()->get(ANIMATION_NAME).text());
    else
        component<AnimationComponent>()->cancel();
}

void AnimationBinding::handleEvent(ViewEvent& event) {
    updateViewModel(false);
    ValueBinding::handleEvent(event);
}

void AnimationBinding::setAnimationTime(const Value& normalizedTime, bool animateTo) {
    const auto player = component<AnimationComponent>();
    const std::optional<double> time = normalizedTime.optionalNumber();
    if (!player || !time)
        return;
    if (const std::string name = viewModel()->get(ANIMATION_NAME).text(); !name.empty())
        player->element()->SetAnimationTime(name, *time, animateTo);
}

Ref<ComponentInterface> ParticleEffectBinding::createComponent(rml::Element& element) {
    return make<ParticleEffectComponent>(element);
}

void ParticleEffectBinding::setValue(Key key, const Value& value) {
    if (const Value file = viewModel()->get(FILE_PROPERTY); file && value == true)
        component<ViewComponent>()->element()->SetProperty("particle-effect-filename", file);
    ValueBinding::setValue(key, value);
}

} // namespace veldrane
