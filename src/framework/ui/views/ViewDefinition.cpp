/*
 * Prints declarations for log lines and carries out a definition's two steps, providing the model
 * and attaching the view.
 */
#include "framework/ui/views/ViewDefinition.h"

#include "base/Strings.h"
#include "framework/ui/views/ViewModel.h"

namespace veldrane {

std::string ViewDeclaration::toString() const {
    if (_kind == Kind::Id)
        return _id;
    // An empty binder prints as "nil", so that it shows up within the list around it.
    if (_kind == Kind::Binder)
        return _binder ? _binder->toString() : "nil";
    std::vector<std::string> parts;
    for (const ViewDeclaration& entry : _entries)
        parts.push_back(entry.toString());
    return "{" + strings::join(parts, ", ") + "}";
}

Ref<ViewModel> ViewDefinition::createViewModel(Ref<ViewModel> base) const {
    // Returns the base itself, not a copy, so existing holders of the model see the new bindings.
    return base ? base : make<ViewModel>();
}

void ViewDefinition::attachView(ViewModel& model) const {
    if (_attach)
        _attach(model);
}

} // namespace veldrane
