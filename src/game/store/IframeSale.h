#pragma once

#include <optional>
#include <string>
#include <string_view>

/// The template markup of sale views: a view's markup in a format comes with the content as "sale_view_" + view id +
/// ".rml", or, for another format than the store's, with "_" + format before the extension.
namespace veldrane::IframeSale {

/// Absent while the view's markup is not there, and for a view id that cannot name a file.
std::optional<std::string> GetRml(std::string_view viewId, std::string_view format);

} // namespace veldrane::IframeSale
