#pragma once

#include "base/Runtime.h"

namespace veldrane {

/// This deployment's switches of the gold store's page.
struct GoldStorePageVariant final : Singleton<GoldStorePageVariant> {
    /// The page shows the shared top navigation bar above its own title bar.
    bool kBindTopNavBar = false;
    /// The store's tabs are drawn by the shared tab bar rather than as the page's own row.
    bool kBindTabBar = false;

    static bool BindTopNavBar() { return GetInstance().kBindTopNavBar; }
    static bool BindTabBar() { return GetInstance().kBindTabBar; }
};

} // namespace veldrane
