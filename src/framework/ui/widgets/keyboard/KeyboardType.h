#pragma once

#include <string_view>

namespace veldrane::KeyboardType {

/// How a keyboard's control document is opened.
enum Kind { Document, Modal };

/// The platform's kinds of keyboard.
namespace Input {
inline constexpr std::string_view default_ = "default";
inline constexpr std::string_view asciicapable = "asciicapable";
inline constexpr std::string_view numbersandpunctuation = "numbersandpunctuation";
inline constexpr std::string_view url = "url";
inline constexpr std::string_view numberpad = "numberpad";
inline constexpr std::string_view phonepad = "phonepad";
inline constexpr std::string_view namephonepad = "namephonepad";
inline constexpr std::string_view emailaddress = "emailaddress";
inline constexpr std::string_view decimalpad = "decimalpad";
} // namespace Input

} // namespace veldrane::KeyboardType
