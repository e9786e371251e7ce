#pragma once

#include <functional>
#include <string_view>

/// What the globally shown documents (the heads-up display's pieces, the icons) need before they may show.
namespace veldrane::GlobalDocRequirements {

/// Adds a condition to that document; it may show only while all of its conditions hold.
void AddDocRequirement(std::string_view documentName, std::function<bool()> requirement);
/// Whether that document may be shown now. A document without conditions always may.
bool CheckDocRequirements(std::string_view documentName);

} // namespace veldrane::GlobalDocRequirements
