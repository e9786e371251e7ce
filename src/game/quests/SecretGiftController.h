#pragma once

#include "base/NotBuilt.h"
#include "base/Runtime.h"
#include "framework/core/events/LuaEvent.h"

#include <optional>

namespace veldrane {

struct SecretGift {
    /// The server time from which it can be collected.
    double completion_time = 0;
};

/// The gift that comes back some time after each collection.
class SecretGiftController final : public Singleton<SecretGiftController> {
public:
    /// A gift has arrived, become collectable or been collected.
    LuaEvent<> on_update;

    std::optional<SecretGift> getActiveSecretGift() const {
        NOT_BUILT("SecretGiftController::getActiveSecretGift");
        return {};
    }
};

namespace SecretGiftUiController {

inline void CollectGift() {
    NOT_BUILT("SecretGiftUiController::CollectGift");
}

} // namespace SecretGiftUiController

} // namespace veldrane
