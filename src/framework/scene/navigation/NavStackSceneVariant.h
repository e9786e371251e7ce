#pragma once

#include "base/Runtime.h"

#include <functional>
#include <map>
#include <optional>
#include <string>

namespace veldrane {

/// A document's own layout on the stack. Lengths are pixels.
struct NavLayoutConfig {
    /// Kept free above the top bar.
    double nav_bar_top_offset = 0;
    /// Kept free above the bottom bar.
    double contextual_bottom_height = 0;
    /// In place of the bottom bar's height, even while that is hidden.
    std::optional<double> bottom_height;
    std::vector<std::function<void()>> on_show_func_arr;
    std::vector<std::function<void()>> on_hide_func_arr;
};

/// What differs between deployments in the document stack.
struct NavStackSceneVariant final : Singleton<NavStackSceneVariant> {
    NavLayoutConfig GetLayoutConfig(std::string_view sourceUrl) const {
        const auto found = layouts.find(sourceUrl);
        return found != layouts.end() ? found->second : NavLayoutConfig();
    }

    /// Pages get notch elements in place of clipped overflow.
    bool isHorizontalGame = false;
    /// Closing all documents starts at the top.
    bool REVERSE_CLOSE_ALL = false;
    std::map<std::string, NavLayoutConfig, std::less<>> layouts;
};

} // namespace veldrane
