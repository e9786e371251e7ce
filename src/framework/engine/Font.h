#pragma once

#include <string>
#include <string_view>

namespace veldrane {

/// A font as the text nodes of a scene take it.
struct Font {
    std::string face;
    double size = 0;

    /// `sizeName` runs from "xxx-small" through "medium" to "xxx-large"; any other is logged and taken as "large".
    /// The fonts of the province scene are halved on devices with a low resolution.
    static Font Get(std::string face, std::string_view sizeName, bool forProvinceScene = false);

    bool operator==(const Font&) const = default;
};

} // namespace veldrane
