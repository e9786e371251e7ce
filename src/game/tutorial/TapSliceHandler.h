#pragma once

#include "base/NotBuilt.h"
#include "base/Runtime.h"

#include <string_view>

namespace veldrane {

/// Starts the slices of the tutorial that wait for a tap.
class TapSliceHandler final : public Singleton<TapSliceHandler> {
public:
    /// Whether one waited for that building or slot, and ran. The uid is empty for an empty slot.
    bool onTouchBuilding(std::string_view /*uid*/, int /*slot_id*/) {
        NOT_BUILT("TapSliceHandler::onTouchBuilding");
        return false;
    }
};

} // namespace veldrane
