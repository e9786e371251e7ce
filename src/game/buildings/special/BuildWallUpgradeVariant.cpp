/*
 * Lets the player queue damaged traps for repair through a slider panel and keeps the totals of
 * count and cost in step with the queue. `initVariant` comes first, since the other panel methods
 * use the view it binds; the page then fills `salvageable_traps` and calls `updateSalvagingTable`
 * for rows and `updateTrapQueue` for their numbers. A move of a slider passes through
 * `cap_queued_increase_count`, and the count it allows reaches `post_slider_bar_changed_callback`.
 * That stores it in `queued_traps` and recomputes two watchers, which the cost bar and the total
 * text follow.
 */
#include "game/buildings/special/BuildWallUpgradeVariant.h"

#include "base/Numbers.h"
#include "framework/core/containers/Collections.h"
#include "framework/engine/Localizator.h"
#include "framework/ui/views/ModelObserver.h"
#include "framework/ui/views/PageView.h"
#include "framework/ui/widgets/keyboard/PresetKeyboard.h"
#include "game/buildings/special/UnitSliderView.h"
#include "game/city/City.h"
#include "game/city/Resources.h"
#include "game/city/defense/UserCityWall.h"
#include "game/military/troops/TroopCommons.h"
#include "game/military/troops/Unit.h"

#include <algorithm>

namespace veldrane {

namespace {

constexpr std::string_view kPanelId = "salvageable_traps_top";
// Serves both as the tip over the sliders and as the text in the wall's top section, so a new key
// changes both.
constexpr std::string_view kTip = "wall_buildtrap_tip";
constexpr std::string_view kSalvageBonuses[] = {"trap_salvage_t1_low", "trap_salvage_t2_low", "trap_salvage_t3_low",
                                                "trap_salvage_t4_low"};

} // namespace

void BuildWallUpgradeVariant::initVariant() {
    const Ref<ViewModel> view = PageView::BindView(_page.find(kPanelId), UnitSliderView::kName);
    _panel = view->view<UnitSliderView>();
    // The bound callback holds a bare pointer to this object, which therefore has to outlive the
    // panel's use of it.
    _panel->capSliderInputCount = std::bind_front(&BuildWallUpgradeVariant::cap_queued_increase_count, this);
    view->child("total_queued_text").setText(make<WatcherModelObserver>(_totalCount, "count", [](const Value& count) {
        return Value(localize("build_salvagedtrap_totalqueued", {{"count", comma_format(count.number())}}));
    }));
    _panel->initResources(Resources::cityOrder, _totalCosts);
    _page.publish("salvage_view", Value(view));
    // Cleared before the check so that a second `initVariant` runs the page's progress script
    // again.
    _hasSalvageBonus = false;
    checkSalvageBonus();
}

// Latches: once the bonus has been seen, later calls return at once, so the script runs once per
// `initVariant`. The four tiers are summed, so one is enough: 0 + 5 + 0 + 0 passes.
void BuildWallUpgradeVariant::checkSalvageBonus() {
    const auto valueOf = [](std::string_view bonus) { return City::current()->getCityBonus(bonus); };
    if (_hasSalvageBonus || collections::sum(kSalvageBonuses, valueOf) <= 0)
        return;
    callScript(&_page.document(), "setDefenseProgressRML");
    _hasSalvageBonus = true;
}

void BuildWallUpgradeVariant::updateSalvagingTable() {
    checkSalvageBonus();
    _panel->initUnits(salvageable_traps, kTip,
                      std::bind_front(&BuildWallUpgradeVariant::post_slider_bar_changed_callback, this));
}

// Only redraws the rows from `queued_traps` and the city's injured counts; the totals stay as they
// are. Run it after `updateSalvagingTable`, whose new rows carry no counts yet.
void BuildWallUpgradeVariant::updateTrapQueue() const {
    for (const Ref<ViewModel>& row : _panel->child("unit_table").cells()) {
        if (const std::optional<int> id = row->get("unit_id"_k).optionalInteger())
            UnitSliderView::ShowRow(*row, collections::valueOr(queued_traps, *id),
                                    City::current()->countForInjuredUnit(*id));
    }
}

void BuildWallUpgradeVariant::unload() const {
    PresetKeyboard::deinitKeyboard();
}

void BuildWallUpgradeVariant::setWallTopRML(std::string_view titleKey) const {
    _page.setMarkup("wall_top_sect",
                    markup("<component src='text_tip'><data name='tip_value'>{}</data></component>", kTip));
    _page.setLocalizedText("select_title", titleKey);
}

// Relies on the flag from the last bonus check, so a bonus gained while the page is open shows
// only after `updateSalvagingTable` has run.
Markup BuildWallUpgradeVariant::setWallBottomRml() const {
    _page.setVisible(kPanelId, _hasSalvageBonus);
    if (_hasSalvageBonus)
        return markup("<component src='button'><data name='button' class='ok more_info_btn' "
                      "onclick='see_salvaging_info()'><data name='btn_text'>btn_info</data></data></component>"
                      "<div class='spacer'/>");
    return markup("<div id='salvage_locked' class='row'><img class='icon' src='lock_icon.png'/>"
                  "<div class='grow small'>salvageable_trap_research_required</div>"
                  "<div id='salvage_research_btn' class='button compact' onclick='onGotoResearch()'>quests_go</div>"
                  "</div>");
}

void BuildWallUpgradeVariant::OnTrainTimebarEnabled() const {
    if (const Ref<rml::Element> body = _page.find("body_content"))
        body->SetScrollTop(0);
}

double BuildWallUpgradeVariant::cap_queued_increase_count(int unitId, double requested) const {
    const double queued = collections::valueOr(queued_traps, unitId);
    const Unit* trap = Unit::Get(unitId);
    // Lowering needs no check of cost or room: with 5 queued, a request for 3 gives 3. For an
    // unknown unit a request for 8 stays at the 5 already queued.
    if (requested <= queued || !trap)
        return std::min(requested, queued);

    // The totals already include this trap's own queued share. It is taken out so that the heal
    // cap applies to the trap's whole new count, not just to the increase.
    CountMap costsOfOthers;
    for (const auto& [resource, total] : _totalCosts->fields())
        costsOfOthers[resource] = total.number() - trap->getHealCost(resource) * queued;
    // Room is worked out the same way: with a capacity of 100 and 60 queued, 20 of them this trap,
    // it may go up to 100 - (60 - 20) = 60. The zero below covers other traps that alone fill more
    // than the wall takes.
    const double room = WallUtils::GetTrapSalvageCapacity() - (totalCount() - queued);
    return std::max(0.0, std::min({requested, TroopCommons::GetHealCap(trap->id(), {}, costsOfOthers), room}));
}

void BuildWallUpgradeVariant::post_slider_bar_changed_callback(int unitId, double count) {
    // Stored first, because both totals are summed afresh from this map. Three traps at 100 and
    // two at 50 make 400, whatever the total was before.
    queued_traps[unitId] = count;
    const auto queuedOf = [this](const Unit* trap) { return collections::valueOr(queued_traps, trap->id()); };
    for (const std::string_view resource : Resources::cityOrder) {
        _totalCosts->set(resource, collections::sum(salvageable_traps, [&](const Unit* trap) {
                             return queuedOf(trap) * trap->getHealCost(resource);
                         }));
    }
    _totalCount->set("count"_k, collections::sum(salvageable_traps, queuedOf));
    // Runs after both totals are set, so a script that asks for `totalCount` gets the new one.
    callScript(&_page.document(), "setHealBtnsRML");
}

} // namespace veldrane
