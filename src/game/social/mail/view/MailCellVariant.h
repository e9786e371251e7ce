#pragma once

#include <string_view>

/// How this deployment styles the rows of the mail list, by display type.
namespace veldrane::MailCellVariant {

struct Style {
    std::string_view HEAD_BAR;
    std::string_view BANNER;
    /// Empty leaves the banner's source as it was.
    std::string_view BANNER_IMAGE;
    std::string_view TYPE_FONT;
};

/// A display type without a style of its own takes that of `OTHER`.
const Style& StyleFor(int displayType);

} // namespace veldrane::MailCellVariant
