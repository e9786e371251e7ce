#pragma once

#include "base/Value.h"

#include <optional>
#include <string>
#include <string_view>

namespace veldrane {

/// Opens "error_popup.rml" as a modal; both are text keys, and the title defaults to "error_popup_title".
void showErrorPopup(std::string_view message, std::string_view title = {});

namespace GameUtils {

/// Of the current user record.
std::optional<std::string> MyChatID();

} // namespace GameUtils

} // namespace veldrane
