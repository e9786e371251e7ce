#pragma once

#include "base/NotBuilt.h"

namespace veldrane::GlobalDocRequirements {

/// Whether that document may be shown now.
inline bool CheckDocRequirements(std::string_view /*documentName*/) {
    NOT_BUILT("GlobalDocRequirements::CheckDocRequirements");
    return true;
}

} // namespace veldrane::GlobalDocRequirements
