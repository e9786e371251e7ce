#pragma once

#include "framework/ui/views/ViewDefinition.h"
#include "framework/ui/views/ViewModel.h"

/// Names views, and builds their trees of models.
namespace veldrane::MVCView {

Ref<ViewDefinition> Define(ViewDeclaration declaration);

/// The definition is made when the view is first used.
void Register(std::string_view viewName, ViewDeclaration (*elements)(), ViewDefinition::AttachView attach = nullptr);
/// Names a subclass of `View`.
template <class T> void Register(std::string_view viewName) {
    Register(viewName, &T::Elements, [](ViewModel& model) {
        if (!model.view<T>())
            model.addView(make<T>());
    });
}
bool IsRegistered(std::string_view viewName);

/// The unbound models of a view, built on `base` if there is one. An unknown view is logged and gives an empty model.
Ref<ViewModel> Instance(std::string_view viewName, Ref<ViewModel> base = {}, Ref<ViewDefinition> definition = {});
/// Applies a declaration to a model, to a new one with the fields of a table, or to an empty one.
Ref<ViewModel> Create(const ViewDeclaration& declaration, const Value& model = {}, ViewModel* parent = nullptr);
/// `key` says in log lines where they were declared.
void ApplyBindings(ViewModel& model, const ViewDeclaration& binders, std::string_view key = {});
void ApplyBinding(ViewModel& model, const Ref<const BinderInterface>& binder, std::string_view key = {});

/// "v_" and the name.
std::string GetViewFilename(std::string_view viewName);
/// The name without "v_" and ".rml".
std::string GetFileViewName(std::string_view fileName);
bool IsViewFilename(std::string_view name);

} // namespace veldrane::MVCView
