#pragma once

#include "base/FunctionRef.h"
#include "framework/ui/views/core/ViewBinding.h"

namespace veldrane {

/// Brings content to an element, and then binds a subview's model to it.
class ContentBinding : public ValueBinding {
public:
    static constexpr Key PROPERTY = "src"_k;

    /// `name` is a constant, for log lines.
    ContentBinding(ViewModel& model, std::string_view name, Key property = PROPERTY)
        : ValueBinding(model, property), _name(name) {}

    bool loadsContent() const final { return true; }

protected:
    /// Warns when there is none.
    bool hasComponent() const;
    /// Runs something that binds or unbinds the model, without that reaching this binding.
    void withModelAlone(FunctionRef<void(ViewModel&)> action);
    /// Binds the model to the component's element, and each child to what `find` gives for its id.
    void applyChildBindings(FunctionRef<Ref<rml::Element>(const std::string& id)> find);

private:
    std::string_view _name;
};

} // namespace veldrane
