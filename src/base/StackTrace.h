#pragma once

#include <optional>
#include <string>
#include <vector>

namespace veldrane {

/// The calls that led here, innermost first, one on each line. addr2line turns their offsets into source lines.
std::string stackTrace();

/// The functions on the native stack, every one of them, from the caller of this outwards: each by its readable
/// name when the binary tells it.
std::vector<std::optional<std::string>> stackFunctions();

} // namespace veldrane
