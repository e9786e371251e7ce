#pragma once

#include "base/FunctionRef.h"
#include "base/Markup.h"
#include "framework/ui/documents/UIDocument.h"

namespace veldrane {

class IDisplayable;

/// A fixed row of the five city resources, for documents that have no model.
namespace StaticResourceBarUtil {

struct Cell {
    std::string id;
    /// From 1.
    int position = 0;
    std::string image;
    std::string uid;
    std::string_view color = "white";
    double amount = 0;
};

void HandleClick(const IDisplayable& currency);
/// Fills the element "city", where there is one.
void FillRML(UIDocument& document, FunctionRef<Markup(const Cell&)> resource_rml);
void OnLoad(const Ref<UIDocument>& document);

} // namespace StaticResourceBarUtil

} // namespace veldrane
