#include "framework/ui/views/kinds/InputBindings.h"

#include "base/Numbers.h"
#include "base/Strings.h"
#include "framework/ui/views/core/EventComponent.h"
#include "framework/ui/views/kinds/AttributeBinding.h"

namespace veldrane {
namespace {

std::string dataOf(rml::Event* source) {
    return source ? source->GetParameter("data"_k).text() : "";
}

/// Writes the element's form value.
class FormValueComponent : public EventComponent {
public:
    FormValueComponent(rml::Element& element, std::string engineEvent)
        : EventComponent(element, {.engineEvent = std::move(engineEvent)}) {}

private:
    void updateElement(const std::string& text, const Value& /*value*/) override { element()->SetValue(text); }
};

class RangeChangeComponent final : public FormValueComponent {
public:
    explicit RangeChangeComponent(rml::Element& element)
        : FormValueComponent(element, ValueChangeEvent::GetEngineEvent()) {}

private:
    Ref<ViewEvent> getEvent(rml::Event* source) override {
        const std::string old = std::exchange(_reported, source->GetTargetElement()->GetValue());
        return make<ValueChangeEvent>(_reported, old);
    }

    std::string _reported;
};

/// Reports the text after an edit.
class TextInputDidChangeComponent final : public FormValueComponent {
public:
    explicit TextInputDidChangeComponent(rml::Element& element) : FormValueComponent(element, "textinput-didchange") {}

private:
    Ref<ViewEvent> getEvent(rml::Event* source) override { return make<ValueChangeEvent>(dataOf(source)); }
};

class TextInputWillFinishComponent final : public EventComponent {
public:
    explicit TextInputWillFinishComponent(rml::Element& element)
        : EventComponent(element, {.engineEvent = "textinput-willfinish-editing"}) {}

private:
    void handleEvent(rml::Event* /*source*/) override { element()->HideKeyboard(); }
};

/// Reports the text at the end of editing.
class TextInputDidFinishComponent final : public FormValueComponent {
public:
    explicit TextInputDidFinishComponent(rml::Element& element)
        : FormValueComponent(element, "textinput-didfinish-editing") {}

private:
    Ref<ViewEvent> getEvent(rml::Event* source) override { return make<ValueChangeEvent>(dataOf(source)); }
};

} // namespace

FormValueBinding::FormValueBinding(ViewModel& model, std::string property,
                                   std::initializer_list<const char*> attributes)
    : ValueBinding(model, std::move(property)), _attributes(make<CompoundBinding>(model)) {
    for (const char* attribute : attributes)
        _attributes->addBinding(make<AttributeBinding>(model, attribute));
}

void FormValueBinding::bind(rml::Element& element) {
    _attributes->bind(element);
    ValueBinding::bind(element);
}

void FormValueBinding::unbind() {
    _attributes->unbind();
    ValueBinding::unbind();
}

void FormValueBinding::handleEvent(ViewEvent& event) {
    // Otherwise writing the model's old value, to clear a field or to cap a slider, would change nothing.
    const auto& change = static_cast<const ValueChangeEvent&>(event);
    if (!ValueChangeEvent::IsReturnKey(change.return_key_type))
        updateViewModel(change.new_value);
    ValueBinding::handleEvent(event);
}

Ref<ComponentInterface> ProgressBinding::createComponent(rml::Element& element) {
    return make<RangeChangeComponent>(element);
}

Ref<ComponentInterface> RangeInputBinding::createComponent(rml::Element& element) {
    return make<RangeChangeComponent>(element);
}

/// Sees text before it enters the field, and reports the return key. A filter is told the text and refuses it by
/// answering true; an empty text, as backspace gives, always passes.
class TextInputWillChangeComponent final : public EventComponent {
public:
    static Value NUMERIC_FILTER() {
        return Value::function([](Arguments typed) { return !parseNumber(typed[0].text()); });
    }
    static Value ASCII_FILTER() {
        return Value::function([](Arguments typed) { return strings::containsNonASCII(typed[0].text()); });
    }

    explicit TextInputWillChangeComponent(rml::Element& element)
        : EventComponent(element, {.engineEvent = "textinput"}), _filter(defaultFilterOf(element)) {}

    void setFilter(Value filter) { _filter = std::move(filter); }

private:
    static Value defaultFilterOf(const rml::Element& field) {
        const std::string keyboard = field.GetAttribute("keyboard-type");
        if (keyboard == "asciicapable")
            return ASCII_FILTER();
        if (keyboard == "numberpad")
            return NUMERIC_FILTER();
        return {};
    }

    void handleEvent(rml::Event* source) override {
        if (filterInput(*source)) {
            source->StopPropagation();
            return;
        }
        if (const Ref<ViewEvent> event = getEvent(source))
            fireEvent(event);
    }

    bool filterInput(rml::Event& source) const {
        const std::string data = dataOf(&source);
        const Value filter = _filter;
        return filter.isFunction() && !data.empty() && filter(data);
    }

    Ref<ViewEvent> getEvent(rml::Event* source) override {
        const std::string returnKey = source->GetParameter("return_key_type"_k).text(ValueChangeEvent::NO_RETURN_KEY);
        if (!ValueChangeEvent::IsReturnKey(returnKey) || !element())
            return {};
        element()->HideKeyboard();
        const std::string data = dataOf(source);
        return make<ValueChangeEvent>(data, data, returnKey);
    }

    Value _filter;
};

bool TextInputBinding::Supports(const rml::Element& element) {
    return element.GetTagName() == "textarea" || element.GetAttribute("type") == "text";
}

void TextInputBinding::bind(rml::Element& element) {
    FormValueBinding::bind(element);
    const auto setFilter = [this](const Value& filter) {
        if (const Ref<TextInputWillChangeComponent> filtering = _filterComponent.lock())
            filtering->setFilter(filter);
    };
    if (const Value filter = viewModel()->get(FILTER_PROPERTY))
        setFilter(filter);
    followWhileBound(FILTER_PROPERTY, setFilter);
}

Ref<ComponentInterface> TextInputBinding::createComponent(rml::Element& element) {
    const auto willChange = make<TextInputWillChangeComponent>(element);
    _filterComponent = willChange;
    const auto compound = make<CompoundComponent>();
    compound->addComponent(make<TextInputDidChangeComponent>(element));
    compound->addComponent(willChange);
    compound->addComponent(make<TextInputWillFinishComponent>(element));
    compound->addComponent(make<TextInputDidFinishComponent>(element));
    return compound;
}

} // namespace veldrane
