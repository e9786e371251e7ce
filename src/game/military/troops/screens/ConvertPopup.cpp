/*
 * Runs the popup that turns troops of a lower tier into the target unit, either over time or at
 * once for gold. Input and updates from the city lead to show(), which redraws the popup from the
 * city's present state, while a one-second tick redraws only the countdown. The source unit is not
 * stored: source() asks SourceFor again each time, so it can change while the popup is open. A
 * request under way (_sending) and a running order both block a further upgrade.
 */
#include "game/military/troops/screens/ConvertPopup.h"

#include "base/Json.h"
#include "base/Markup.h"
#include "base/Numbers.h"
#include "framework/core/containers/Counts.h"
#include "framework/core/format/NumberFormatter.h"
#include "framework/engine/Localizator.h"
#include "framework/ui/documents/DocumentController.h"
#include "framework/ui/documents/Documents.h"
#include "game/city/City.h"
#include "game/items/currency/Currency.h"
#include "game/military/troops/SyncedCityUnit.h"
#include "game/military/troops/TroopChecks.h"
#include "game/military/troops/TroopOrders.h"
#include "game/military/troops/Unit.h"
#include "game/military/troops/screens/BarracksPage.h"
#include "game/rules/bonuses/BonusModel.h"
#include "game/rules/requirements/Requirements.h"
#include "platform/app/ServerTime.h"
#include "platform/app/ZRNotificationCenter.h"

#include <algorithm>
#include <cmath>

namespace veldrane::ConvertPopup {

namespace {

// The key that show() looks up in the instant price. When the price has no entry for it, the
// instant button is hidden.
constexpr std::string_view kPremiumUid = "cur_favor";

// Costs are keyed by uid but holdings by a currency's internal name, so each key is translated
// before the lookup; a uid that is no currency is looked up as it stands. A resource absent from
// the holdings counts as not affordable.
bool affordable(const CountMap& costs, const CountMap& owned) {
    for (const auto& [uid, amount] : costs) {
        const IDisplayable* currency = Currency::GetByUID(uid);
        const auto have = owned.find(currency ? currency->getInternalName() : uid);
        if (have == owned.end() || have->second < amount)
            return false;
    }
    return true;
}

class Popup final : public DocumentController {
    void onLoad() override {
        // Must be set before the setCount() call that ends this method, since the source, the
        // limit and the drawing all start from the target. For an unknown unit that call reaches
        // show(), which closes the popup.
        _target = Unit::Get(param("unit_id"_k).integer());
        closeOnClick("close");
        setLocalizedText("title", "troopconvert_title");
        on("convert_count", "change", [this] { setCount(Value(getValue("convert_count")).number()); });
        onClick("convert_max", [this] { setCount(most()); });
        onClick("convert_btn", [this] { convert(false); });
        onClick("convert_instant_btn", [this] { convert(true); });
        listenTo<SyncedCityUnit>([this] { show(); });
        // The batch size and the tiers that may be climbed follow the city's bonuses.
        listenTo<CityBonus>([this] { show(); });
        listenTo<ConvertingOrder>([this] { show(); });
        // Time passing sends no update of its own, so the tick keeps the countdown moving without
        // redrawing the count field or the prices.
        every(1, [this] { showOrder(); });
        setCount(1);
    }

    const Unit* source() const { return _target ? SourceFor(*_target) : nullptr; }

    /// What the city holds of the source, up to the upgrade's batch size.
    double most() const {
        // source() is null when there is no city, so the city is only used once it is known to
        // exist. With 500 troops held and a batch size of 200 the result is 200.
        const Unit* from = source();
        return from ? std::min(City::current()->countForUnit(from->id()), City::GetConvertSize()) : 0;
    }

    void setCount(double count) {
        // The lower bound is 1, but drops to 0 when nothing can be converted, because std::clamp
        // needs its low bound not to exceed the high one. With a limit of 200, an input of 12.7
        // gives 12, 0 gives 1 and 999 gives 200; with a limit of 0 everything gives 0.
        _count = std::clamp(std::floor(std::isfinite(count) ? count : 0), std::min(1.0, most()), most());
        show();
    }

    static Ref<ConvertingOrder> running() {
        const Ref<City> city = City::current();
        return city ? ConvertingOrder::GetConvertInProgress(city->id()) : nullptr;
    }

    void show() {
        if (!_target)
            return close();
        const Unit* from = source();
        // Troops or the batch size may have shrunk since the count was chosen. The count is only
        // ever lowered here, so an update never raises what the player picked.
        _count = std::min(_count, most());
        setImage("target_image", _target->getImage());
        setVisible("convert_none", !from);
        setLocalizedText("convert_none", "troopconvert_none");
        setVisible("convert_controls", from != nullptr);
        bool canConvert = false;
        if (from) {
            const Ref<City> city = City::current();
            setImage("source_image", from->getImage());
            setLocalizedText("convert_names", "troopconvert_from_to",
                             {{"from", localize(from->getName())}, {"to", localize(_target->getName())}});
            setLocalizedText("convert_owned", "troopconvert_owned",
                             {{"count", comma_format(city->countForUnit(from->id()))},
                              {"name", localize(from->getName())},
                              {"batch", comma_format(City::GetConvertSize())}});
            setValue("convert_count", comma_format(_count));
            // With a count of 0 the price and time of a single unit are shown, so the player still
            // sees what an upgrade takes. The buttons test _count itself and stay disabled.
            const double count = std::max(_count, 1.0);
            const CountMap costs = _target->getConvertToCosts(count, *from);
            setMarkup("convert_costs", BarracksPage::PriceRow(costs, city->getResources()));
            setText("convert_time", NumberFormatter::formatTimer(_target->getConvertToTime(*from, nullptr, count)));
            const RequirementResult check = Requirements::ConvertRequirements(from, _target);
            const std::string unmet = check.passed() ? std::string() : Requirements::describeUnmet(check);
            setText("convert_locked", unmet);
            setVisible("convert_locked", !unmet.empty());
            // The timed upgrade needs every resource in full, on top of met requirements, a count
            // of at least 1 and no order or request under way.
            canConvert =
                check.passed() && _count >= 1 && !running() && !_sending && affordable(costs, city->getResources());
        }
        setEnabled("convert_btn", canConvert);
        setClass("convert_btn", "disabled", !canConvert);
        // Gold upgrades at once, and covers what the city lacks of the resources.
        const CountMap instant =
            from ? _target->getInstantConvertResourceCost(std::max(_count, 1.0), *from) : CountMap{};
        const auto premium = instant.find(std::string(kPremiumUid));
        const bool instantly =
            from && _count >= 1 && !running() && !_sending && Requirements::ConvertRequirements(from, _target).passed();
        setVisible("convert_instant_btn", premium != instant.end());
        setText("convert_instant_cost", comma_format(premium == instant.end() ? 0 : premium->second));
        setEnabled("convert_instant_btn", instantly);
        setClass("convert_instant_btn", "disabled", !instantly);
        showOrder();
    }

    void showOrder() {
        const Ref<ConvertingOrder> order = running();
        setVisible("convert_running", bool(order));
        if (!order)
            return;
        // The running order may be for another unit than the popup's target, so the name comes
        // from the order.
        const Unit* into = Unit::Get(order->dst_unit_id());
        setLocalizedText(
            "convert_running", "troopconvert_running",
            {{"count", comma_format(order->count())},
             {"name", into ? localize(into->getName()) : std::string()},
             {"time", NumberFormatter::formatTimer(std::max(0.0, order->ends().value_or(0) - serverTime()))}});
    }

    // The conditions are tested again here, whatever state the buttons were last drawn in.
    void convert(bool instant) {
        const Unit* from = source();
        if (!from || _sending || running() || _count < 1)
            return;
        // Set before show() so that both buttons are already disabled while the request runs.
        _sending = true;
        show();
        // Kept apart from _count, which the player or an update can change before the answer
        // arrives; the toast and the notification must report the number that was sent.
        const double count = _count;
        const CountMap price = instant ? _target->getInstantConvertResourceCost(count, *from) : CountMap{};
        // Success and failure both end here. If _sending stayed set after an error, no further
        // upgrade could be started from this popup.
        const auto settled = [this] {
            _sending = false;
            show();
        };
        waitRequest(instant ? "convert_instant_btn" : "convert_btn",
                    {.controller = "city",
                     .action = "convert_units",
                     .params = {{"src_unit_id", from->id()},
                                {"dst_unit_id", _target->id()},
                                {"convert_count", count},
                                {"instant_convert_costs_json", json::encode(Counts::toValue(price))}},
                     .callback = guard([this, settled, instant, count](const Value&) {
                         // Troops upgraded at once stand in the city already: no order will end to announce them.
                         if (instant) {
                             ConvertingOrder::ShowFinishConvertToast(_target->id(), count);
                             ZRNotificationCenter::GetInstance().post(ConvertingOrder::kInstantConvertDone,
                                                                      {{"unit_id", _target->id()}, {"count", count}});
                         }
                         settled();
                     }),
                     ._onError = guard([settled](const NetError&) { settled(); })});
    }

    const Unit* _target = nullptr;
    double _count = 0;
    bool _sending = false;
};

} // namespace

// Takes the highest tier below the target's among units of the same type and location with at
// least one troop in the city. Holding tiers 1 and 3 with a target of tier 4 gives tier 3.
// Requirements are not considered here; the popup checks them afterwards and shows what is unmet.
const Unit* SourceFor(const Unit& target) {
    const Ref<City> city = City::current();
    if (!city)
        return nullptr;
    const Unit* best = nullptr;
    for (const Unit* unit : Unit::GetAll()) {
        if (unit->type() != target.type() || unit->location() != target.location() || unit->tier() >= target.tier() ||
            city->countForUnit(unit->id()) < 1)
            continue;
        // The strict comparison keeps the first unit found when two share a tier.
        if (!best || unit->tier() > best->tier())
            best = unit;
    }
    return best;
}

// Ties the document to Popup, which expects the target's id in the "unit_id" parameter when it
// loads.
void Register() {
    Documents::Register<Popup>(kDocument);
}

} // namespace veldrane::ConvertPopup
