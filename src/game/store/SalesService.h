#pragma once

#include "base/Ref.h"

#include <string>

namespace veldrane {

/// The store's purchase service of the device, as the sales see it.
class SalesService final : public Object {
public:
    /// Empty where the device has no store. A desktop has its test store.
    static Ref<SalesService> GetInstance();
    /// The game's page in the device's store, from the configuration's "app_store_url".
    std::string getAppStoreUrl() const;
    /// Whether a long press on a buy button shows what the server sent of the sale; for test builds.
    bool isSaleMetadataEnabled() const;
};

} // namespace veldrane
