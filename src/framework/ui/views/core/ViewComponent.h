#pragma once

#include "framework/ui/views/ViewEvent.h"
#include "platform/rml/Element.h"

namespace veldrane {

/// The side of a binding that faces the element. It lasts for one bind.
class ComponentInterface : public Object {
public:
    virtual void setValue(Key /*key*/, const Value& /*value*/) {}
    /// What the element shows now; absent for kinds that cannot tell.
    virtual Value getValue() const { return {}; }
    virtual void unbind() = 0;

    Connection addListener(std::function<void(ViewEvent&)> listener) { return _onEvent.connect(std::move(listener)); }
    /// An empty event reaches nobody.
    void fireEvent(const Ref<ViewEvent>& event);

private:
    Signal<ViewEvent&> _onEvent;
};

/// A component around one element. By itself it shows nothing.
class ViewComponent : public ComponentInterface {
public:
    explicit ViewComponent(rml::Element& element) : _element(&element) {}

    /// Empty after `unbind`.
    const Ref<rml::Element>& element() const { return _element; }
    void unbind() override { _element.reset(); }

private:
    Ref<rml::Element> _element;
};

/// A component that shows a value.
class ValueComponent : public ViewComponent {
public:
    using ViewComponent::ViewComponent;

    void setValue(Key key, const Value& value) override;

protected:
    /// Only called while there is an element. The text of an absent value is empty.
    virtual void updateElement(const std::string& text, const Value& value) = 0;
};

/// Several components as one.
class CompoundComponent : public ComponentInterface {
public:
    void addComponent(Ref<ComponentInterface> component);
    void setValue(Key key, const Value& value) override;
    void unbind() override;

private:
    std::vector<Ref<ComponentInterface>> _components;
    Connections _forwarding;
};

/// A component that can bring one of its cells, counted from 1, into view.
class Scrollable {
public:
    virtual ~Scrollable() = default;
    virtual void scrollTo(int index) = 0;
};

} // namespace veldrane
