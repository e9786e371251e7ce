#pragma once

#include <optional>
#include <string>
#include <string_view>

// The sandbox compiles this file too, so that it reads a requirement's parameters as the client does. It may include
// only `base`.

/// The parts of a requirement uid such as "req_heroes_level?level=10".
namespace veldrane::RequirementUid {

/// What stands before the first underscore; empty without one.
std::string_view Prefix(std::string_view uid [[clang::lifetimebound]]);
/// The uid of the definition.
std::string_view LookupKey(std::string_view uid [[clang::lifetimebound]]);
std::optional<std::string> Parameter(std::string_view uid, std::string_view name);

} // namespace veldrane::RequirementUid
