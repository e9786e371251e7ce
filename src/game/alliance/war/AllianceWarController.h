#pragma once

#include "base/NotBuilt.h"

/// The alliance's rallies and defences.
namespace veldrane::AllianceWarController {

/// Forgets every war, and with `post` tells the war list.
inline void clear(bool /*post*/) {
    NOT_BUILT("AllianceWarController::clear");
}

} // namespace veldrane::AllianceWarController
