#pragma once

#include <map>
#include <string>
#include <string_view>

namespace veldrane {

/// Reads "a:1, b:2". A piece that lacks its name or its value is skipped, and a later one replaces an earlier.
std::map<std::string, std::string> loadMap(std::string_view text, std::string_view delimiter = ":");

} // namespace veldrane
