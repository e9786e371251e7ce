#pragma once

namespace veldrane::BundleItemUse {

/// Adds the use of the bundles, which may raise a linear research.
void Register();

} // namespace veldrane::BundleItemUse
