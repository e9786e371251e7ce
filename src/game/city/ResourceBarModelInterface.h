#pragma once

#include "base/Ref.h"
#include "base/Signal.h"

namespace veldrane {

class IDisplayable;

/// What a bar of balances shows.
class ResourceBarModelInterface : public Object {
public:
    virtual std::vector<const IDisplayable*> getAllCurrencies() const = 0;
    virtual int getVisibleCount() const = 0;
    virtual double getBalance(const IDisplayable& currency) const = 0;
    virtual bool isCurrencyVisible(const IDisplayable& currency) const = 0;
    virtual bool isUpkeepCurrency(const IDisplayable& currency) const = 0;
    virtual bool shouldFlash(const IDisplayable& currency) const = 0;
    /// The callback hears of changed balances for as long as the result is kept.
    virtual Connections addUpdateListener(std::function<void()> callback) = 0;
    virtual void onClick(const IDisplayable& currency) = 0;
    virtual bool showGroupNames() const = 0;
};

} // namespace veldrane
