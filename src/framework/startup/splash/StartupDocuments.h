#pragma once

#include "base/Value.h"
#include "base/math/Rect.h"

namespace veldrane {

namespace rml {
class Context;
class Document;
} // namespace rml

/// The documents that ship with the client: the splash, its help, the choice of a server and the error page.
namespace StartupDocuments {

/// The class that hides an element in them.
inline constexpr std::string_view kHidden = "hidden";

void Register();

/// The splash's context while it is up, since it covers every scene; otherwise the active one.
Ref<rml::Context> context();
Ref<rml::Document> Load(std::string_view name, Value parameters = {});

/// Where art of that size has to lie to cover the window. In a landscape window the art's sides are swapped.
RectF aspectFill(SizeF art, SizeF window);

} // namespace StartupDocuments
} // namespace veldrane
