#pragma once

#include "framework/ui/views/ViewModel.h"
#include "framework/ui/views/core/ViewComponent.h"

namespace veldrane {

/// Ties something of a view model to an element. The model owns it, and binds and unbinds it any number of times;
/// `unbind` may also come while it is not bound.
class ViewBinding : public Object {
public:
    explicit ViewBinding(ViewModel& model) : _viewModel(&model) {}

    virtual void bind(rml::Element& /*element*/) {}
    virtual void unbind() {}

    /// True for a binding that has to load content first, such as an iframe's document. While the model has one, its
    /// `bind` binds only that. Once the content is there, the binding takes itself off the model, binds the model to
    /// the content, and adds itself again.
    virtual bool loadsContent() const { return false; }
    /// True for a binding that came with a callback or an observer rather than with a tag. `clearBindings` keeps it.
    virtual bool cameByAssignment() const { return false; }

protected:
    Ref<ViewModel> viewModel() const { return _viewModel.lock(); }

private:
    Weak<ViewModel> _viewModel;
};

/// A binding that wraps its element in a component, and hands that component's events to the model.
class ComponentBinding : public ViewBinding {
public:
    using ViewBinding::ViewBinding;

    void bind(rml::Element& element) override;
    void unbind() override;

protected:
    virtual Ref<ComponentInterface> createComponent(rml::Element& element) = 0;
    virtual void handleEvent(ViewEvent& event);

    /// Empty while unbound.
    template <class T = ComponentInterface> Ref<T> component() const { return _component.as<T>(); }
    /// Listens to a property of the model until the next `unbind`.
    void followWhileBound(Key key, std::function<void(const Value&)> listener);
    void keepWhileBound(Connection connection) { _whileBound += std::move(connection); }

private:
    Ref<ComponentInterface> _component;
    Connections _whileBound;
};

/// Every component binding passes events on; this name is for those that do nothing else.
using EventBinding = ComponentBinding;

/// Follows one property of its model, or none if the name is empty.
class ValueBinding : public ComponentBinding {
public:
    ValueBinding(ViewModel& model, Key property) : ComponentBinding(model), _propertyName(property.text()) {}

    void bind(rml::Element& element) override;
    void unbind() override;

    const std::string& propertyName() const { return _propertyName; }

protected:
    /// Gets the value that the property has at bind, if any, and each later one.
    virtual void setValue(Key key, const Value& value);
    /// Writes the property without applying it to this binding's own component.
    void updateViewModel(Value value);
    void liftComponentValue();
    /// Names another form of the same quantity. After that one is written, this property is read from the element.
    void addDirtyListener(std::string relatedProperty) { _related.push_back(std::move(relatedProperty)); }

private:
    void deriveFromComponent();

    std::string _propertyName;
    std::vector<std::string> _related;
};

/// A value binding whose property, when unset at bind, takes the element's value.
class LiftValueBinding : public ValueBinding {
public:
    using ValueBinding::ValueBinding;

    void bind(rml::Element& element) override;
};

/// Several bindings on one element, bound and unbound in the order they were added.
class CompoundBinding : public ViewBinding {
public:
    using ViewBinding::ViewBinding;

    void addBinding(Ref<ViewBinding> binding) { _bindings.push_back(std::move(binding)); }
    void bind(rml::Element& element) override;
    void unbind() override;

private:
    std::vector<Ref<ViewBinding>> _bindings;
};

} // namespace veldrane
