#pragma once

#include <string>

namespace veldrane {

/// The calls that led here, innermost first, one on each line. addr2line turns their offsets into source lines.
std::string stackTrace();

} // namespace veldrane
