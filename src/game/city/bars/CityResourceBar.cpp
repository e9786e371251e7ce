#include "game/city/bars/CityResourceBar.h"

#include "framework/core/format/NumberFormatter.h"
#include "game/items/currency/IDisplayable.h"

#include <algorithm>
#include <cmath>

namespace veldrane {

namespace {

/// The most a cell shows in full, by how many cells share the bar: five have room for "99,999" beside their icons,
/// six for "9,999", and more only for three digits, every thousand then being shortened.
double abbreviateAbove(std::size_t cells) {
    return cells <= 5 ? 99'999 : cells == 6 ? 9'999 : 999;
}

/// Past six cells the bar draws them tighter, so that a group's label still fits beside its amount.
constexpr std::size_t kMostRoomyCells = 6;

std::string cellId(const IDisplayable& currency) {
    return "nav_" + currency.uid();
}

} // namespace

void CityResourceBar::updateResources() {
    auto visible = _model.getAllCurrencies();
    std::erase_if(visible, [this](const IDisplayable* currency) { return !_model.isCurrencyVisible(*currency); });
    if (visible != _shown)
        rebuild(std::move(visible));

    const double fullUpTo = abbreviateAbove(_shown.size());
    for (const IDisplayable* currency : _shown) {
        const Subtree cell = _container.within(cellId(*currency));
        const double balance = std::floor(_model.getBalance(*currency));
        cell.setText("amount", NumberFormatter::abbreviateNum(balance, fullUpTo));
        cell.setClass({}, "flash_red", _model.isUpkeepCurrency(*currency) && _model.shouldFlash(*currency));
    }
}

void CityResourceBar::enableUpdates() {
    _listeners = _model.addUpdateListener([this] { updateResources(); });
    updateResources();
}

void CityResourceBar::rebuild(std::vector<const IDisplayable*> currencies) {
    _shown = std::move(currencies);
    _container.removeChildren({});
    _container.setClass({}, "crowded", _shown.size() > kMostRoomyCells);
    for (const IDisplayable* currency : _shown) {
        const Subtree cell = _container.append(
            {},
            markup("<div id='{}' class='balance'><img src='{}'/><div id='group' class='hide'/><div id='amount'/></div>",
                   cellId(*currency), currency->image()));
        cell.onClick({}, [model = &_model, currency] { model->onClick(*currency); });

        // A currency that is alone in its group needs no label beside its icon.
        const auto isSibling = [&](const IDisplayable* other) { return other->group() == currency->group(); };
        const bool leadsGroup = std::count_if(_shown.begin(), _shown.end(), isSibling) > 1 &&
                                *std::find_if(_shown.begin(), _shown.end(), isSibling) == currency;
        if (const auto name = currency->getGroupName(); name && leadsGroup && _model.showGroupNames()) {
            cell.setLocalizedText("group", *name);
            cell.show("group");
        }
    }
}

} // namespace veldrane
