/*
 * Follows a training, healing or conversion order from its running state to its end and tells the
 * player the result. While the end lies ahead, each update of the row predicts it; when the
 * prediction fires, the troops are shown through expectOutcome. An update that removes the end of
 * an order with troops left shows the toast and lets go of what the order held. The base class
 * drives these steps, and each kind of order supplies its own toast and outcome.
 */
#include "game/military/troops/TroopOrders.h"

#include "base/Strings.h"
#include "framework/data/SheetConstants.h"
#include "framework/engine/Localizator.h"
#include "framework/engine/audio/Sounds.h"
#include "framework/scene/SceneManager.h"
#include "framework/ui/widgets/Toasts.h"
#include "game/city/City.h"
#include "game/items/catalogue/FavorItem.h"
#include "game/military/heroes/EmpireHeroSlot.h"
#include "game/military/troops/SyncedCityUnit.h"
#include "game/military/troops/Unit.h"
#include "game/tutorial/TutorialManager.h"
#include "platform/app/ServerTime.h"

namespace veldrane {

namespace {

// Empty when there is no current city, so a toast can still be built.
std::string currentCityName() {
    const Ref<City> city = City::current();
    return city ? city->name() : std::string();
}

void toastHealed(std::string_view image, std::string_view titleKey, std::string_view descriptionKey, double count) {
    const Value values{{"city_name", currentCityName()}, {"troop_quantity", count}};
    Toasts::pushToast(titleKey, localize(descriptionKey, values), image, Sounds::trainingComplete);
}

} // namespace

// Takes the first entry as the highest, so the unit's list has to start with its best tier.
std::optional<std::string> TroopOrder::getMaxSpeedupTier() const {
    const std::vector<std::string> tiers = getItemSpeedupTiers();
    return tiers.empty() ? std::nullopt : std::optional(tiers.front());
}

bool TroopOrder::_update(const Delta& what) {
    // Read before the base update changes the row. Afterwards an order that has just ended would
    // look the same as one that never had an end.
    const bool hadEnd = ends().has_value();
    if (!SyncedData::_update(what))
        return false;
    // An end equal to the current server time still counts as ahead. The predicted change sets
    // both starts and ends to false, the state in which an order no longer runs.
    if (ends() && *ends() >= serverTime()) {
        _predict(*ends(), {{"starts", false}, {"ends", false}});
        return true;
    }
    _unpredict();
    // Finishing means that an end was there, is gone now and troops remain. A cancelled order has
    // a count of 0 and gets no toast, and a row that still carries a past end has not finished
    // yet.
    if (hadEnd && !ends() && count() != 0) {
        _showFinishToast();
        if (SceneManager::GetInstance().getActiveSceneName() == City::GetSceneName())
            TutorialManager::GetInstance().startContextual();
        release();
    }
    return true;
}

void TroopOrder::_onPrediction() {
    // Taken before the base class handles the prediction, so the test below rests on the amount
    // from before it. An order of 0 brings no troops to show.
    const double finished = count();
    SyncedData::_onPrediction();
    if (finished != 0)
        expectOutcome();
}

std::vector<std::string> SyncedTroopCommons::getItemSpeedupTiers(int unitId) {
    const Unit* unit = Unit::Get(unitId);
    return unit ? unit->speedupTiers() : std::vector<std::string>();
}

// The hero slots and the queue go first, while the order that identifies them is still in place.
// This also covers an order deleted without finishing.
void SyncedTraining::_delete() {
    release();
    SyncedData::_delete();
}

void SyncedTraining::_showFinishToast() const {
    if (const Unit* unit = Unit::Get(unit_id()))
        unit->showTrainingCompleteToast(count());
}

void SyncedTraining::expectOutcome() const {
    SyncedCityUnit::ExpectUnits(city_id(), unit_id(), count());
}

// Reached from both a finished update and a deletion, so it may run twice for one order.
void SyncedTraining::release() {
    EmpireHeroSlot::DeleteForModel(*this);
    CityBuildingQueue::DeleteForModel(*this);
}

// Healing at the wall is presented as salvaging, with its own image and texts.
void SyncedHealing::_showFinishToast() const {
    if (location() == Unit::LocationId::WALL)
        toastHealed("salvage_icon.png", "toasts_salvaging_complete_title", "toasts_salvaging_complete_description",
                    count());
    else
        toastHealed("hospital_icon.png", "toasts_hospital_complete_title", "toasts_healing_complete_description",
                    count());
}

void SyncedHealing::expectOutcome() const {
    SyncedCityUnit::ExpectHealed(city_id(), location());
}

// Null when the order is missing or not running. The clock is not consulted, so an order past its
// end is still returned until its row changes.
Ref<ConvertingOrder> ConvertingOrder::GetConvertInProgress(int cityId, int location, int slotId) {
    const Ref<ConvertingOrder> order = Get(cityId, location, slotId);
    return order && order->isInProgress() ? order : nullptr;
}

void ConvertingOrder::ShowFinishConvertToast(int unitId, double count) {
    const Unit* unit = Unit::Get(unitId);
    if (!unit)
        return;
    const Value values{
        {"city_name", currentCityName()}, {"troop_quantity", count}, {"troop_name", localize(unit->getName())}};
    Toasts::pushToast("toasts_converting_complete_title", localize("toasts_converting_complete_description", values),
                      unit->getImage(), Sounds::trainingComplete);
}

// Tiers 3 and 4 give "troop_convert_t3_t4".
std::string ConvertingOrder::FormattedTierBonusName(const Unit& from, const Unit& to) {
    return "troop_convert_t" + std::to_string(from.tier()) + "_t" + std::to_string(to.tier());
}

// Sub-types are capitalized in the data, hence the lowering: "Regular" to "Strategic" gives
// "troop_convert_regular_strategic".
std::string ConvertingOrder::FormattedSubtypeBonusName(const Unit& from, const Unit& to) {
    return strings::lower("troop_convert_" + from.sub_type() + "_" + to.sub_type());
}

std::vector<std::string> ConvertingOrder::GetSpeedUpTypes() {
    // The sheet's comma-separated list replaces the two built-in types; it does not add to them.
    const std::optional<std::string> types = SheetConstants::Get("CITY", "CONVERT_SPEEDUP_TYPES");
    if (!types)
        return {std::string(FavorItem::kTypeSpeedUp), std::string(FavorItem::kTypeEmpireConvertTroopsSpeedup)};
    return strings::split(*types, ",");
}

void ConvertingOrder::expectOutcome() const {
    SyncedCityUnit::ExpectUnits(city_id(), dst_unit_id(), count());
}

} // namespace veldrane
