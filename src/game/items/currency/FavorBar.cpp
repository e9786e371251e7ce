/*
 * Feeds the favor bar with LegacyCurrency rows and binds it into a document. Bind() adds the
 * display flag and the model singleton to the caller's data; the bar then asks the model for rows,
 * balances and visibility. No balance is stored here: each one is read through getCount() on
 * request.
 */
#include "game/items/currency/FavorBar.h"

#include "framework/data/User.h"
#include "framework/ui/documents/binding/RMLBinding.h"
#include "game/items/catalogue/costs/ItemShop.h"
#include "game/items/currency/EmpireCurrency.h"
#include "game/items/currency/LegacyCurrency.h"

namespace veldrane {

std::vector<const IDisplayable*> FavorBarModel::getAllCurrencies() const {
    const auto currencies = LegacyCurrency::GetFavorCurrencies();
    return {currencies.begin(), currencies.end()};
}

int FavorBarModel::getVisibleCount() const {
    return LegacyCurrency::GetVisibleFavorCount();
}

double FavorBarModel::getBalance(const IDisplayable& currency) const {
    return currency.getCount();
}

bool FavorBarModel::isCurrencyVisible(const IDisplayable& currency) const {
    const auto* legacy = currency.as<LegacyCurrency>();
    return legacy && legacy->isVisible();
}

// Both sources are needed, as the premium balance lies in the User record and empire-scope
// balances in EmpireCurrency.
Connections FavorBarModel::addUpdateListener(std::function<void()> callback) {
    Connections listeners;
    // The server may have taken the player's record away; the bar then follows the empire's currencies alone.
    if (const Ref<User> user = User::current())
        listeners += user->_addUpdateListener(callback);
    listeners += EmpireCurrency::_addClassListener(callback);
    return listeners;
}

void FavorBarModel::onClick(const IDisplayable&) {
    ItemShop::OpenGoldStore();
}

// Without the container the result is still a binding, only with nothing bound to it.
Ref<RMLBinding> FavorBarUtil::Bind(UIDocument& document, Value bind_data) {
    const auto binding = make<RMLBinding>(document);
    if (const Ref<rml::Element> container = document.GetElementById("favor_bar_container"))
        binding->bind(container, GetBindData(std::move(bind_data)));
    return binding;
}

bool FavorBarUtil::ShouldDisplay() {
    return LegacyCurrency::GetVisibleFavorCount() > 1;
}

// The flag is worked out once, at this call, while the model goes in by pointer and answers with
// current values.
Value FavorBarUtil::GetBindData(Value data) {
    data.set("show_favor_bar"_k, ShouldDisplay());
    data.set("resource_bar_model"_k, &FavorBarModel::GetInstance());
    return data;
}

} // namespace veldrane
