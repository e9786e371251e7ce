#pragma once

#include "base/Printf.h"

#include <string_view>

namespace veldrane::ZrengineClient {

/// Shows a developer alert with the message as it stands. gfx::DeveloperAlerts names the special categories.
void AlertInfo(std::string_view category, std::string_view message);

template <class First, class... Rest>
void AlertInfo(std::string_view category, std::string_view format, const First& first, const Rest&... rest) {
    AlertInfo(category, formatText(format, first, rest...));
}

} // namespace veldrane::ZrengineClient
