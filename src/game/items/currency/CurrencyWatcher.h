#pragma once

#include "framework/data/Watcher.h"

/// Every balance of the player in one observable table: resources, legacy currencies and owned items.
namespace veldrane::CurrencyWatcher {

/// From uid to `{uid, amount}`. A uid that the player never held is absent. Ask only after login.
const Ref<Watcher>& GetInstance();
/// The amount in the table, or 0.
double GetAmount(std::string_view uid);

struct RenderInfo {
    std::string image;
    std::string name;
};

/// For the uid of any sheet row; empty for an unknown one.
RenderInfo GetCurrencyRenderInfo(std::string_view uid);

} // namespace veldrane::CurrencyWatcher
