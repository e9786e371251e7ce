#pragma once

#include "framework/ui/views/core/ViewBinding.h"

/// Where bindings part ways between document elements and Kelo widgets. A widget reaches them as an element.
namespace veldrane::KeloBridge {

bool IsWidget(const rml::Element& element);
/// Whether the element is a "kelo" host of a Kelo document.
bool IsHost(const rml::Element& element);
/// An element's descendant of that id, or the widget of that tag anywhere in a widget's document.
Ref<rml::Element> FindChild(const rml::Element& parent, std::string_view id);

Ref<ComponentInterface> CreatePropertyComponent(rml::Element& widget, const std::string& property, ViewModel& model);
Ref<ComponentInterface> CreateLabelComponent(rml::Element& widget, ViewModel& model);
/// Listens under the row, column and tag that follow from the model's place in its tree.
Connection RegisterEvent(rml::Element& widget, const std::string& engineEvent, ViewModel& model,
                         std::function<void()> handler);
/// The binding that brings a subview to a widget or a host.
Ref<ViewBinding> CreateSubviewBinding(rml::Element& element, ViewModel& model);

} // namespace veldrane::KeloBridge
