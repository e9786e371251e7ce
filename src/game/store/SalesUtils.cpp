/*
 * Keeps two things in the runtime's shared state, the answer of the item popup's feature gate and
 * the latest record of each sale, and writes the struck-through price into a sale's document.
 */
#include "game/store/SalesUtils.h"

#include "base/Numbers.h"
#include "base/Runtime.h"
#include "framework/data/GameFeatureProvince.h"
#include "game/store/EmpireInAppSale.h"
#include "game/store/PurchasingController.h"
#include "game/store/formatter/SaleUIData.h"
#include "platform/rml/Element.h"

#include <cmath>
#include <map>

#include <optional>

namespace veldrane::SalesUtils {

namespace {

struct State {
    std::optional<bool> itemPopup;
    // Weak, so the cache does not keep a record alive after its cell lets go.
    std::map<std::int64_t, Weak<SaleUIData>> records;
};

} // namespace

// The first answer is kept, so a change of the gate shows only after a call with `refresh`.
bool IsItemPopupFeatureActive(bool refresh) {
    std::optional<bool>& known = Runtime::get<State>().itemPopup;
    if (refresh || !known)
        known = GameFeatureProvince::isActive("SalesItemPopupFeature");
    return *known;
}

void CacheSaleUiData(const Ref<SaleUIData>& record) {
    if (record)
        Runtime::get<State>().records[record->fp_id] = record;
}

Ref<SaleUIData> GetCachedSaleUIData(std::int64_t fpId) {
    auto& records = Runtime::get<State>().records;
    const auto found = records.find(fpId);
    // Null stands both for a sale never cached and for a record that has since gone.
    return found == records.end() ? nullptr : found->second.lock();
}

void UpdateSlashPrice(const Ref<rml::Element>& document, const EmpireInAppSale& sale) {
    const Ref<rml::Element> slash = document ? document->GetElementById("slash_price") : nullptr;
    if (!slash)
        return;
    const PurchasingController& purchasing = PurchasingController::GetInstance();
    std::string text;
    // A `slash_store_id` wins, and the multiplier is then not looked at. The multiplied price is
    // rounded to two decimals: 9.99 times 1.3 is 12.987 and becomes 12.99.
    if (const std::optional<int> slashId = sale.optionalInteger("slash_store_id"_k))
        text = purchasing.getPriceFromStoreId(*slashId);
    else if (const std::optional<double> factor = sale.optionalNumber("slash_price_multiplier"_k);
             factor && purchasing.getPriceAmount(sale.store_id()) > 0)
        text = numberToText(std::round(purchasing.getPriceAmount(sale.store_id()) * *factor * 100) / 100);
    slash->SetClass("hide", text.empty());
    slash->SetInnerText(text);
}

} // namespace veldrane::SalesUtils
