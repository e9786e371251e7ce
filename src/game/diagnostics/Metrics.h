#pragma once

#include "base/NotBuilt.h"

namespace veldrane::Metrics {

/// Every later metric carries it.
inline void RegisterMetadata(std::string_view /*key*/, std::string_view /*value*/) {
    NOT_BUILT("Metrics::RegisterMetadata");
}

} // namespace veldrane::Metrics
