#pragma once

#include <string_view>

/// The shared UI utilities' choices of this deployment.
namespace veldrane::GameUtilsVariant {

/// The item store page.
inline constexpr std::string_view STORE_VIEW = "item_store2.rml";

} // namespace veldrane::GameUtilsVariant
