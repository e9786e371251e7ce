#include "framework/ui/views/kinds/LabelBinding.h"

#include "framework/engine/Localizator.h"
#include "framework/ui/documents/RocketUtils.h"
#include "framework/ui/views/kelo/KeloBridge.h"

namespace veldrane {
namespace {

class RawLabelComponent : public ValueComponent {
public:
    using SpeedDelegate = std::function<std::optional<double>()>;

    RawLabelComponent(rml::Element& element, SpeedDelegate getMarqueeSpeed)
        : ValueComponent(element), _getMarqueeSpeed(std::move(getMarqueeSpeed)) {}

protected:
    void updateElement(const std::string& text, const Value& value) override {
        const bool isMarkup = Markup::isMarkup(value);
        if (isMarkup)
            element()->SetInnerRML(Markup::fromValue(value));
        if (const std::optional<double> speed = _getMarqueeSpeed())
            SetElementMarqueeText(element(), isMarkup ? element()->GetInnerText() : text, *speed);
        else if (!isMarkup)
            element()->SetInnerText(text);
    }

private:
    SpeedDelegate _getMarqueeSpeed;
};

class LabelComponent final : public RawLabelComponent {
public:
    LabelComponent(rml::Element& element, SpeedDelegate getMarqueeSpeed)
        : RawLabelComponent(element, std::move(getMarqueeSpeed)), _isRmlSet(element.HasAttribute("rml-set")) {}

private:
    void updateElement(const std::string& text, const Value& value) override {
        if (!value.isText() && !value.isTable())
            RawLabelComponent::updateElement(text, value);
        else if (_isRmlSet)
            RawLabelComponent::updateElement({}, localizeMarkup(value).toValue());
        else
            RawLabelComponent::updateElement(localize(value), value);
    }

    bool _isRmlSet;
};

} // namespace

void LabelBinding::bind(rml::Element& element) {
    LiftValueBinding::bind(element);
    followWhileBound(MARQUEE_SPEED_PROPERTY, [this](const Value&) {
        if (viewModel()->has(propertyName()))
            setValue(propertyName(), viewModel()->get(propertyName()));
    });
}

Ref<ComponentInterface> LabelBinding::createComponent(rml::Element& element) {
    if (KeloBridge::IsWidget(element))
        return KeloBridge::CreateLabelComponent(element, *viewModel());
    const auto speed = guard([this] { return viewModel()->get(MARQUEE_SPEED_PROPERTY).optionalNumber(); });
    if (element.GetTagName() == "val" || element.HasAttribute("donttranslate"))
        return make<RawLabelComponent>(element, speed);
    return make<LabelComponent>(element, speed);
}

} // namespace veldrane
