#pragma once

#include "base/NotBuilt.h"
#include "base/Runtime.h"

#include <string_view>

namespace veldrane {

/// The gift that all players can collect for a while.
class GlobalGiftController final : public Singleton<GlobalGiftController> {
public:
    enum class Status { None, Invisible, Visible, Active, Expired };

    static constexpr std::string_view kUpdateNotification = "globalgift_update";

    Status getStatus() const {
        NOT_BUILT("GlobalGiftController::getStatus");
        return Status::None;
    }
};

namespace GlobalGiftUiController {

inline void CollectGift() {
    NOT_BUILT("GlobalGiftUiController::CollectGift");
}

} // namespace GlobalGiftUiController

} // namespace veldrane
