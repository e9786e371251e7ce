#pragma once

#include "base/Value.h"

namespace veldrane {

/// The process's memory by category, in megabytes and as percentages of the overlay's scale.
Value takeMemoryPicture();

} // namespace veldrane
