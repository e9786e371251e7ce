#pragma once

#include "framework/data/SyncedData.h"

namespace veldrane {

/// The player's market account: `EmpireMarket::Get()`.
class EmpireMarket final : public SyncedRecord<EmpireMarket> {
public:
    double credit() const { return number("credit"_k); }
};

/// How far the player has come with one black market, keyed by province id and market model id.
class EmpireMarketData final : public SyncedRecord<EmpireMarketData> {
public:
    enum class EntryState { PENDING_ENTRY = 1, READY_ENTRY = 2, INSIDE = 3 };

    static constexpr std::string_view kEmpireMarketDataChanged = "EmpireMarketDataChanged";

    /// The market that the hero is inside, if any.
    static Ref<EmpireMarketData> GetCurrentAccessibleMarket();
    static Ref<EmpireMarketData> GetByTile(const Fields& tile);
    static std::string _GetListenerKey(int market_model_id, int province_id);
    /// Hears of each change to that market's record, until the Connection goes.
    static Connection AddObjectListener(int market_model_id, int province_id, std::function<void()> listener);

    int province_id() const { return keyInteger(0); }
    int market_model_id() const { return keyInteger(1); }
    std::string getMarketKey() const { return MakeKey(province_id(), market_model_id()); }
    EntryState entry_state() const { return EntryState(integer("entry_state"_k)); }
    /// Of the guardian.
    double health() const { return number("health"_k); }
    double max_health() const { return number("max_health"_k); }
    /// The march that holds the hero inside.
    std::string armyKey() const { return MakeKey(integer("army_city_id"_k), integer("army_id"_k)); }

private:
    void init() override;
    bool _update(const Delta& what) override;
};

} // namespace veldrane
