/*
 * Builds the display of resource and currency rows in requirement lists, with one processor
 * registered for both kinds.
 */
#include "game/items/currency/CurrencyRequirementRows.h"

#include "game/app/GameUtils.h"
#include "game/items/currency/IDisplayable.h"
#include "game/rules/requirements/RequirementListUtil.h"

namespace veldrane::CurrencyRequirementRows {

namespace {

using namespace RequirementListUtil;

std::optional<RequirementDisplay> currency(const RequirementRow& row, const std::function<void()>&) {
    // A rechargeable currency is of neither currency sheet.
    const StaticData* definition = StaticData::FetchByUID(row.uid);
    if (!definition)
        return std::nullopt;
    RequirementDisplay display{.name = nameOf(definition), .image = imageOf(definition)};
    // Rows that are not IDisplayable, such as rechargeable currencies, keep their name and image
    // but get no click action.
    if (const IDisplayable* sold = definition->as<IDisplayable>()) {
        // Captures the pointer to the sheet row; the item type is read when the action runs.
        display.on_click = immediate([sold] {
            loadStorePopup({{"title", "favorpopup_purchase_resources"}, {"favor_type", sold->getFavorType()}});
        });
    }
    return display;
}

} // namespace

void Register() {
    RegisterProcessor(RequirementKind::kResource, currency);
    RegisterProcessor(RequirementKind::kCurrency, currency);
}

} // namespace veldrane::CurrencyRequirementRows
