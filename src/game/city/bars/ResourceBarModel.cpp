/*
 * Answers CityResourceBar from the current city and the currency records. The bar lists and
 * filters the currencies here, reads balances and flash states for the shown ones, and registers
 * its refresh with the city, so a city update leads back to these same reads. The city is looked
 * up anew whenever one is needed, not held.
 */
#include "game/city/bars/ResourceBarModel.h"

#include "framework/data/GameFeatureProvince.h"
#include "framework/scene/navigation/DocumentStack.h"
#include "framework/ui/views/PageView.h"
#include "game/city/City.h"
#include "game/items/currency/Currency.h"

namespace veldrane {

std::vector<const IDisplayable*> ResourceBarModel::getAllCurrencies() const {
    const auto currencies = Currency::GetAll();
    return {currencies.begin(), currencies.end()};
}

int ResourceBarModel::getVisibleCount() const {
    return City::GetCurrencyVisibleCount();
}

double ResourceBarModel::getBalance(const IDisplayable& currency) const {
    const Ref<City> city = City::current();
    // Without a current city the cells show 0.
    return city ? city->getResourceByUID(currency.uid()) : 0;
}

bool ResourceBarModel::isCurrencyVisible(const IDisplayable& currency) const {
    return City::IsCurrencyVisible(currency);
}

bool ResourceBarModel::isUpkeepCurrency(const IDisplayable& currency) const {
    return currency.isUpkeepCurrency();
}

bool ResourceBarModel::shouldFlash(const IDisplayable& currency) const {
    const Ref<City> city = City::current();
    const std::string name = currency.getInternalName();
    // Strictly greater: an upkeep of 120 against an income of 100 flashes, while 100 against 100
    // does not.
    return city && city->getUpkeep(name) > city->getIncome(name);
}

Connections ResourceBarModel::addUpdateListener(std::function<void()> callback) {
    Connections listeners;
    listeners += City::current()->_addUpdateListener(std::move(callback));
    return listeners;
}

void ResourceBarModel::onClick(const IDisplayable& currency) {
    // With the feature on, a click opens the popup for whatever currency it hits; with it off, a
    // currency without a favor type does not react.
    if (GameFeatureProvince::isActive("AdvancedGetMoreFeature"_k)) {
        PageView::LoadModal("getmore_popup", {{"selected_rss", currency.uid()}, {"do_not_track_progress", true}});
    } else if (!currency.getFavorType().empty()) {
        // The page opens for the favor type of the group's base where there is one, so members
        // with the same base lead to the same page.
        const IDisplayable* base = currency.getGroupBase();
        pushDocument("resource_selection_page.rml", {{"title", "favorpopup_purchase_resources"},
                                                     {"favor_type", (base ? *base : currency).getFavorType()}});
    }
}

} // namespace veldrane
