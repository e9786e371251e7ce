#pragma once

#include "framework/ui/documents/binding/RMLComponent.h"
#include "game/items/markets/MarketStoreData.h"

#include <functional>

namespace veldrane {

class Watcher;

/// `<component src="market_item" market_data="..."/>`: one bundle of the city market. Its argument is a Watcher with
/// `market_inv`, `items`, `selected`, `max_purchasable` and `get_max_purchasable`.
class ComMarketItem final : public RMLComponent {
public:
    ComMarketItem() : RMLComponent({{"market_data", ARG_REQUIRED}}) {}

    static Markup RenderIcon(const Watcher& market_data);
    static Markup RenderTitle(const Watcher& market_data);
    /// Counts down to the event's next change, in the children "item_timer_desc" and "timer_component"; `onEnds` runs
    /// when that change has come.
    static void timerSetup(const Ref<rml::Element>& element, const std::optional<MarketEvent>& event,
                           std::function<void()> onEnds = {});

private:
    void onBind() override;
    void onUpdate() override;
    void onUnbind() override;
    void showAsOnlyItem() const;
    void updateMaxPurchasable() const;
    void onSelectedChange() const;

    Ref<Watcher> _cell;
    Connection _selection;
    Connections _balances;
};

} // namespace veldrane
