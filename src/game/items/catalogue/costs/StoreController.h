#pragma once

#include "base/Signal.h"
#include "base/Value.h"
#include "framework/core/controllers/BaseController.h"

namespace veldrane {

/// Tells the player of items that others have bought for them.
class StoreController final : public LegacyBaseController<StoreController> {
private:
    void init() override { addRTEObserver(); }
    void addRTEObserver();
    static void processRTE(const std::string& event, const Value& payload);

    Connection _giftObserver;
};

} // namespace veldrane
