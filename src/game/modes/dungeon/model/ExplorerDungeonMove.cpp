/*
 * Works out how many dungeon moves the player has at a given moment and shows the result in a
 * document. The record holds a stored count and its time stamp; the static functions add
 * regeneration, cap the count and bundle the figures into a ViewData. The view takes such a
 * snapshot on start and whenever a move or research listener fires, and a one-second timer redraws
 * the count and countdown in between until the pool is full. Rate and capacity come from the
 * current city's bonuses, so without a city both are 0.
 */
#include "game/modes/dungeon/model/ExplorerDungeonMove.h"

#include "framework/core/format/NumberFormatter.h"
#include "framework/data/SheetConstants.h"
#include "framework/engine/Localizator.h"
#include "game/city/City.h"
#include "game/modes/dungeon/model/EmpireExplorerDungeon.h"
#include "game/research/EmpireResearch.h"
#include "game/rules/bonuses/NamedBonus.h"
#include "platform/app/ServerTime.h"
#include "platform/rml/Element.h"

#include <cmath>
#include <fmt/core.h>

namespace veldrane {
namespace {

double cityBonus(std::string_view bonus, std::string_view target) {
    const Ref<City> city = City::current();
    if (!city)
        return 0;
    return NamedBonus::ApplyDynamicBonuses(*city, city->getBonusValue(bonus), target);
}

} // namespace

// Records are keyed by city, so a record for another city, or one that arrives while there is no
// city, is not made current.
void ExplorerDungeonMove::init() {
    const Ref<City> city = City::current();
    if (city && city_id() == city->id())
        setCurrent(this);
}

bool ExplorerDungeonMove::GlobalDungeonMoveEnabled() {
    return SheetConstants::GetNumber("DUNGEON"_k, "GLOBAL_DUNGEON_MOVE"_k, 0) > 0;
}

double ExplorerDungeonMove::GetRegenRatePerSec() {
    return cityBonus("ed_move_regen_per_sec", "ed_move_regen");
}

double ExplorerDungeonMove::GetMaxMove() {
    return cityBonus("ed_move_max", "ed_move_capacity");
}

bool ExplorerDungeonMove::isInDungeon() const {
    const Ref<EmpireExplorerDungeon> dungeon = EmpireExplorerDungeon::current();
    return dungeon && dungeon->isInDungeon();
}

// With 10 stored moves, a rate of 0.01 and 250 seconds gone, this gives 12.5. A timestamp before
// the stored one counts as no time gone. The capacity is not applied here.
double ExplorerDungeonMove::_getUpdatedMoves(double timestamp) const {
    const double elapsed = std::max(timestamp - moves_updated_ts(), 0.0);
    return std::max(moves() + elapsed * GetRegenRatePerSec(), 0.0);
}

double ExplorerDungeonMove::_GetCurrentMove(std::optional<double> current_ts) {
    const Ref<ExplorerDungeonMove> record = current();
    // Without a record the pool counts as full.
    if (!record)
        return GetMaxMove();
    if (record->isInDungeon())
        return record->moves();
    return record->_getUpdatedMoves(current_ts.value_or(serverTime()));
}

// 12.7 moves become 12 against a capacity of 20, but 10.5 against a capacity of 10.5.
double ExplorerDungeonMove::_CapCurrentMoves(double current_move) {
    // Only the count is whole: a capacity with a fraction caps it as it stands.
    return std::min(std::floor(current_move), GetMaxMove());
}

double ExplorerDungeonMove::GetCurrentDisplayMove(std::optional<double> current_ts) {
    return _CapCurrentMoves(_GetCurrentMove(current_ts));
}

double ExplorerDungeonMove::GetActualRegenPerSec(double current_move) {
    const Ref<ExplorerDungeonMove> record = current();
    if (!record || record->isInDungeon() || current_move >= GetMaxMove())
        return 0;
    return GetRegenRatePerSec();
}

// A rate of 0 gives 0, a time long past, which keeps the view's timer off and its countdown
// hidden.
double ExplorerDungeonMove::GetTsUntilMax(double current_move, double max_move, double regen_per_sec) {
    if (regen_per_sec <= 0)
        return 0;
    return serverTime() + std::ceil((max_move - current_move) / regen_per_sec);
}

ExplorerDungeonMove::ViewData ExplorerDungeonMove::GetViewModel(std::optional<double> current_ts) {
    ViewData data;
    data.max_move = GetMaxMove();
    data.current_move_raw = _GetCurrentMove(current_ts);
    data.current_move = _CapCurrentMoves(data.current_move_raw);
    // The rate and the end time use the raw count: 19.5 of 20 moves at 0.1 per second is full in 5
    // seconds, where the rounded 19 would give 10.
    data.regen_per_sec = GetActualRegenPerSec(data.current_move_raw);
    data.ts_until_max = GetTsUntilMax(data.current_move_raw, data.max_move, data.regen_per_sec);
    return data;
}

ExplorerDungeonMoveView::ExplorerDungeonMoveView(Ref<rml::Element> element) : _element(std::move(element)) {}

void ExplorerDungeonMoveView::start() {
    update_func = [this] { _update(); };
    update_func();
    _movesListener = ExplorerDungeonMove::_addClassListener(update_func);
    _researchListener = EmpireResearch::_addClassListener(update_func);
}

// A set update_func marks the view as started, so a second stop, such as the destructor's, skips
// the disconnects. The listeners run a callback that captures this view and must not outlive it.
void ExplorerDungeonMoveView::stop() {
    if (update_func) {
        _movesListener.disconnect();
        _researchListener.disconnect();
        update_func = {};
    }
    stopTimer();
}

void ExplorerDungeonMoveView::stopTimer() {
    _timer.cancel();
}

bool ExplorerDungeonMoveView::needTimer() const {
    return _renderData && _renderData->ts_until_max > serverTime();
}

void ExplorerDungeonMoveView::_update() {
    const ExplorerDungeonMove::ViewData data = ExplorerDungeonMove::GetViewModel();
    if (_renderData == data)
        return;
    _renderData = data;
    _render(data);
    // The old timer goes first, because the new snapshot may need none.
    stopTimer();
    if (needTimer())
        _timer = make<ZRTimer>(1.0, true, [this] { tick(); });
}

void ExplorerDungeonMoveView::tick() {
    if (!_renderData)
        return;
    // The end time stays as it was: it is an absolute time, so _render can work out the remaining
    // seconds itself.
    _renderData->current_move = ExplorerDungeonMove::GetCurrentDisplayMove();
    // Drawing comes before the timer check so that the last tick still hides the countdown.
    _render(*_renderData);
    if (!needTimer())
        stopTimer();
}

void ExplorerDungeonMoveView::_render(const ExplorerDungeonMove::ViewData& data) {
    if (!_element)
        return;
    if (const Ref<rml::Element> bar = _element->GetElementById("move_regen_progress")) {
        // An empty pool of no capacity shows an empty bar.
        const double percent = data.max_move > 0 ? data.current_move / data.max_move * 100 : 0;
        bar->SetProperty("max-width", fmt::format("{:.2f}%", percent));
    }
    if (const Ref<rml::Element> text = _element->GetElementById("move_text")) {
        // The casts cut fractions, so a capacity of 10.5 reads as 10 while the bar is still
        // measured against 10.5.
        const std::string count =
            fmt::format("{}/{}", static_cast<long long>(data.current_move), static_cast<long long>(data.max_move));
        text->SetInnerText(localize("dungeon_move_text", {{"move_text", count}}));
    }
    if (const Ref<rml::Element> timer = _element->GetElementById("timer_text")) {
        const double remaining = data.ts_until_max - serverTime();
        if (remaining <= 0) {
            timer->SetClass("hide", true);
        } else {
            timer->SetInnerText(NumberFormatter::formatTimer(remaining));
            timer->SetClass("hide", false);
        }
    }
}

} // namespace veldrane
