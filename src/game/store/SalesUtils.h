#pragma once

#include <cstdint>

/// What the sale screens share.
namespace veldrane::SalesUtils {

/// Whether a tap on a sale's contents opens the item's details. `refresh` asks the feature gate again.
bool IsItemPopupFeatureActive(bool refresh = false);

} // namespace veldrane::SalesUtils
