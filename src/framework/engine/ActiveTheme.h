#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace veldrane {

/// The user-interface theme of this build.
inline constexpr std::string_view Theme = "default";

/// The theme in force: the build's, or the one that a developer has chosen. It is settled on first use.
namespace ActiveTheme {

std::string Get();
/// Without a name, the next Get() settles the theme afresh.
void SetTheme(std::optional<std::string> name);

} // namespace ActiveTheme
} // namespace veldrane
