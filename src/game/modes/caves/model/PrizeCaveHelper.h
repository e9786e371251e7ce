#pragma once

#include "base/Signal.h"

#include <functional>
#include <map>
#include <string>
#include <vector>

namespace veldrane {

class IDisplayable;
struct PrizeCaveRootVariant;

/// What the prize cave's model and documents share: listeners on a cave currency's balance, and the root variant.
namespace PrizeCaveHelper {

/// Currency uid to the connections of its listeners.
using ListenerMap = std::map<std::string, std::vector<Connection>>;

/// Without `allowMultiple`, a currency that already has a listener in the map gets no more.
void RegisterCurrencyListeners(ListenerMap& listeners, const IDisplayable* currency,
                               const std::vector<std::function<void()>>& functions, bool allowMultiple);
void UnregisterCurrencyListeners(ListenerMap& listeners);

/// The one that this deployment uses, chosen once a start.
const PrizeCaveRootVariant& GetPrizeCaveRootVariant();

} // namespace PrizeCaveHelper

} // namespace veldrane
