/*
 * Moves values and events between a view model and the component around its element. `bind`
 * creates the component and collects connections, which `unbind` drops before it lets the
 * component go. Changes in the model reach the component through `setValue`. Writes from the
 * element carry the binding as their source, so they are not applied to it again.
 */
#include "framework/ui/views/core/ViewBinding.h"

namespace veldrane {

void ComponentBinding::bind(rml::Element& element) {
    _component = createComponent(element);
    keepWhileBound(_component->addListener(guard([this](ViewEvent& event) {
        // The local reference keeps the model alive until `handleEvent` returns, even if a handler
        // releases its other owners.
        if (const Ref<ViewModel> alive = viewModel())
            handleEvent(event);
    })));
}

void ComponentBinding::unbind() {
    _whileBound.clear();
    // The member is given up first, so `component()` is already empty while the component unbinds.
    if (const Ref<ComponentInterface> dropped = std::move(_component))
        dropped->unbind();
}

void ComponentBinding::handleEvent(ViewEvent& event) {
    viewModel()->fireEvent(event);
}

void ComponentBinding::followWhileBound(Key key, std::function<void(const Value&)> listener) {
    // A callback may have unbound the model in the middle of this bind.
    if (!_component)
        return;
    keepWhileBound(viewModel()->addPropertyListener(
        key, guard([this, listener = std::move(listener)](const ViewModel::Change& change) {
            if (change.source != this)
                listener(change.value);
        })));
}

void ValueBinding::bind(rml::Element& element) {
    ComponentBinding::bind(element);
    if (_propertyName.empty())
        return;
    const Ref<ViewModel> model = viewModel();
    followWhileBound(_propertyName, [this](const Value& value) { setValue(_propertyName, value); });
    for (const std::string& related : _related) {
        keepWhileBound(model->addPropertyListener(related, [this](const ViewModel::Change& change) {
            // A null source, or one that is no value binding, fails the cast and makes this
            // property derived from the component. A related property written by a value binding
            // leaves this one alone.
            const bool cameFromElement = dynamic_cast<const ValueBinding*>(change.source) != nullptr;
            if (!cameFromElement)
                deriveFromComponent();
        }));
    }
    if (model->has(_propertyName))
        setValue(_propertyName, model->get(_propertyName));
}

void ValueBinding::unbind() {
    // A derived value stays readable, but is not one that the next bind would apply.
    if (const Ref<ViewModel> model = viewModel(); model && component() && model->isDerived(_propertyName))
        model->derive(_propertyName, [last = model->get(_propertyName)] { return last; });
    ComponentBinding::unbind();
}

void ValueBinding::setValue(Key key, const Value& value) {
    if (const Ref<ComponentInterface> shown = component())
        shown->setValue(key, value);
}

void ValueBinding::updateViewModel(Value value) {
    viewModel()->set(_propertyName, std::move(value), this);
}

void ValueBinding::liftComponentValue() {
    const Value value = component() ? component()->getValue() : Value();
    // A component that cannot tell its value leaves the property unset.
    if (value.isAbsent())
        return;
    updateViewModel(value);
    // Another form of the quantity may have yet to be applied in this bind.
    if (!_related.empty())
        deriveFromComponent();
}

void ValueBinding::deriveFromComponent() {
    viewModel()->derive(_propertyName, guard([this] { return component() ? component()->getValue() : Value(); }));
}

void LiftValueBinding::bind(rml::Element& element) {
    ValueBinding::bind(element);
    // Checked after the base bind, so a value already in the model wins over the element's.
    if (!viewModel()->has(propertyName()))
        liftComponentValue();
}

void CompoundBinding::bind(rml::Element& element) {
    for (const Ref<ViewBinding>& binding : _bindings)
        binding->bind(element);
}

void CompoundBinding::unbind() {
    for (const Ref<ViewBinding>& binding : _bindings)
        binding->unbind();
}

} // namespace veldrane
