/*
 * Drives the hospital page, where the player picks how many wounded of each unit to heal and
 * follows the healing under way. fillRows() builds a row per wounded unit, choose() limits a row's
 * count and stores it in _queued, and showTotals() derives the price, the time and the button
 * state from that map. showOrder() handles the time bar and then refreshes the totals, since a
 * running order disables healing. heal() sends the queue and empties it only on success.
 */
#include "game/military/troops/screens/HospitalPage.h"

#include "base/Json.h"
#include "base/Numbers.h"
#include "framework/core/format/NumberFormatter.h"
#include "framework/engine/Localizator.h"
#include "framework/ui/widgets/timers/TimeBar.h"
#include "game/city/City.h"
#include "game/city/Resources.h"
#include "game/items/currency/Currency.h"
#include "game/military/troops/HospitalUtils.h"
#include "game/military/troops/SyncedCityUnit.h"
#include "game/military/troops/TroopCommons.h"
#include "game/military/troops/TroopOrders.h"
#include "game/military/troops/Unit.h"

#include <cmath>

namespace veldrane {

namespace {

// Used both when a row's markup is written and when its elements are looked up, so the two must go
// on sharing it. Part "heal_slider" and unit 7 give "heal_slider_7".
std::string rowId(std::string_view part, int unitId) {
    return std::string(part) + "_" + std::to_string(unitId);
}

} // namespace

void HospitalPage::setUp() {
    GeneralBuildingPage::setUp();
    onClick("heal_btn", [this] { heal(); });
    onClick("cancel_healing", [this] {
        // The order is looked up at the moment of the click, so a healing that has ended meanwhile
        // opens nothing.
        if (const Ref<SyncedHealing> running = order())
            HospitalUtils::ShowCancel(running, this);
    });
    fillRows();
    listenTo<SyncedCityUnit>([this] { fillRows(); });
    listenTo<SyncedHealing>([this] { showOrder(); });
    // Also fills in the totals when there are no wounded, a case in which fillRows() makes no call
    // to choose().
    showOrder();
}

void HospitalPage::refresh() {
    GeneralBuildingPage::refresh();
    showTotals();
}

void HospitalPage::onUnload() {
    if (_bar)
        _bar->close();
}

Ref<SyncedHealing> HospitalPage::order() const {
    const Ref<City> city = City::current();
    return city ? city->getHealInProgress(Unit::LocationId::HOSPITAL) : nullptr;
}

// Without a city the list is empty. Its order follows Unit::GetAll(), and fillRows() relies on
// that order when it compares the list with the rows on screen.
std::vector<const Unit*> HospitalPage::injured() const {
    std::vector<const Unit*> units;
    const Ref<City> city = City::current();
    for (const Unit* unit : Unit::GetAll()) {
        if (city && unit->isAnyBarrackUnit() && !unit->shouldHide() && city->countForInjuredUnit(unit->id()) > 0)
            units.push_back(unit);
    }
    return units;
}

// Adds up the price per resource over all units: 10 troops at 2 each and 5 at 4 each of the same
// resource make 40. Counts of 0 are skipped so that untouched rows add no zero entries to the
// price list.
CountMap HospitalPage::costsOf(const std::map<int, double>& counts) const {
    CountMap costs;
    for (const auto& [unitId, count] : counts) {
        const Unit* unit = Unit::Get(unitId);
        if (!unit || count <= 0)
            continue;
        for (const auto& [name, cost] : unit->getHealCostsByCurrencyName())
            costs[name] += cost * count;
    }
    return costs;
}

// Times are added together, not run side by side: 10 troops at 30 seconds and 5 at 60 make 600. A
// unit that is unknown or has no healing time adds nothing.
double HospitalPage::healTimeOf(const std::map<int, double>& counts) const {
    double seconds = 0;
    for (const auto& [id, count] : counts) {
        const Unit* unit = Unit::Get(id);
        if (const std::optional<double> each = unit ? unit->getHealTime() : std::nullopt)
            seconds += *each * count;
    }
    return seconds;
}

// The unit's own entry is taken out of a copy of the queue, so its present choice does not count
// against its own limit; only what the other rows would cost is passed on.
double HospitalPage::capOf(const Unit& unit) const {
    std::map<int, double> others = _queued;
    others.erase(unit.id());
    return TroopCommons::GetHealCap(unit.id(), {}, costsOf(others));
}

void HospitalPage::fillRows() {
    const std::vector<const Unit*> units = injured();
    std::vector<int> ids;
    for (const Unit* unit : units)
        ids.push_back(unit->id());
    // Rows are rebuilt only when the set of wounded units changes. An update that merely alters
    // numbers leaves the existing inputs in place and goes on to refresh their values below.
    if (ids != _rows) {
        _rows = ids;
        removeChildren("injured_list");
        for (const Unit* unit : units) {
            const int id = unit->id();
            append("injured_list",
                   markup("<div class='heal_row' id='{}'><div class='hbox'><img class='icon' src='{}'/>"
                          "<div class='grow bold' id='{}'/><div class='small muted' id='{}'/></div>"
                          "<div class='hbox'><input id='{}' type='range' min='0' max='0' step='1' class='grow'/>"
                          "<input id='{}' type='text' class='field' style='width: 64pt'/></div></div>",
                          rowId("heal_row", id), unit->getImage(), rowId("heal_name", id), rowId("heal_injured", id),
                          rowId("heal_slider", id), rowId("heal_count", id)));
            setLocalizedText(rowId("heal_name", id), unit->getName());
            on(rowId("heal_slider", id), "change",
               [this, id] { choose(id, Value(getValue(rowId("heal_slider", id))).number()); });
            on(rowId("heal_count", id), "change",
               [this, id] { choose(id, Value(getValue(rowId("heal_count", id))).number()); });
        }
    }
    // Entries without a row have to go before the limits are worked out again, because capOf()
    // counts the cost of everything else in the queue.
    std::erase_if(_queued, [&](const auto& entry) { return !std::ranges::count(_rows, entry.first); });
    // Runs each stored count through choose() again, since wounded numbers may have changed. The
    // lookup creates a 0 entry for a new row, so the queue can hold zeros.
    for (const int id : _rows)
        choose(id, _queued[id]);
    // Troops in healing are no longer wounded ones to choose, but they still fill beds: the page says where they are.
    setVisible("no_injured", _rows.empty());
    setLocalizedText("no_injured", inHealing() > 0 ? "hospital_all_in_healing" : "hospital_no_wounded");
}

// The unit records are not limited to the current city, so each one is matched by city id before
// it is counted.
double HospitalPage::inHealing() const {
    const Ref<City> city = City::current();
    double count = 0;
    for (const Ref<SyncedCityUnit>& troops : SyncedCityUnit::GetAll()) {
        if (city && troops->city_id() == city->id() && troops->unit() && troops->unit()->isAnyBarrackUnit())
            count += troops->in_heal_count();
    }
    return count;
}

void HospitalPage::choose(int unitId, double count) {
    const Unit* unit = Unit::Get(unitId);
    if (!unit)
        return;
    const double cap = capOf(*unit);
    // Typed text can yield a fraction or no usable number. With a limit of 40, an input of 55.8
    // becomes 55 and then 40, 12.9 becomes 12, and a value that is not finite becomes 0.
    _queued[unitId] = std::clamp(std::floor(std::isfinite(count) ? count : 0), 0.0, cap);
    // The slider is created with a maximum of 0, so the limit has to be raised before the value is
    // set, or the value would not fit its range.
    setAttribute(rowId("heal_slider", unitId), "max", cap);
    setValue(rowId("heal_slider", unitId), _queued[unitId]);
    setValue(rowId("heal_count", unitId), comma_format(_queued[unitId]));
    setLocalizedText(rowId("heal_injured", unitId), "hospital_injured_count",
                     {{"count", comma_format(City::current()->countForInjuredUnit(unitId))}});
    showTotals();
}

void HospitalPage::showTotals() {
    const Ref<City> city = City::current();
    if (!city)
        return;
    // Troops in healing occupy beds as well: 30 wounded and 20 in healing show as 50 against the
    // capacity.
    double patients = 0;
    for (const Ref<SyncedCityUnit>& troops : SyncedCityUnit::GetAll()) {
        if (troops->city_id() == city->id() && troops->unit() && troops->unit()->isAnyBarrackUnit())
            patients += troops->injured_count() + troops->in_heal_count();
    }
    setLocalizedText(
        "hospital_capacity_text", "hospital_capacity_used",
        {{"count", comma_format(patients)}, {"capacity", comma_format(HospitalUtils::GetHospitalCapacity())}});
    double chosen = 0;
    for (const auto& [id, count] : _queued)
        chosen += count;
    setLocalizedText("total_heal_text", "hospital_chosen", {{"count", comma_format(chosen)}});

    // Costs may be fractional: the amount shown is rounded up, while the comparison with the
    // holdings uses the exact figure.
    Markup prices;
    const CountMap owned = city->getResources();
    for (const auto& [name, amount] : costsOf(_queued)) {
        const IDisplayable* currency = Currency::GetByName(name);
        const auto have = owned.find(name);
        prices =
            prices + markup("<div class='hbox price'><img class='icon' src='{}'/><div class='{}'>{}</div></div>",
                            currency ? currency->getImage() : std::string(),
                            have != owned.end() && have->second < amount ? "bad" : "", comma_format(std::ceil(amount)));
    }
    setMarkup("heal_costs", prices);
    setVisible("heal_time", chosen > 0);
    setText("heal_time_text", NumberFormatter::formatTimer(healTimeOf(_queued)));
    const bool canHeal = chosen > 0 && !order() && !_sending;
    setEnabled("heal_btn", canHeal);
    setClass("heal_btn", "disabled", !canHeal);
}

void HospitalPage::showOrder() {
    const Ref<SyncedHealing> running = order();
    setVisible("heal_troop_timer", bool(running));
    const std::optional<double> ends = running ? running->ends() : std::nullopt;
    // Stores the new end time and compares the old one in a single step. The bar is replaced only
    // when the end differs, so other updates to the order do not restart it. When the order is
    // gone the end becomes empty, which closes the bar and drops it.
    if (ends != std::exchange(_shownEnd, ends)) {
        if (_bar)
            _bar->close();
        _bar = running ? make<TimeBar>(find("heal_troop_timebar"), running->starts().value_or(*ends), ends) : nullptr;
        if (running)
            setLocalizedText("timebar_label", "timer_healingtroops_desc",
                             {{"count", NumberFormatter::abbreviateNum(running->count())}});
    }
    showTotals();
}

void HospitalPage::heal() {
    Value counts = Value::map();
    for (const auto& [id, count] : _queued) {
        // fillRows() leaves 0 entries for rows the player has not touched; skipping them lets the
        // empty check below catch a queue with nothing chosen. Counts are whole already, so the
        // cast only removes the decimal format.
        if (count > 0)
            counts.set(std::to_string(id), std::to_string(static_cast<long long>(count)));
    }
    if (counts.empty() || _sending || order())
        return;
    _sending = true;
    showTotals();
    waitRequest("heal_btn", {.controller = "city",
                             .action = "heal_units",
                             .params = {{"heal_counts_json", counts},
                                        {"instant_heal_costs_json", Value::map()},
                                        {"heal_location", Unit::LocationId::HOSPITAL}},
                             .callback = guard([this](const Value&) {
                                 // Cleared first, because the calls below lead to showTotals(),
                                 // which reads it to decide whether the button is enabled.
                                 _sending = false;
                                 // Has to come before fillRows(), which would otherwise choose the
                                 // sent counts again for units that still have wounded.
                                 _queued.clear();
                                 fillRows();
                                 showOrder();
                             }),
                             ._onError = guard([this](const NetError&) {
                                 // The queue is kept, so the player can try again with the same
                                 // choice.
                                 _sending = false;
                                 showTotals();
                             })});
}

} // namespace veldrane
