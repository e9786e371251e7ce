/*
 * Builds the fixed row by handing one Cell per city resource, in the order of the sorted currency
 * list, to the caller's markup function, then replaces the content of the container in one go.
 * Clicks lead to the store popup.
 */
#include "game/city/bars/StaticResourceBarUtil.h"

#include "game/app/GameUtils.h"
#include "game/city/Resources.h"
#include "game/items/currency/Currency.h"

namespace veldrane::StaticResourceBarUtil {

void HandleClick(const IDisplayable& currency) {
    loadStorePopup({{"title", "favorpopup_purchase_resources"}, {"favor_type", currency.getFavorType()}});
}

void FillRML(UIDocument& document, FunctionRef<Markup(const Cell&)> resource_rml) {
    Markup row;
    int position = 0;
    for (const Currency* currency : Currency::GetSortedList()) {
        // The position grows only for currencies that pass this test, so the cells are numbered 1,
        // 2, 3 without gaps.
        if (Resources::IsCityResource(currency->getInternalName()))
            row += resource_rml({"nav_" + currency->uid(), ++position, currency->image(), currency->uid()});
    }
    if (const Ref<rml::Element> container = document.GetElementById("city"))
        container->SetInnerRML(row);
}

void OnLoad(const Ref<UIDocument>& document) {
    callScript(document, "initializeResourceBarComponent");
}

} // namespace veldrane::StaticResourceBarUtil
