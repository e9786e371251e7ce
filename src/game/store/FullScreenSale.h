#pragma once

#include "base/Runtime.h"

namespace veldrane {

/// The sale that covers the whole screen.
struct FullScreenSale final : Singleton<FullScreenSale> {
    /// Whether its impression has been reported in this foreground period.
    bool sent_impression_bi = false;
};

} // namespace veldrane
