#pragma once

#include "base/Runtime.h"
#include "framework/ui/documents/UIDocument.h"
#include "game/city/ResourceBarModelInterface.h"

namespace veldrane {

class RMLBinding;

/// The premium currencies as a bar of balances.
class FavorBarModel final : public ResourceBarModelInterface, public Singleton<FavorBarModel> {
public:
    std::vector<const IDisplayable*> getAllCurrencies() const override;
    int getVisibleCount() const override;
    double getBalance(const IDisplayable& currency) const override;
    bool isCurrencyVisible(const IDisplayable& currency) const override;
    bool isUpkeepCurrency(const IDisplayable&) const override { return false; }
    bool shouldFlash(const IDisplayable&) const override { return false; }
    Connections addUpdateListener(std::function<void()> callback) override;
    void onClick(const IDisplayable& currency) override;
    bool showGroupNames() const override { return false; }
};

namespace FavorBarUtil {

/// Binds "favor_bar_container", where the document has one.
Ref<RMLBinding> Bind(UIDocument& document, Value bind_data = {});
/// The bar is not worth showing for one currency.
bool ShouldDisplay();
/// Adds `show_favor_bar` and `resource_bar_model`.
Value GetBindData(Value data = {});

} // namespace FavorBarUtil

} // namespace veldrane
