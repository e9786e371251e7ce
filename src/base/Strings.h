#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace veldrane {
class Value;
}

/// Byte-wise text operations. Those that know about characters are in Utf8.h.
namespace veldrane::strings {

std::string_view trim(std::string_view text [[clang::lifetimebound]]);

enum class EmptyParts { Keep, Skip };
std::vector<std::string> split(std::string_view text, std::string_view separator, EmptyParts empty = EmptyParts::Keep);
std::string join(const std::vector<std::string>& parts, std::string_view separator);

bool contains(std::string_view text, std::string_view part);
std::string replaceAll(std::string_view text, std::string_view from, std::string_view to);

/// Replaces each `${name}` by that field of the table `values`. One without a value stays as it is.
std::string interp(std::string_view text, const Value& values);

bool containsNonASCII(std::string_view text);

/// ASCII letters only, for names and keys.
std::string lower(std::string_view text);
std::string upper(std::string_view text);

} // namespace veldrane::strings
