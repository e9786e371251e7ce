#pragma once

#include "framework/core/controllers/BaseController.h"
#include "game/items/markets/EmpireMarket.h"
#include "game/items/markets/MarketStoreData.h"

namespace veldrane {

/// The black markets of the world map: what the server has pushed about each, and what the player does there. A tile
/// is given as the fields of its record.
class MarketController final : public LegacyBaseController<MarketController> {
public:
    using ENTRY_STATE = EmpireMarketData::EntryState;

    static constexpr const char* EVENT_MARKET_CATALOG_UPDATE = "EVENT_MARKET_CATALOG_UPDATE";
    static constexpr const char* EVENT_MARKET_INVENTORY_UPDATE = "EVENT_MARKET_INVENTORY_UPDATE";
    static constexpr const char* EVENT_MARKET_INVENTORY_ITEM_UPDATE = "EVENT_MARKET_INVENTORY_ITEM_UPDATE";
    static constexpr const char* EVENT_MARKET_GENERAL_UPDATE = "EVENT_MARKET_GENERAL_UPDATE";
    static constexpr const char* NOTIF_MARKET_CATALOG_UPDATE = "NOTIF_MARKET_CATALOG_UPDATE";
    static constexpr const char* NOTIF_MARKET_INVENTORY_UPDATE = "NOTIF_MARKET_INVENTORY_UPDATE";
    static constexpr const char* NOTIF_MARKET_INVENTORY_ITEM_UPDATE = "NOTIF_MARKET_INVENTORY_ITEM_UPDATE";
    static constexpr const char* NOTIF_MARKET_GENERAL_UPDATE = "NOTIF_MARKET_GENERAL_UPDATE";

    struct Health {
        double current = 0;
        double maximum = 0;
    };

    MarketController();

    /// Prices rise in two steps as the stock runs low.
    static double getPriceForRemaining(const Fields& catalog_item, double remaining_count);

    // For the market page

    static Ref<MarketStoreData> PrepareMarketStoreData();
    static void SetUpMarket(MarketPage& page);
    static void TearDownMarket(MarketPage& page);
    static Price GetPriceAndCurrency(const MarketItem& item);
    static MarketStoreData::EmptyNote GetNoItemTextAndStatus(MarketStoreData::EmptyNote note);

    /// The account, or nothing while it is being fetched. The callback runs later either way.
    Ref<EmpireMarket> lazySyncEmpireMarket(NetCallback callback = {});
    /// Does nothing at all outside a market.
    void purchaseItem(const MarketItem& item, double item_count, MarketHandler data,
                      std::optional<double> accepted_price = {}) const;
    void purchaseHistory(MarketHandler data) const;

    // Tiles

    bool isHeroOnTile(const Fields& tile) const;
    bool isCityOnHomeProvince() const;
    bool isCreatureDefeated(const Fields& tile) const;
    bool isMarketClosed(const Fields& tile) const;
    Fields getMarketByTile(const Fields& tile) const;
    Health getCreatureHealthForTile(const Fields& tile) const;
    void enterMarket(const Fields& tile, bool full_energy) const;
    void exitMarket(const Fields& tile) const;

    // The market that the hero is inside

    bool isEventActive() const;
    bool isHeroInsideMarket() const { return bool(EmpireMarketData::GetCurrentAccessibleMarket()); }
    std::optional<MarketEvent> getVisibleEvent() const;
    Fields getMarket() const;
    Fields getCatalogItem(int market_item_id) const;
    MarketItems getMarketInventory(bool forceUpdate = false);

    void processRTE(std::string_view node, const Value& payload);

private:
    struct Market {
        Fields general;
        Value catalog;
        /// The entries by item id, as the server sent them.
        Value rawInventory;
        MarketItems inventory;
    };

    const Market* findMarket(const std::string& key) const;
    const Market* accessibleMarket() const;
    Market& storeGeneral(const Value& payload);
    void processMarketCatalogUpdate(const Value& payload);
    void processMarketInventoryUpdate(const Value& payload);
    void processMarketInventoryItemUpdate(const Value& payload);
    void processMarketGeneralUpdate(const Value& payload);
    void onApplicationForeground();
    void _sync(NetCallback callback = {});
    void _finishedSync(const Value& data);

    std::map<std::string, Market> _markets;
    RequestMarker _syncRequest;
    std::vector<NetCallback> _syncCallbacks;
    Connections _observers;
};

} // namespace veldrane
