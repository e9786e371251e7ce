/*
 * Declares the model that a CityResourceBar draws from, a shared instance that adds no fields of
 * its own.
 */
#pragma once

#include "base/Runtime.h"
#include "game/city/ResourceBarModelInterface.h"

namespace veldrane {

/// The current city's resources as a bar of balances.
class ResourceBarModel final : public ResourceBarModelInterface, public Singleton<ResourceBarModel> {
public:
    std::vector<const IDisplayable*> getAllCurrencies() const override;
    int getVisibleCount() const override;
    double getBalance(const IDisplayable& currency) const override;
    bool isCurrencyVisible(const IDisplayable& currency) const override;
    bool isUpkeepCurrency(const IDisplayable& currency) const override;
    /// While upkeep outruns income.
    bool shouldFlash(const IDisplayable& currency) const override;
    Connections addUpdateListener(std::function<void()> callback) override;
    void onClick(const IDisplayable& currency) override;
    // Lets the bar label the first cell of a group, provided the group has a name and more than
    // one shown cell.
    bool showGroupNames() const override { return true; }
};

} // namespace veldrane
