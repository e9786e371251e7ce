#pragma once

#include <cstddef>
#include <string>
#include <string_view>

/// Text by code point. A byte that is not UTF-8 counts as one U+FFFD.
namespace veldrane::utf8 {

inline constexpr char32_t kReplacement = 0xFFFD;

/// Takes the first code point off a text that is not empty.
char32_t next(std::string_view& text);
std::string encode(char32_t codePoint);

bool isValid(std::string_view text);
std::string sanitize(std::string_view text);

std::size_t length(std::string_view text);
/// `count` code points from the one at `first`, counted from 0.
std::string substr(std::string_view text, std::size_t first, std::size_t count = std::string_view::npos);
/// A text of more than `limit` code points is cut so that, with "..." at its end, it has that many.
std::string ellipse(std::string_view text, std::size_t limit);

std::string lower(std::string_view text);
std::string upper(std::string_view text);

} // namespace veldrane::utf8
