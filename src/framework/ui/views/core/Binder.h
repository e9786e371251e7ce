#pragma once

#include "base/TypeName.h"
#include "framework/ui/views/ViewDefinition.h"

namespace veldrane {

class ViewBinding;

/// A tag that adds one binding to each model.
class Binder : public BinderInterface {
public:
    using Factory = std::function<Ref<ViewBinding>(ViewModel&)>;

    Binder(const std::type_info& kind, std::string tag, Factory factory)
        : _kind(kind), _tag(std::move(tag)), _factory(std::move(factory)) {}

    /// A binder of `Binding(model, arguments...)`. The tag may be empty.
    template <class Binding, class... Params> static Ref<Binder> Of(std::string tag, Params... arguments) {
        return make<Binder>(typeid(Binding), std::move(tag),
                            [=](ViewModel& model) -> Ref<ViewBinding> { return make<Binding>(model, arguments...); });
    }

    void createBinding(ViewModel& model) const override;
    std::string toString() const override;

private:
    const std::type_info& _kind;
    std::string _tag;
    Factory _factory;
};

class OptionalBinder final : public BinderInterface {
public:
    void createBinding(ViewModel& model) const override;
    std::string toString() const override { return "MVC.OPTIONAL"; }
};

/// Applies another view, by name or written in place, to the element's model.
class SubviewBinder final : public BinderInterface {
public:
    explicit SubviewBinder(std::string viewName) : _viewName(std::move(viewName)) {}
    explicit SubviewBinder(Ref<ViewDefinition> definition) : _definition(std::move(definition)) {}

    void createBinding(ViewModel& model) const override;
    std::string toString() const override { return "MVC.VIEW." + _viewName; }

private:
    std::string _viewName;
    Ref<ViewDefinition> _definition;
};

} // namespace veldrane
