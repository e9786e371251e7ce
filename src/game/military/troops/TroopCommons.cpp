/*
 * Builds and updates the troop pages: it sorts units into tabs, writes their tiles, switches and
 * locks the tabs, and runs the cancel prompt and text fades. The functions that take a page look
 * its elements up by id, and many skip those that the page lacks, so pages with different layouts
 * can share them. A page's grid state lives in its TroopCommons object: sorting fills the tab
 * lists, and writing the tiles then records counts, locks and which tab is loaded. Tabs have two
 * sets of names, element ids such as "regular_unit_tab" and keys such as "Regular", which must not
 * be mixed.
 */
#include "game/military/troops/TroopCommons.h"

#include "base/Log.h"
#include "base/Numbers.h"
#include "base/Sort.h"
#include "framework/data/GameFeatureProvince.h"
#include "framework/engine/Localizator.h"
#include "framework/net/NetController.h"
#include "framework/scene/navigation/UINavScene.h"
#include "framework/settings/GameSettings.h"
#include "framework/ui/documents/DocumentController.h"
#include "framework/ui/documents/RocketAnimate.h"
#include "framework/ui/documents/UIDocument.h"
#include "framework/ui/documents/scripts/ScriptFunction.h"
#include "framework/ui/widgets/Popup.h"
#include "framework/ui/widgets/timers/TimeBar.h"
#include "game/app/PlayerContext.h"
#include "game/city/City.h"
#include "game/hud/UIBottomBar.h"
#include "game/military/troops/SyncedCityUnit.h"
#include "game/military/troops/TroopCapGroup.h"
#include "game/military/troops/TroopOrders.h"
#include "game/military/troops/Unit.h"
#include "platform/rml/Element.h"

#include <cmath>

namespace veldrane {

namespace {

constexpr std::string_view kCancelPopup = "build_popup_no_image.rml";
// Element ids, not the keys of sorted_units. Setup, toggling and locking all walk this list, so a
// new tab has to be entered here.
constexpr std::string_view kTabs[] = {TroopCommons::REGULAR_UNIT_SUBTAB, TroopCommons::STRATEGIC_UNIT_SUBTAB,
                                      TroopCommons::WILD_UNIT_SUBTAB, TroopCommons::OMNI_UNIT_SUBTAB};

struct SortSetting {
    std::string_view location;
    std::string_view feature;
    std::string_view option;
};
// A location without a row here gets no comparator from getSortFunction, and its units keep the
// order in which they were gathered.
constexpr SortSetting SORT_SETTINGS[] = {
    {Unit::Location::BARRACK, "TroopReverseSettingsFeature", "reverse_troops"},
    {Unit::Location::RANGED_BARRACK, "TroopReverseSettingsFeature", "reverse_troops"},
    {Unit::Location::CAVALRY_BARRACK, "TroopReverseSettingsFeature", "reverse_troops"},
    {Unit::Location::WALL, "TrapReverseSettingsFeature", "reverse_traps"},
};

void showCancelPrompt(std::string_view titleKey, std::string_view messageKey, std::function<void()> confirm) {
    Popup::LoadModal(kCancelPopup, {{"title", localize(titleKey)},
                                    {"message", localize(messageKey)},
                                    {"two_btns", true},
                                    {"yes_func", scriptFunction(std::move(confirm))}});
}

/// Sends the cancel through the page, which waits on its time bar, or on its own.
void sendCancel(DocumentController* page, std::string_view timeBarId, NetRequest request) {
    // Without a page there is no bar either, so the last branch sends the request. The request is
    // moved in just one of the three branches.
    const Ref<rml::Element> bar = page ? page->find(timeBarId) : nullptr;
    if (bar)
        WaitRequest(bar, std::move(request));
    else if (page)
        page->netRequest(std::move(request));
    else
        NetController::GetInstance().netRequest(std::move(request));
}

// HideTroopFeature overrides the features of the strategic and wild tabs but leaves the omni tab
// alone. Other ids, the regular tab's among them, are shown.
bool showsTab(std::string_view tab) {
    const bool hidden = GameFeatureProvince::isActive("HideTroopFeature");
    if (tab == TroopCommons::STRATEGIC_UNIT_SUBTAB)
        return GameFeatureProvince::isActive("StrategicTroopsFeature") && !hidden;
    if (tab == TroopCommons::WILD_UNIT_SUBTAB)
        return GameFeatureProvince::isActive("WildTroopsResearchReveal") && !hidden;
    if (tab == TroopCommons::OMNI_UNIT_SUBTAB)
        return GameFeatureProvince::isActive("OmniTroopFeature");
    return true;
}

} // namespace

std::string_view TroopCommons::rml_unit_table(std::string_view subTab) {
    using Tab = Unit::UnitEnum::subTab;
    if (subTab == Tab::STRATEGIC)
        return "strategic_unit_table";
    if (subTab == Tab::WILD)
        return "wild_unit_table";
    if (subTab == Tab::OMNI)
        return "omni_unit_table";
    // The regular tab and unknown names share this table.
    return "regular_unit_table";
}

double TroopCommons::GetHealCap(int unitId, const std::optional<CountMap>& resources, const CountMap& inProgressCosts) {
    const Unit* unit = Unit::Get(unitId);
    const Ref<City> city = City::current();
    if (!unit || !city)
        return 0;
    // Injured troops are left out of the group's count, or the very troops to be healed would use
    // up the room they need.
    const TroopCapGroup::Info group = TroopCapGroup::GetInfoExcludingInjured(unit->cap_group());
    // With a capacity of 1000, a count of 900 and 300 injured, the cap starts at 100. If 5000 of a
    // resource is held, 1000 of it promised, and a unit costs 50, that resource pays for 80 and
    // the cap drops to 80.
    double cap = std::min(group.capacity - group.count, city->countForInjuredUnit(unitId));
    for (const auto& [name, amount] : resources ? *resources : city->getResources()) {
        const auto promised = inProgressCosts.find(name);
        const double available = amount - (promised == inProgressCosts.end() ? 0 : promised->second);
        // A resource that the unit doesn't need sets no limit, and skipping it also avoids a
        // division by zero. Rounding down keeps a partly paid unit out.
        if (const double cost = unit->getHealCost(name); cost != 0)
            cap = std::min(cap, std::floor(available / cost));
    }
    // A group over its capacity, or promises above what is held, would otherwise give a negative
    // cap.
    return std::max(0.0, cap);
}

void TroopCommons::ShowCancel(const Ref<SyncedTraining>& training, bool isPromotingUnit, DocumentController* page,
                              TroopCommons* state) {
    // The prompt may outlive the page, so the page is held weakly. The state is a plain pointer
    // that must stay valid for as long as the page is open; it is touched only after the page has
    // been found open.
    auto confirm = [training, isPromotingUnit, weakPage = Weak<DocumentController>(page), state] {
        if (!training)
            return;
        // A page that has closed since the prompt opened has no button left to hold.
        const Ref<DocumentController> owner = weakPage.lock();
        const bool hasPage = owner && !owner->isClosed();
        // Checked again when the answer arrives, as the page may close while the request is under
        // way. The returned reference keeps the page alive while the callback uses it.
        const auto stillShown = [weakPage] {
            const Ref<DocumentController> shown = weakPage.lock();
            return shown && !shown->isClosed() ? shown : nullptr;
        };
        if (hasPage) {
            // An empty handler keeps a second press from sending another cancel before the answer.
            owner->setAttribute("cancel_training", "onclick", "");
            if (state)
                state->requesting = true;
        }
        // If the page has closed, the cancel is still sent, only without a time bar to wait on.
        sendCancel(hasPage ? owner.get() : nullptr, "train_unit_timebar",
                   {.controller = "city",
                    .action = isPromotingUnit ? "cancel_troop_convert" : "cancel_training",
                    .params = {{"location", training->location()}, {"building_id", training->building_id()}},
                    .callback =
                        [stillShown, state](const Value&) {
                            // Success ends the waiting state but leaves the button without a
                            // handler, unlike the error path.
                            if (stillShown() && state)
                                state->requesting = false;
                        },
                    ._onError =
                        [stillShown, state](const NetError&) {
                            const Ref<DocumentController> shown = stillShown();
                            if (!shown)
                                return;
                            // Gives the button its handler back so that the player can try again.
                            // The page's script has to provide onCancel().
                            shown->setAttribute("cancel_training", "onclick", "onCancel()");
                            if (state)
                                state->requesting = false;
                        },
                    ._noqueue = true});
    };
    if (isPromotingUnit)
        showCancelPrompt("promote_troop_cancel_title", "promote_troop_cancel_message", std::move(confirm));
    else
        showCancelPrompt("traintroop_cancel_title", "traintroop_cancel_message", std::move(confirm));
}

bool TroopCommons::SetupTroopTabs(DocumentController& page) {
    // Starts at 1 for the regular tab, which the loop leaves out of its count.
    int shown = 1;
    for (const std::string_view tab : kTabs) {
        if (tab != REGULAR_UNIT_SUBTAB && page.find(tab) && showsTab(tab))
            ++shown;
    }
    // The count must be complete before any tab is styled, because every tab carries the class for
    // the total. With the regular, strategic and omni tabs shown, each gets "tab_3".
    const std::string tabClass = "tab_" + std::to_string(shown);
    for (const std::string_view tab : kTabs) {
        if (!page.find(tab))
            continue;
        page.setClass(tab, tabClass);
        page.setClass(tab, "hide", !showsTab(tab));
    }
    // The omni and regular tables take turns: when the omni tab is available its table is shown
    // first and the regular one starts hidden.
    if (page.find("omni_unit_table")) {
        const bool omni = showsTab(OMNI_UNIT_SUBTAB);
        page.setClass("omni_unit_table", "hide", !omni);
        page.setClass("regular_unit_table", "hide", omni);
    }
    return shown == 1;
}

void TroopCommons::SetBarrackBottomRML(DocumentController& page) {
    page.setMarkup("barrack_bottom_sect",
                   markup("<div class='more_info_btn'><component src='more_info_button' "
                          "onclick='see_building_info()'/></div>"
                          "<component src='text_tip'><data name='tip_value'>build_barrack_upgrade_tip2</data>"
                          "</component><div class='empty_div'/>"));
}

void TroopCommons::PerformCrossFadeAnim(const Ref<rml::Element>& element, std::string_view fadeOutId,
                                        std::string_view fadeInId, std::string text) {
    if (!element)
        return;
    // With a duration of 4 seconds, each fade takes 2.
    constexpr double half = CROSS_FADE_DURATION / 2;
    RocketAnimate::Animate(
        element, fadeOutId, "opacity:0;", half, "easeInQuad",
        [weak = Weak<rml::Element>(element), fadeInId = std::string(fadeInId), text = std::move(text)](rml::Event&) {
            const Ref<rml::Element> faded = weak.lock();
            if (!faded)
                return;
            // The text changes while the element is fully transparent, between the two fades, so
            // the swap isn't seen.
            faded->SetInnerText(text);
            RocketAnimate::Animate(faded, fadeInId, "opacity:1;", half, "easeOutQuad");
        });
}

TroopCommons::RowInTable TroopCommons::CalUnitRowInTable(const Units& units, const Unit& chosen, int columnCount) {
    int before = 0;
    while (before < std::ssize(units) && units[before]->id() != chosen.id())
        ++before;
    const int last = static_cast<int>(units.size()) - 1;
    // An empty list or a single unit gives 0 for both numbers, as does a column count that can't
    // be divided by.
    if (last <= 0 || columnCount <= 0)
        return {};
    // Rows count from 1. With 10 units in 4 columns, the unit at index 5 is in row 5 / 4 + 1 = 2
    // of 9 / 4 + 1 = 3.
    return {.row = before / columnCount + 1, .total = last / columnCount + 1};
}

void TroopCommons::SetTotalUnitCount(DocumentController& page) {
    const Ref<City> city = City::current();
    // Counts only troops kept at the barrack location, and shows 0 without a city.
    const double total = city ? city->countForAllUnit(Unit::Location::BARRACK) : 0;
    page.setMarkup("select_title", markup("<h2 donttranslate='true'>{}{}</h2>", localize("trooptrain_total_troops"),
                                          comma_format(total)));
}

void TroopCommons::ToggleTimer(DocumentController& page, bool show, std::string_view id) {
    if (page.find(id))
        page.setClass(id, "hide", !show);
}

void TroopCommons::toggleSubtabs(DocumentController& page, std::string_view tab) {
    for (const std::string_view each : kTabs) {
        if (!page.find(each))
            continue;
        // Both classes are set on each tab, so the one selected before loses its highlight. An id
        // outside kTabs turns them all off.
        page.setClass(each, "smal_toggle_on", each == tab);
        page.setClass(each, "smal_toggle_off", each != tab);
    }
}

void TroopCommons::lockSubtabs(DocumentController& page, bool isLock, bool isOmni) {
    // All tabs and their lock elements are checked before anything changes, so a page that lacks
    // one is left as it was, not half locked.
    for (const std::string_view tab : kTabs) {
        if (!page.find(tab) || !page.find(std::string(tab) + "_lock"))
            return;
    }
    for (const std::string_view tab : kTabs) {
        // Locking closes the side that isn't in use: with isOmni the other three tabs are locked,
        // without it only the omni tab is. When isLock is false, every tab is opened.
        const bool locked = isLock && (tab == OMNI_UNIT_SUBTAB ? !isOmni : isOmni);
        page.setVisible(std::string(tab) + "_lock", locked);
        page.setClass(tab, "disabled_tab", locked);
    }
}

void TroopCommons::cleanupTrainTimer() {
    // The member is emptied before the bar is closed, so code that runs during the close finds no
    // timer, and a repeated call does nothing.
    if (const Ref<TimeBar> bar = std::exchange(unit_timer, nullptr))
        bar->close();
}

void TroopCommons::cleanupCrossFadeTimer(DocumentController& page) {
    if (!crossfade_timer.isActive())
        return;
    // Assigning an empty timer drops the running one, and the text is hidden along with it. With
    // no active timer the text is left untouched.
    crossfade_timer = {};
    if (page.find("timerbar_text"))
        page.setClass("timerbar_text", "invisible");
}

TroopCommons::Comparator TroopCommons::getSortFunction(std::string_view location) const {
    for (const SortSetting& setting : SORT_SETTINGS) {
        if (setting.location != location)
            continue;
        // Reversed order needs the player's option and the feature, and is held back while the
        // tutorial leads. This is read once, so a comparator already handed out doesn't follow
        // later changes.
        const bool reverse = GameSettings::IsBinaryOptionOn(setting.option) &&
                             GameFeatureProvince::isActive(setting.feature) && !PlayerContext::tutorialLeads();
        if (reverse)
            return [](const Unit* a, const Unit* b) { return a->priority() > b->priority(); };
        // The comparison is strict, as sorting demands: units of equal priority compare false both
        // ways, and a stable sort keeps them in place.
        return [](const Unit* a, const Unit* b) { return a->priority() < b->priority(); };
    }
    log::warning("Location %s is not supported", location);
    return {};
}

// Units are added to what the lists already hold, so they should be empty beforehand or units will
// appear twice.
void TroopCommons::sortManyUnits(std::string_view first, std::string_view second, std::string_view third) {
    for (const Unit* unit : Unit::GetAll()) {
        if (unit->shouldHide())
            continue;
        const std::string location = unit->location();
        if (location != first && location != second && location != third)
            continue;
        // Being an omni unit takes precedence over the sub type. A unit whose tab has no list in
        // sorted_units is dropped.
        const std::string tab(unit->isOmniUnit() ? Unit::UnitEnum::subTab::OMNI : std::string_view(unit->sub_type()));
        if (const auto list = sorted_units.find(tab); list != sorted_units.end())
            list->second.push_back(unit);
    }
    // The first location alone decides the order, even for units from the other two. Without a
    // comparator the lists stay unsorted.
    if (const Comparator order = getSortFunction(first)) {
        for (auto& [tab, units] : sorted_units)
            stableSort(units, order);
    }
}

void TroopCommons::sortUnits(std::string_view location) {
    // Naming the location three times adds each unit just once, since one pass tests it against
    // all three.
    sortManyUnits(location, location, location);
}

TroopCommons::Units& TroopCommons::sortByBarrackOrder(Units& units) const {
    // Sorts the caller's list in place and returns that same list; the units' own locations don't
    // matter here.
    if (const Comparator order = getSortFunction(Unit::Location::BARRACK))
        stableSort(units, order);
    return units;
}

// Besides building the markup, this records state under selected_sub_tab, so that tab must be
// selected before the call and the units must be its own. A tab without a column count gets 4.
Markup TroopCommons::getUnitTableRML(const Units& units, const std::map<std::string, int, std::less<>>& columnCounts) {
    const auto columns = columnCounts.find(selected_sub_tab);
    const int columnCount = columns == columnCounts.end() ? 4 : columns->second;
    const Ref<City> city = City::current();
    Markup tiles;
    for (const Unit* unit : units) {
        const double count = city ? city->countForUnit(unit->id()) : 0;
        const int id = unit->id();
        // Element ids end in the numeric unit id, so later updates can find a tile's parts. The
        // frame is the exception: its id is the uid, while its click handler is passed the numeric
        // id.
        tiles = tiles +
                markup("<build_item class='build_item_col{}' id='build_item_{}'>"
                       "<div class='building_frame' id='{}' onclick=\"onUnitTileClicked('{}')\">"
                       "<img class='unit_info_icon hide' src='shadow_overlay.png' id='unit_status1_{}'>"
                       "<img class='unit_info_icon2 hide' id='unit_status2_{}'/></img>"
                       "<div class='building_image building_image_bg' id='unit_image_frame_{}' src='troop_cell.png'>"
                       "<div class='building_image1'><img class='building_image2' id='unit_image_{}' src='{}'/></div>"
                       "<div class='troop_frame'/></div>"
                       "<div class='number_area small_inputfield'><h4><span class='white_text' id='unit_count_{}'>{}"
                       "</span></h4></div></div>"
                       "<div class='unit_name'><div class='yarl_line'/>"
                       "<h3 class='dark_text' donttranslate='true'> {} </h3></div></build_item>",
                       columnCount, id, unit->uid(), id, id, id, id, id, unit->getImage(), id, shortNumber(count),
                       localize(unit->getName()));
        // Keeps the exact count, whereas the tile shows a shortened one.
        cached_unit_count[id] = count;
        unit_locked[id] = !unit->hasResearchAndBuildingReqs();
    }
    // Set even when the list was empty, so an empty tab counts as loaded too.
    loaded_units[selected_sub_tab] = true;
    return tiles;
}

std::vector<Markup> BuildBarracksTroopStatsPopupVariant::TroopInfoRML(const Unit& chosen,
                                                                      std::optional<std::string> veryStrong,
                                                                      std::optional<std::string> strong,
                                                                      std::optional<std::string> weak) {
    const Unit* definition = Unit::GetByUID(chosen.uid());
    std::vector<Markup> pieces;
    // This piece opens a div that the last piece closes, so the pieces have to be joined in order
    // and none left out.
    pieces.push_back(
        markup("<div class='vs_num'><div class='vs_num1'><h3 id='unit_type'>unitdetail_unit_type</h3></div>"
               "<div class='vs_num2'><h3 class='yellow_text'>{}</h3></div>",
               localize(definition ? definition->type_name() : chosen.type_name())));
    // A missing text drops its line altogether, while an empty string still shows the label.
    const auto line = [&](std::string_view key, const std::optional<std::string>& text, std::string_view style) {
        if (text)
            pieces.push_back(
                markup("<div class='vs_num1'><h3>{}</h3></div><div class='vs_num2'><h3 class='{}'>{}</h3></div>", key,
                       style, *text));
    };
    line("trooptraining_very_strongvs", veryStrong, "");
    line("trooptraining_strongvs", strong, "dark_green_text");
    line("trooptraining_weakvs", weak, "red_text");
    pieces.push_back(markup("</div>"));
    return pieces;
}

void BuildUnitSliderVariant::UpdateNavBar(DocumentController& page, bool isShow) {
    const Ref<UINavScene> scene = UINavScene::GetInstance();
    // Without a navigation scene the bottom bar isn't touched either, so the two bars stay in
    // step.
    if (!scene)
        return;
    if (isShow) {
        scene->showTopBar();
        UIBottomBar::GetInstance().show();
    } else {
        scene->hideTopBar();
        UIBottomBar::GetInstance().hide();
    }
    scene->updateNavScene(Ref<UIDocument>(&page.document()));
}

std::string_view TeamColor::GetColorForTeamID(const Value& teamId) {
    constexpr std::string_view kColors[] = {"orange", "green", "purple"};
    const int id = teamId.isNumber() ? teamId.integer() : 1;
    // In C++ the remainder of a negative number is negative, so 3 is added before the second
    // remainder. An id of 4 gives index 1, "green", and -1 gives index 2, "purple".
    return kColors[((id % 3) + 3) % 3];
}

} // namespace veldrane
