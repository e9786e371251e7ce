/*
 * Builds a notice listing a sale's fields, one "name: value" per line; text is shown as it is and
 * other values as JSON. An id without a sale shows nothing.
 */
#include "game/store/SaleDisplayUtil.h"

#include "base/Json.h"
#include "framework/ui/views/PageView.h"
#include "game/store/EmpireInAppSale.h"

namespace veldrane::SaleDisplayUtil {

void ShowSaleMetadataPopup(std::int64_t fpId) {
    const Ref<EmpireInAppSale> sale = EmpireInAppSale::Get(fpId);
    if (!sale)
        return;
    std::string lines;
    for (const auto& [name, value] : sale->values().fields())
        lines += std::string(name) + ": " + (value.isText() ? value.text() : json::encode(value)) + "\n";
    PageView::PopupNotice(Value::list({"sale_metadata_body", {{"fields", lines}}}), "sale_metadata_title");
}

} // namespace veldrane::SaleDisplayUtil
