#pragma once

#include <string_view>

namespace veldrane::rml {

/// Posted just before a click of the player reaches a document. `event` is "click", `document` the document's name.
inline constexpr std::string_view kScriptEventWillFire = "ScriptEventWillFire";

} // namespace veldrane::rml
