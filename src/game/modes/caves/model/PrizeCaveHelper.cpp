/*
 * Hooks callbacks to a cave currency's balance and keeps their connections in a map that the
 * caller owns, keyed by the currency's uid. Registering fills the map and unregistering empties
 * it, so both calls have to be given the same map. The root variant is simply passed on.
 */
#include "game/modes/caves/model/PrizeCaveHelper.h"

#include "game/items/currency/Currency.h"
#include "game/items/currency/LegacyCurrency.h"
#include "game/modes/caves/entry/PrizeCaveHelperVariant.h"

namespace veldrane::PrizeCaveHelper {
namespace {

Connection listen(const IDisplayable* currency, const std::function<void()>& function) {
    if (const auto* legacy = dynamic_cast<const LegacyCurrency*>(currency))
        return legacy->registerListener([function] { function(); });
    if (const auto* resource = dynamic_cast<const Currency*>(currency))
        return resource->registerListener([function] { function(); });
    return {};
}

} // namespace

void RegisterCurrencyListeners(ListenerMap& listeners, const IDisplayable* currency,
                               const std::vector<std::function<void()>>& functions, bool allowMultiple) {
    // Checked first, because the lookup below adds an entry for a uid that it does not find.
    if (!currency || functions.empty())
        return;
    std::vector<Connection>& entry = listeners[currency->uid()];
    if (!allowMultiple && !entry.empty())
        return;
    for (const std::function<void()>& function : functions) {
        if (function)
            entry.push_back(listen(currency, function));
    }
}

void UnregisterCurrencyListeners(ListenerMap& listeners) {
    listeners.clear();
}

const PrizeCaveRootVariant& GetPrizeCaveRootVariant() {
    return PrizeCaveHelperVariant::RootVariant();
}

} // namespace veldrane::PrizeCaveHelper
