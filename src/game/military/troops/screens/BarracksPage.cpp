/*
 * Runs the training page of a barracks-like building: the player picks a unit, sets a count and
 * sends an order, timed or instant. Choosing a unit, moving the slider and typing a number all
 * lead through setCount, which keeps the count within its limits and then redraws with showChosen.
 * The order under way is not stored but looked up in the city, and showOrder rebuilds its timer
 * when that order changes. The chosen unit, the count and the sending flag are the state the
 * methods share, and any change to them must be followed by showChosen.
 */
#include "game/military/troops/screens/BarracksPage.h"

#include "base/Numbers.h"
#include "framework/core/format/NumberFormatter.h"
#include "framework/engine/Localizator.h"
#include "framework/ui/widgets/Popup.h"
#include "framework/ui/widgets/timers/TimeBar.h"
#include "game/buildings/model/BuildingBase.h"
#include "game/buildings/model/SyncedBuilding.h"
#include "game/buildings/screens/BuildingRouting.h"
#include "game/city/City.h"
#include "game/city/CityController.h"
#include "game/items/currency/Currency.h"
#include "game/military/marches/presets/CombatPresetScreens.h"
#include "game/military/troops/SyncedCityUnit.h"
#include "game/military/troops/TroopCapGroup.h"
#include "game/military/troops/TroopChecks.h"
#include "game/military/troops/TroopOrders.h"
#include "game/military/troops/Unit.h"
#include "game/military/troops/screens/ConvertPopup.h"
#include "game/military/troops/targets/TroopTarget.h"
#include "game/rules/requirements/Requirements.h"
#include "platform/app/ServerTime.h"

#include <cmath>
#include <limits>

namespace veldrane {

namespace {

// The instant button writes only the amount of this currency, even if the price holds others.
constexpr std::string_view kPremiumUid = "cur_favor";
constexpr int kColumns = 4;
// Ties the id of a tab's element to the name under which sorted_units files its units.
constexpr std::pair<std::string_view, std::string_view> kTabs[] = {
    {TroopCommons::REGULAR_UNIT_SUBTAB, Unit::UnitEnum::subTab::REGULAR},
    {TroopCommons::STRATEGIC_UNIT_SUBTAB, Unit::UnitEnum::subTab::STRATEGIC},
    {TroopCommons::WILD_UNIT_SUBTAB, Unit::UnitEnum::subTab::WILD},
    {TroopCommons::OMNI_UNIT_SUBTAB, Unit::UnitEnum::subTab::OMNI},
};

/// What one order of the unit may take by the city's bonuses.
double batchSize(const City& city, const Unit& unit) {
    // These units have a queue bonus of their own, and neither the percentage nor the troop queue
    // target touches it.
    if (unit.isMercBarracksUnit())
        return std::floor(city.getHeroBonus(Unit::SUPER_TROOP_QUEUE_BONUS));
    // A queue bonus of 1000 with a percentage of 0.2 gives 1200, which the target's bonuses then
    // change before the result is rounded down.
    const double base =
        city.getHeroBonus(Unit::TROOP_QUEUE_BONUS) * (1 + city.getHeroBonus(Unit::TROOP_QUEUE_PERCENTAGE_BONUS));
    return std::floor(TroopTarget::ApplyBonuses(city, base, TroopTarget::kTroopQueue, unit));
}

} // namespace

// Costs come keyed by uid and owned amounts by internal name, so each uid is translated first. A
// uid that is not a currency is shown without an image.
Markup BarracksPage::PriceRow(const CountMap& costs, const CountMap& owned) {
    Markup row;
    for (const auto& [uid, amount] : costs) {
        const IDisplayable* currency = Currency::GetByUID(uid);
        const std::string name = currency ? currency->getInternalName() : uid;
        const auto have = owned.find(name);
        // Only an amount that is known and too small is marked. A cost with no entry among the
        // owned amounts stays unmarked.
        const bool short_ = have != owned.end() && have->second < amount;
        row = row + markup("<div class='hbox price'><img class='icon' src='{}'/><div class='{}'>{}</div></div>",
                           currency ? currency->getImage() : std::string(), short_ ? "bad" : "", comma_format(amount));
    }
    return row;
}

// The smallest limit wins: a batch of 500 in a cap group with room for 1000 and 700 taken allows
// 300. A unit without a cap group is bound by the batch, and by the resources when that limit is
// switched on.
double BarracksPage::MaxTrainCount(const Unit& unit) {
    const Ref<City> city = City::current();
    if (!city)
        return 0;
    double most = batchSize(*city, unit);
    if (const TroopCapGroup* group = TroopCapGroup::GetByUID(unit.cap_group())) {
        const TroopCapGroup::Info info = TroopCapGroup::GetInfo(group->uid());
        most = std::min(most, info.capacity - info.count);
    }
    if (Unit::CanShowAffordableTrain())
        most = std::min(most, unit.getMaxTrainableCountByResource(city->getResources()));
    // A group filled beyond its capacity leaves negative room, which must become 0 because
    // setCount clamps against this value.
    return std::max(0.0, most);
}

// The order matters: units are sorted before fillGrid reads them, and the grid stands before
// showOrder redraws the page.
void BarracksPage::setUp() {
    GeneralBuildingPage::setUp();
    publish("onUnitTileClicked", [this](std::string unitId) {
        if (const Unit* unit = Unit::Get(unitId))
            choose(*unit);
    });
    // Does nothing without a running order or while a request is already on its way.
    publish("onCancel", [this] {
        if (const Ref<SyncedTraining> running = order(); running && !_troops.requesting)
            TroopCommons::ShowCancel(running, false, this, &_troops);
    });
    publish("see_building_info", [this] { BuildingUtils::ShowInfo(currentData()); });
    // Where the training opens as a popup, it closes from its corner.
    closeOnClick("close");
    // Slider and text field feed the same setter, which writes the accepted count back to both, so
    // they cannot drift apart.
    on("train_slider", "change", [this] { setCount(Value(getValue("train_slider")).number()); });
    on("train_count", "change", [this] { setCount(Value(getValue("train_count")).number()); });
    onClick("train_btn", [this] { train(false); });
    onClick("instant_train_btn", [this] { train(true); });
    // Troops of a lower tier of the chosen unit's kind may become it.
    onClick("convert_open_btn", [this] {
        if (_chosen && ConvertPopup::SourceFor(*_chosen))
            Popup::LoadModal(ConvertPopup::kDocument, {{"unit_id", _chosen->id()}});
    });
    // The city's combat presets are kept here.
    setVisible("combat_presets_btn", CombatPresetScreens::Available());
    onClick("combat_presets_btn", [] { Popup::LoadModal(CombatPresetScreens::kPage); });
    for (const auto& [tabId, subTab] : kTabs) {
        onClick(tabId, [this, tabId, subTab] {
            TroopCommons::toggleSubtabs(*this, tabId);
            _troops.selected_sub_tab = subTab;
            // Shows the picked table by hiding the others. The grid stays built, so the chosen
            // unit and its count survive a change of tab.
            for (const auto& [name, units] : _troops.sorted_units)
                setClass(TroopCommons::rml_unit_table(name), "hide", name != subTab);
        });
    }

    TroopCommons::SetupTroopTabs(*this);
    TroopCommons::toggleSubtabs(*this, TroopCommons::REGULAR_UNIT_SUBTAB);
    TroopCommons::SetBarrackBottomRML(*this);
    _troops.sortUnits(location());
    fillGrid();
    // New unit counts redraw both the tiles and the panel of the chosen unit.
    listenTo<SyncedCityUnit>([this] {
        fillGrid();
        showChosen();
    });
    listenTo<SyncedTraining>([this] { showOrder(); });
    // The listener above reports only later changes, so an order already running when the page
    // opens has to be drawn here.
    showOrder();
}

void BarracksPage::refresh() {
    GeneralBuildingPage::refresh();
    TroopCommons::SetTotalUnitCount(*this);
    // The room and the batch size follow the city's bonuses.
    showChosen();
}

// The cross-fade callback uses this page, so its timer must not outlive it.
void BarracksPage::onUnload() {
    _troops.cleanupTrainTimer();
    _troops.cleanupCrossFadeTimer(*this);
}

// A building with no location of its own is treated as a barracks.
std::string_view BarracksPage::location() const {
    const std::string_view at = Unit::BuildingUidToLocation(kind().uid());
    return at.empty() ? Unit::Location::BARRACK : at;
}

int BarracksPage::locationId() const {
    return Unit::LocationToId(location()).value_or(Unit::LocationId::BARRACK);
}

// Without a synced building the slot comes from the page's parameter.
int BarracksPage::buildingId() const {
    const Ref<SyncedBuilding> building = record().as<SyncedBuilding>();
    return building ? building->slot() : param("slot"_k).integer();
}

// Location and building must both match, so an order running in another building does not block
// this one.
Ref<SyncedTraining> BarracksPage::order() const {
    const Ref<City> city = City::current();
    if (!city)
        return nullptr;
    for (const Ref<SyncedTraining>& running : city->getTrainInProgress()) {
        if (running->location() == locationId() && running->building_id() == buildingId())
            return running;
    }
    return nullptr;
}

void BarracksPage::fillGrid() {
    for (const auto& [tab, units] : _troops.sorted_units) {
        const std::string_view table = TroopCommons::rml_unit_table(tab);
        // A document need not have a table for every tab, and only those it has are filled.
        if (find(table))
            setMarkup(table, _troops.getUnitTableRML(units, {{std::string(tab), kColumns}}));
        // A unit whose buildings are not there yet shows a lock on its tile.
        for (const Unit* unit : units) {
            const std::string status = "unit_status1_" + std::to_string(unit->id());
            setImage(status, "icon_lock.svg");
            setVisible(status, _troops.unit_locked[unit->id()]);
        }
    }
    // Filling the tables replaces the tiles, so the mark on the chosen one has to be set again. On
    // the first fill nothing is chosen yet, and the first regular unit is taken.
    if (_chosen)
        setClass(_chosen->uid(), "chosen");
    else if (const auto regular = _troops.sorted_units.find("Regular"); !regular->second.empty())
        choose(*regular->second.front());
}

// An empty string means that nothing stands in the way, and callers test for just that. Research
// and buildings are checked before the unit's own trainable flag. An unmet check without a
// description falls back to a general text, so it is not taken for no hindrance.
std::string BarracksPage::Hindrance(const Unit& unit) {
    const std::optional<RequirementResult> check = Requirements::checkUnitResearchAndBuildingRequirements(unit.uid());
    if (check && !check->passed()) {
        const std::string unmet = Requirements::describeUnmet(*check);
        return unmet.empty() ? localize("trooptrain_locked") : unmet;
    }
    return unit.isTrainable() ? std::string() : localize("trooptrain_locked");
}

// Keeps a pointer to the unit, so it must be given a lasting record and not a temporary. The count
// starts at the most that can be trained, or at 1 when there is no limit.
void BarracksPage::choose(const Unit& unit) {
    // The old tile may not be in the document any more, so it is looked up before its mark is
    // removed.
    if (_chosen && find(_chosen->uid()))
        setClass(_chosen->uid(), "chosen", false);
    _chosen = &unit;
    setClass(unit.uid(), "chosen");
    const double most = MaxTrainCount(unit);
    setCount(std::isinf(most) ? 1 : most);
}

void BarracksPage::setCount(double count) {
    if (!_chosen)
        return;
    // A locked unit shows what it needs in place of the amount to train.
    const double most = Hindrance(*_chosen).empty() ? MaxTrainCount(*_chosen) : 0;
    // Turns any input into a whole number within range. With a limit of 200, 12.9 becomes 12 and
    // 250.7 becomes 200; infinity and values that are not numbers become 0. For a locked unit the
    // limit is 0, so the count is too.
    _count = std::clamp(std::floor(std::isfinite(count) ? count : 0), 0.0, most);
    showChosen();
}

// Redraws the whole panel from the chosen unit, the count and the running order, and changes none
// of them. It can therefore be called after any change, and does nothing until a unit is chosen.
void BarracksPage::showChosen() {
    if (!_chosen)
        return;
    const Unit& unit = *_chosen;
    const Ref<City> city = City::current();
    const std::string hindrance = Hindrance(unit);
    const bool meetsRequirements = hindrance.empty();
    const double most = meetsRequirements ? MaxTrainCount(unit) : 0;
    setImage("chosen_image", unit.getImage());
    setLocalizedText("chosen_name", unit.getName());
    setLocalizedText("chosen_owned", "trooptrain_owned", {{"count", comma_format(city->countForUnit(unit.id()))}});
    // A slider cannot end at infinity, so without a limit it reaches as far as the current count,
    // and at least to 1.
    setAttribute("train_slider", "max", std::isinf(most) ? std::max(_count, 1.0) : most);
    setValue("train_slider", _count);
    setValue("train_count", comma_format(_count));
    setLocalizedText("train_max", "trooptrain_max", {{"count", std::isinf(most) ? "∞" : comma_format(most)}});
    // At a count of 0 the costs, the time and the instant price are shown for one unit, so the
    // player sees a price and not zeros.
    setMarkup("train_costs", PriceRow(unit.getCosts(std::max(_count, 1.0)), city->getResources()));
    setText("train_time", NumberFormatter::formatTimer(unit.getTrainingTime(std::max(_count, 1.0))));

    setVisible("train_locked", !meetsRequirements);
    setText("train_locked_text", hindrance);
    setVisible("train_controls", meetsRequirements);
    setVisible("convert_open_btn", meetsRequirements && ConvertPopup::SourceFor(unit) != nullptr);
    // Both buttons hang on this: the unit is unlocked, at least one is asked for, no order runs in
    // this building and none is being sent.
    const bool canTrain = meetsRequirements && _count >= 1 && !order() && !_sending;
    setEnabled("train_btn", canTrain);
    setClass("train_btn", "disabled", !canTrain);

    const CountMap instant = unit.getInstantTrainResourceCost(std::max(_count, 1.0));
    const auto premium = instant.find(std::string(kPremiumUid));
    // An empty price means that instant training is not offered, so the button is hidden rather
    // than disabled.
    setVisible("instant_train_btn", !instant.empty());
    setText("instant_cost", comma_format(premium == instant.end() ? 0 : premium->second));
    setEnabled("instant_train_btn", canTrain);
    setClass("instant_train_btn", "disabled", !canTrain);
}

void BarracksPage::showOrder() {
    const Ref<SyncedTraining> running = order();
    TroopCommons::ToggleTimer(*this, bool(running), "train_unit_timer");
    // The end time is part of the mark, so an order whose end moves counts as changed and gets a
    // new timer bar.
    const std::string shown = running ? running->key() + "@" + std::to_string(running->ends().value_or(0)) : "";
    // The exchange stores the new mark and compares it with the old one in a single step. If they
    // are equal the timers are left alone, as rebuilding them at every sync would restart the
    // cross-fade.
    if (shown == std::exchange(_shownOrder, shown)) {
        showChosen();
        return;
    }
    // The old timers go first, whether another order follows or none does.
    _troops.cleanupTrainTimer();
    _troops.cleanupCrossFadeTimer(*this);
    if (running) {
        _troops.unit_timer = make<TimeBar>(find("train_unit_timebar"), running->starts().value_or(serverTime()),
                                           running->ends(), TimeBarOptions{.drains = false});
        setClass("timerbar_text", "invisible", false);
        startCrossFade();
    }
    showChosen();
}

// Swaps the label between what is being trained and a general training text.
void BarracksPage::startCrossFade() {
    const Ref<SyncedTraining> running = order();
    if (!running)
        return;
    const Unit* unit = Unit::Get(running->unit_id());
    const std::string what = localize("quantity_x_name", {{"quantity", comma_format(running->count())},
                                                          {"name", unit ? localize(unit->getName()) : ""}});
    setText("timebar_label", what);
    // The label already shows the troops, so the flag starts as true and the first tick turns to
    // the general text.
    _troops.crossfade_flip = true;
    _troops.crossfade_timer = every(TroopCommons::CROSS_FADE_DURATION * 2, [this, what] {
        _troops.crossfade_flip = !_troops.crossfade_flip;
        TroopCommons::PerformCrossFadeAnim(find("timebar_label"), "train_fade_out", "train_fade_in",
                                           _troops.crossfade_flip ? what : localize("timer_traintroop_short"));
    });
}

// Repeats the checks behind the buttons, since the state may have changed after they were last
// drawn.
void BarracksPage::train(bool instant) {
    if (!_chosen || _count < 1 || _sending || order())
        return;
    const Unit& unit = *_chosen;
    // The count is copied because the player can move the slider while the request is under way;
    // the toast must name what was ordered.
    const double count = _count;
    CityController::Training training{
        .unit_id = unit.id(), .train_count = count, .location = locationId(), .building_slot_id = buildingId()};
    // The price is worked out again for the exact count, and only an instant order carries one.
    if (instant)
        training.instant_train_costs = unit.getInstantTrainResourceCost(count);
    // Set before the redraw and the request, so the buttons are disabled at once and a second
    // click is turned away until an answer comes.
    _sending = true;
    showChosen();
    // The callback holds the unit that was ordered, not the current choice. On failure only the
    // flag is cleared; unit and count stay as they are, so the player can try again.
    CityController::TrainUnits(training, this)
        .whenSettled(guard([this, &unit, count, instant] { onTrained(unit, count, instant); }),
                     guard([this](const Value&) {
                         _sending = false;
                         showChosen();
                     }));
}

// The flag is cleared first because showOrder ends in showChosen, which reads it to enable the
// buttons. Only an instant order is complete by now and gets the toast; a timed one shows its
// timer instead.
void BarracksPage::onTrained(const Unit& unit, double count, bool instant) {
    _sending = false;
    if (instant)
        unit.showTrainingCompleteToast(count);
    showOrder();
}

} // namespace veldrane
