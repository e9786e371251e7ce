#pragma once

#include <string_view>

namespace veldrane {

/// Logs a warning the first time a Runtime meets this name.
void reportNotBuilt(std::string_view name);

} // namespace veldrane

/// The body of a function whose feature is still to be written. Follow it with a neutral result.
#define NOT_BUILT(name) ::veldrane::reportNotBuilt(name)
