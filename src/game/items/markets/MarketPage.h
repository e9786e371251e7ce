#pragma once

#include "framework/ui/documents/DocumentController.h"
#include "game/items/markets/MarketStoreData.h"

namespace veldrane {

class ItemCellRecord;

/// What the two markets and the item cells ask of the page that shows a market.
class MarketPage : public DocumentController {
public:
    using Purchase = std::function<void(const MarketStoreData::AcceptedPrice&)>;

    /// Shows the price, and then calls one of the two.
    virtual void showPriceChangePopup(const ItemCellRecord& record, Purchase purchase,
                                      std::function<void()> cancel) = 0;
    /// Offers the item again if the server has answered with another price.
    virtual void processPurchaseResponse(const Value& response, Purchase purchase, const ItemCellRecord& record) = 0;

    virtual void marketUpdateEventTimer() = 0;
    virtual void marketUpdateEmpireMarket() = 0;

    // The black market

    virtual void marketUpdateEmpireMarketData() = 0;
    virtual void marketGeneralUpdate() = 0;
    virtual void marketUpdateInventoryItem() = 0;
    /// The market's whole stock was sent again: these offers replace those shown.
    virtual void marketUpdateInventory(MarketItems offers) = 0;

    // The city market

    virtual void cityMarketUpdateInventoryItem(const CityMarketInventory& record) = 0;
    virtual void onCityMarketChange() = 0;
    virtual void cityMarketEventUpdate() = 0;

    /// Those of the market that has been set up on this page.
    Connections marketListeners;
};

} // namespace veldrane
