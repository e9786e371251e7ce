#pragma once

#include "framework/data/SyncedData.h"
#include "framework/net/NetRequest.h"

namespace veldrane {

class ProductionItem;

/// The items that a building makes for the player to collect. Keyed by city id and slot; amounts are by item uid.
class CityBuildingProduction final : public SyncedRecord<CityBuildingProduction> {
public:
    enum State { STATE_NOT_READY, STATE_READY, STATE_FULL, STATE_STOPPED };

    /// These three are about the current city.
    static State GetProductionState(int slotId);
    /// It does not exist() when nothing is produced there.
    static Fields GetCurProductionItemLevelData(int slotId);
    /// The record if a request was sent. The collection is predicted at once, so a second tap before the answer sends
    /// nothing; `onCollected` is given the answer's collected amounts.
    static Ref<CityBuildingProduction> TryCollect(int slotId, NetCallback onCollected = {});
    static void SendCollectedToast(const CountMap& collected);
    static void sendProduceToast(const std::optional<CountMap>& collected, std::string_view itemUid);

    int slot() const { return keyInteger(1); }
    int produce_id() const { return integer("produce_id"_k); }
    int produce_level() const { return integer("produce_level"_k); }
    bool stopped() const { return flag("stopped"_k) && number("stopped"_k, 1) != 0; }
    double start_ts() const { return number("start_ts"_k); }
    double collect_ts() const { return number("collect_ts"_k); }

    CountMap getCapacity() const;
    /// Per hour.
    CountMap getCurRate() const;
    CountMap getCurProduction() const;
    bool hasProduction() const;
    bool canCollect() const;
    /// Until the last item is full; nothing when stopped. Here and below an item with a rate of 0 does not count.
    std::optional<double> getRemainingTimeToReachCap() const;
    /// The seconds, at least 1, until a run that began then has made that amount of each item.
    double getRequiredTsByAmount(double startTs, double requiredAmount) const;

private:
    const ProductionItem* productionItem() const;
};

} // namespace veldrane
