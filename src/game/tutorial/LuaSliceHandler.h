#pragma once

#include "base/NotBuilt.h"
#include "base/Runtime.h"
#include "base/Value.h"

#include <optional>

namespace veldrane {

/// Keeps the contextual slices whose trigger is a condition alone, and starts them when their condition holds.
class LuaSliceHandler final : public Singleton<LuaSliceHandler> {
public:
    static LuaSliceHandler& getInstance() { return GetInstance(); }
    /// True when a slice started, false when none could, nothing when the attempt was handed on.
    std::optional<bool> tryToTrigger(const Value& /*params*/ = {}) {
        NOT_BUILT("LuaSliceHandler::tryToTrigger");
        return false;
    }
};

} // namespace veldrane
