/*
 * Runs one cell of a market, whose state lives in the Watcher passed as `market_data`. Each update
 * takes that cell, unpacks a bundle of a single item, listens to the selected amount and hands the
 * markup its functions. While the component is bound, changes in currencies or inventory call the
 * cell's own function for the purchasable maximum. The countdown set-up is static and needs only
 * an element and an event, so it works without a component.
 */
#include "game/items/markets/ComMarketItem.h"

#include "base/Numbers.h"
#include "framework/data/GameFeatureProvince.h"
#include "framework/ui/documents/Subtree.h"
#include "framework/ui/documents/scripts/ScriptFunction.h"
#include "framework/ui/widgets/timers/CountDownTimer.h"
#include "game/app/GameUtils.h"
#include "game/items/EmpireInventory.h"
#include "game/items/currency/CurrencyWatcher.h"
#include "game/items/icons/ItemComponents.h"
#include "game/items/markets/CityMarketInventory.h"
#include "game/items/markets/MarketUtils.h"
#include "platform/app/ServerTime.h"

namespace veldrane {

namespace {

constexpr double kUrgentSeconds = 3600;
// The running timer is stored on the clock element under this key, so that the next set-up can
// find and close it.
constexpr Key kCountdown = "market_countdown"_k;

void setUpTimerFromMarkup(const Value& bind_info, const Value& event) {
    const MarketEvent times{.first_visible = event["first_visible"_k].number(),
                            .start_time = event["start_time"_k].number(),
                            .end_time = event["end_time"_k].number()};
    ComMarketItem::timerSetup(bind_info["elem"_k].as<rml::Element>(), event ? std::optional(times) : std::nullopt);
}

} // namespace

void ComMarketItem::onBind() {
    _balances += CurrencyWatcher::GetInstance()->addListener([this] { updateMaxPurchasable(); });
    _balances += EmpireInventory::_addListener([this] { updateMaxPurchasable(); });
}

void ComMarketItem::onUnbind() {
    RMLComponent::onUnbind();
    _selection.disconnect();
    _balances.clear();
}

void ComMarketItem::onUpdate() {
    // The old listener belongs to the previous cell, so it goes even when the new arguments hold
    // none.
    _selection.disconnect();
    _cell = getArgs()["market_data"_k].as<Watcher>();
    if (!_cell)
        return;
    // Unpacks once only, because showAsOnlyItem replaces `items` with the item's contents. A chest
    // that holds only gems would otherwise become the gems on the next update.
    if (!_cell->has("only_item"_k))
        showAsOnlyItem();
    _selection = _cell->addListener("selected"_k, [this] { onSelectedChange(); });
    bindChildren({{"format_currency", scriptFunction(GameUtils::FormatCurrency)},
                  {"less", scriptFunction([](double a, double b) { return a < b; })},
                  {"greater", scriptFunction([](double a, double b) { return a > b; })},
                  {"currencies", CurrencyWatcher::GetInstance()},
                  {"render_icon", scriptFunction(RenderIcon)},
                  {"render_title", scriptFunction(RenderTitle)},
                  {"timer_setup", scriptFunction(setUpTimerFromMarkup)},
                  {"market_data", _cell},
                  {"mk_inv", _cell->get("market_inv"_k)}});
}

void ComMarketItem::showAsOnlyItem() const {
    const CountMap items = Counts::fromValue(_cell->get("items"_k));
    const Value only =
        items.size() == 1 ? ComSimpleItemList::PrepareItemData(items.begin()->second, items.begin()->first) : Value();
    if (!only)
        return;
    const Value def = only["def"_k];
    _cell->set("only_item"_k, only);
    _cell->set("items"_k, def["contents"_k] ? def["contents"_k] : Value::map());
    if (const auto record = _cell->get("market_inv"_k).as<CityMarketInventory>())
        record->setDescription(def["description"_k] ? def["description"_k] : def["desc"_k]);
}

void ComMarketItem::updateMaxPurchasable() const {
    if (_cell)
        _cell->get("get_max_purchasable"_k)(CurrencyWatcher::GetInstance());
}

void ComMarketItem::onSelectedChange() const {
    const double most = _cell->get("max_purchasable"_k).number();
    // With a maximum of 5, 0 becomes 1 and 9 becomes 5. With a maximum of 0 the lower bound drops
    // to 0 as well, so that it does not exceed the upper one.
    _cell->set("selected"_k, clamp(_cell->get("selected"_k).number(), std::min(1.0, most), most));
}

Markup ComMarketItem::RenderIcon(const Watcher& market_data) {
    if (!market_data.has("only_item"_k))
        return markup(R"(<img class="fill_width_keep_ratio" qd-bind="mk_inv.image"/>)");
    // The paths in this text are resolved by name, so they must match the keys that onUpdate
    // binds.
    return markup(R"(<component src="item_denom_wrapper" uid="market_data.only_item.def.uid" )"
                  R"(quality="market_data.only_item.quality"/>)");
}

Markup ComMarketItem::RenderTitle(const Watcher& market_data) {
    if (!market_data.has("only_item"_k))
        return markup(R"(<span qd-bind="mk_inv.name"/>)");
    return markup(R"(<component src="item_title" uid="market_data.only_item.def.uid" )"
                  R"(quality="market_data.only_item.quality" count="market_data.only_item.count"/>)");
}

void ComMarketItem::timerSetup(const Ref<rml::Element>& element, const std::optional<MarketEvent>& event,
                               std::function<void()> onEnds) {
    const Subtree timer(element);
    if (!GameFeatureProvince::isActive("BlackMarketItemTimerFeature"))
        return timer.hide("");
    const Ref<rml::Element> clock = timer.find("timer_component");
    if (!clock || !event)
        return;

    const double seconds = MarketUtils::getNextStateAndTransitionTime(event).time - serverTime();
    timer.setLocalizedText("item_timer_desc", "market_ends_in");
    timer.setVisible("", seconds > 0);
    // Closed before the check below, so that an event that is over does not leave an old timer
    // running, and a new timer does not share the clock with it.
    if (const auto running = clock->getField(kCountdown).as<CountDownTimer>())
        running->close();
    // No timer is made when the time has already passed, so onEnds is not called in that case.
    if (seconds <= 0)
        return;
    // Exactly one of the two classes is on: 3599 seconds left is red, 3600 is not.
    clock->SetClass("red_text", seconds < kUrgentSeconds);
    clock->SetClass("override_txt_color", seconds >= kUrgentSeconds);
    clock->setField(kCountdown, make<CountDownTimer>(clock, seconds, std::move(onEnds)));
}

} // namespace veldrane
