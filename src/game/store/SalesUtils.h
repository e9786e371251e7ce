#pragma once

#include "base/Ref.h"

#include <cstdint>

namespace veldrane {
class EmpireInAppSale;
class SaleUIData;
namespace rml {
class Element;
}
} // namespace veldrane

/// What the sale screens share: the cells' records by sale id, and the struck-through price.
namespace veldrane::SalesUtils {

/// Whether a tap on a sale's contents opens the item's details. `refresh` asks the feature gate again.
bool IsItemPopupFeatureActive(bool refresh = false);

/// Keeps the newest record of each sale, for as long as its cell keeps it.
void CacheSaleUiData(const Ref<SaleUIData>& record);
Ref<SaleUIData> GetCachedSaleUIData(std::int64_t fpId);
/// "slash_price" shows the price of the sale's `slash_store_id`, or its price times its `slash_price_multiplier`;
/// hidden when it has neither.
void UpdateSlashPrice(const Ref<rml::Element>& document, const EmpireInAppSale& sale);

} // namespace veldrane::SalesUtils
