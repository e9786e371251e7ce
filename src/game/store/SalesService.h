#pragma once

#include "base/NotBuilt.h"
#include "base/Ref.h"

#include <string>

namespace veldrane {

/// The store's purchase service of the device.
class SalesService final : public Object {
public:
    /// Empty where the device has no store.
    static Ref<SalesService> GetInstance() {
        NOT_BUILT("SalesService::GetInstance");
        return nullptr;
    }
    /// The game's page in the device's store.
    std::string getAppStoreUrl() const {
        NOT_BUILT("SalesService::getAppStoreUrl");
        return {};
    }
};

} // namespace veldrane
