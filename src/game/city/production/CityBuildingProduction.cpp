/*
 * Works out what a city building has made since its run began, and sends the request that collects
 * it. No running total is kept here: each call derives the amounts from the record's stored
 * counts, the hourly rate for its level and the server's clock, so a later call can give more. The
 * static calls start from a slot, find the record through the current city and build on the
 * record's own methods; the item definition behind the record supplies rates and capacities.
 */
#include "game/city/production/CityBuildingProduction.h"

#include "base/Numbers.h"
#include "framework/core/containers/Collections.h"
#include "framework/engine/Localizator.h"
#include "framework/engine/audio/Sounds.h"
#include "framework/net/NetController.h"
#include "framework/ui/widgets/Toasts.h"
#include "game/buildings/model/ProductionItem.h"
#include "game/buildings/model/SyncedBuilding.h"
#include "game/city/City.h"
#include "platform/app/ServerTime.h"

#include <cmath>

namespace veldrane {

namespace {

constexpr double kHour = 3600;
// In seconds, like the server times it is compared with.
constexpr double kCollectInterval = 60;
// Only TryCollect looks at this list, so GetProductionState can still report such a building as
// ready or full.
constexpr std::string_view kNotCollectedByTap[] = {"building_c_rural_hunting_lodge"};

Ref<CityBuildingProduction> productionAt(int slotId) {
    const Ref<City> city = City::current();
    return city ? CityBuildingProduction::Get(city->id(), slotId) : nullptr;
}

std::string nameOf(std::string_view uid) {
    const StaticData* item = StaticData::FetchByUID(uid);
    return item ? localize(item->getName()) : std::string(uid);
}

// Pushes one toast for each item. An item without static data is skipped, since its image is
// needed; an empty map pushes nothing.
void pushCollectedToasts(const CountMap& collected, const DisplayText& description) {
    constexpr std::string_view kTitle = "item_collected_toast_title";
    for (const auto& [uid, count] : collected) {
        if (const StaticData* item = StaticData::FetchByUID(uid))
            Toasts::pushToastWithTitle(
                kTitle, {kTitle, {{"collected_name", nameOf(uid)}, {"collected_count", comma_format(count)}}},
                description, item->getImage(), Sounds::itemUse);
    }
}

} // namespace

CityBuildingProduction::State CityBuildingProduction::GetProductionState(int slotId) {
    const Ref<CityBuildingProduction> production = productionAt(slotId);
    // Stopped has to be tested first: a stopped record has no current amounts, so canCollect()
    // would fail and the state would come out as not ready.
    if (production && production->stopped())
        return STATE_STOPPED;
    if (!production || !production->canCollect())
        return STATE_NOT_READY;
    const CountMap capacity = production->getCapacity();
    // One item at its capacity is enough for full, whereas getRemainingTimeToReachCap() waits for
    // the last one. An item without a capacity entry cannot make the state full.
    for (const auto& [uid, amount] : production->getCurProduction()) {
        if (const double* most = collections::lookup(capacity, uid); most && amount >= *most)
            return STATE_FULL;
    }
    return STATE_READY;
}

Fields CityBuildingProduction::GetCurProductionItemLevelData(int slotId) {
    const Ref<CityBuildingProduction> production = productionAt(slotId);
    const ProductionItem* item = production ? production->productionItem() : nullptr;
    return item ? item->levelData(production->produce_level()) : Fields();
}

Ref<CityBuildingProduction> CityBuildingProduction::TryCollect(int slotId, NetCallback onCollected) {
    if (const State state = GetProductionState(slotId); state == STATE_NOT_READY || state == STATE_STOPPED)
        return nullptr;
    // The current city and the record need no null check from here on, because a state of ready or
    // full is only reached when both were found.
    const Ref<SyncedBuilding> building = City::current()->getBuildingAtSlot(slotId);
    if (!building || collections::contains(kNotCollectedByTap, building->uid()))
        return nullptr;

    const Ref<CityBuildingProduction> production = productionAt(slotId);
    // Moves the predicted collection time to now, so canCollect() fails for the next 60 seconds
    // and GetProductionState returns not ready.
    production->_expect({{"collect_ts", serverTime()}});
    NetController::GetInstance().netRequest({.controller = "city",
                                             .action = "collect_production_item",
                                             .params = {{"slot_id", slotId}},
                                             .callback = std::move(onCollected),
                                             ._noqueue = true});
    return production;
}

void CityBuildingProduction::SendCollectedToast(const CountMap& collected) {
    pushCollectedToasts(collected, "item_collected_toast_desc");
}

void CityBuildingProduction::sendProduceToast(const std::optional<CountMap>& collected, std::string_view itemUid) {
    const DisplayText description("item_produced_toast_desc", {{"name", nameOf(itemUid)}});
    // No map at all gives the "nothing collected" toast; a map gives one toast per item, with the
    // produced item's name in the description.
    if (collected)
        pushCollectedToasts(*collected, description);
    else
        Toasts::pushToast("no_item_collected_toast_title", description, {}, Sounds::itemUse);
}

const ProductionItem* CityBuildingProduction::productionItem() const {
    return ProductionItem::Get(produce_id());
}

CountMap CityBuildingProduction::getCapacity() const {
    const ProductionItem* item = productionItem();
    return item ? item->getCapacity(produce_level()) : CountMap();
}

CountMap CityBuildingProduction::getCurRate() const {
    const ProductionItem* item = productionItem();
    return item ? item->getRate(produce_level()) : CountMap();
}

CountMap CityBuildingProduction::getCurProduction() const {
    CountMap amounts;
    if (stopped())
        return amounts;
    const Fields produced = row("produced"_k);
    // The stored count plus the whole units made since the start: at 100 per hour, 90 seconds give
    // floor(2.5) = 2. Only items with a current rate are listed, and nothing is capped at the
    // capacity here.
    for (const auto& [uid, rate] : getCurRate())
        amounts[uid] = produced.number(uid) + std::floor((serverTime() - start_ts()) * rate / kHour);
    return amounts;
}

bool CityBuildingProduction::hasProduction() const {
    // One whole unit of any item will do.
    return collections::count_if(getCurProduction(), [](const auto& item) { return item.second >= 1; }) > 0;
}

bool CityBuildingProduction::canCollect() const {
    return serverTime() - collect_ts() >= kCollectInterval && hasProduction();
}

std::optional<double> CityBuildingProduction::getRemainingTimeToReachCap() const {
    if (stopped())
        return std::nullopt;
    CountMap capacity = getCapacity();
    CountMap amounts = getCurProduction();
    double longest = 0;
    for (const auto& [uid, rate] : getCurRate()) {
        // With room for 100, 40 made and a rate of 30 per hour, this is 3600 * 60 / 30 = 7200
        // seconds. An item at or over its capacity gives 0 or less and leaves the maximum as it
        // is.
        if (rate > 0)
            longest = std::max(longest, std::ceil(kHour * (capacity[uid] - amounts[uid]) / rate));
    }
    return longest;
}

double CityBuildingProduction::getRequiredTsByAmount(double startTs, double requiredAmount) const {
    double needed = 0;
    for (const auto& [uid, rate] : getCurRate()) {
        // The slowest item decides. For 10 of each at 100 and 50 per hour the times are 360 and
        // 720 seconds, so 720 is needed; 200 seconds into the run, 520 are left.
        if (rate > 0)
            needed = std::max(needed, std::ceil(kHour * requiredAmount / rate));
    }
    return std::max(1.0, needed - (serverTime() - startTs));
}

} // namespace veldrane
