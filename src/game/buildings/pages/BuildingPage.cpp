/*
 * Runs the head shared by the pages about one building or tile expansion, and the general page of
 * a standing building. onLoad resolves the kind, lets the subclass wire its controls in setUp,
 * then has update run every second and on changes of synced buildings. update redraws picture,
 * level and work, and ends with the subclass's refresh. The record is looked up anew on each call,
 * so level, isAtWork and the button handlers see its present state.
 */
#include "game/buildings/pages/BuildingPage.h"

#include "base/Log.h"
#include "framework/ui/widgets/timers/TimeBar.h"
#include "game/buildings/actions/BuildingActions.h"
#include "game/buildings/model/BuildingBase.h"
#include "game/buildings/pages/LevelFigures.h"
#include "game/buildings/screens/BuildingHeaderContext.h"
#include "game/buildings/screens/BuildingRouting.h"
#include "game/buildings/screens/BuildingUICommon.h"
#include "game/buildings/screens/CityBuildingViewModel.h"
#include "game/world/tiles/EmpireTileExpansion.h"

#include <algorithm>

namespace veldrane {

void BuildingPage::onLoad() {
    _kind = BuildingBase::FetchKind(param("uid"_k).text());
    // kind() dereferences _kind without a check, so an unknown uid must end the load before a
    // handler or timer that uses it is set up.
    if (!_kind)
        return log::error("a building page has no kind named %s", param("uid"_k));

    publish("getTopTitle", [this] { return kind().getName(); });
    BuildHeaderUtil::OnloadHelper(*this, kind(), std::max(level(), 1));
    onClick("speedup_btn", [this] { speedUp(); });
    onClick("cancel_btn", [this] { cancel(); });
    onClick("help_btn", [this] { BuildingUtils::AllianceHelp(param("slot"_k).integer(), &document()); });
    setUp();
    own(BuildingHeaderContext::GetContext(data()).synced_building()._addClassListener([this] { update(); }));
    every(1, [this] { update(); });
}

Ref<SyncedData> BuildingPage::record() const {
    return BuildingHeaderContext::GetContext(data()).get_synced_building();
}

int BuildingPage::level() const {
    const Ref<SyncedData> building = record();
    return building ? building->integer("level"_k) : 0;
}

bool BuildingPage::isExpansion() const {
    return BuildingHeaderContext::GetContext(data()).isExpansion();
}

bool BuildingPage::isAtWork() const {
    const Ref<SyncedData> building = record();
    return building && building->optionalNumber("ends"_k);
}

// When no view model is found for the record, the data that the page was opened with are handed on
// as they are.
Value BuildingPage::currentData() const {
    const auto model = CityBuildingViewModel::Get(record().as<SyncedBuilding>());
    return model ? model->toValue() : data();
}

// Values are matched to the earlier level by figure id, not by position. showFigures(4, 3) lists
// level 4's values beside level 3's; without `from` the change stays hidden.
void BuildingPage::showFigures(int shownLevel, std::optional<int> from) const {
    const std::vector<LevelFigure> before = LevelFigure::Of(kind(), from.value_or(0));
    const std::vector<LevelFigure> figures = LevelFigure::Of(kind(), shownLevel);
    removeChildren("figures");
    for (const LevelFigure& figure : figures) {
        const Subtree row = appendComponent("figures", "building_figure");
        row.setText("figure_name", figure.name);
        row.setText("figure_value", figure.value);
        row.setText("figure_before", LevelFigure::ValueIn(before, figure.id));
        row.setVisible("figure_change", from.has_value());
        row.setClass("figure_value", "good", from.has_value());
    }
    BuildingUICommon::AlternateChildren(find("figures"));
    setVisible("figures_section", !figures.empty());
}

void BuildingPage::update() {
    // A tile expansion whose first build was called off is gone from the map, and its page with it.
    if (const Ref<SyncedData> building = record(); isExpansion() && building && building->isDeleted())
        return close();
    const int shownLevel = std::max(level(), 1);
    setImage("picture", kind().getImage(shownLevel));
    setLocalizedText("level", level() > 0 ? "building_level" : "building_not_built", {{"level", level()}});
    setLocalizedText("description", kind().getDescription(shownLevel));
    showWork();
    refresh();
}

void BuildingPage::showWork() {
    const Ref<SyncedData> building = record();
    const std::optional<double> ends = building ? building->optionalNumber("ends"_k) : std::nullopt;
    setVisible("work", ends.has_value());
    // update comes here every second, but the bar is remade only when the end time differs from
    // the one shown. Once the work is over, `ends` is empty, so the old bar is closed and none
    // takes its place.
    if (ends != std::exchange(_shownEnd, ends)) {
        if (_bar)
            _bar->close();
        _bar = ends ? make<TimeBar>(find("work_bar"), building->number("starts"_k), ends) : nullptr;
    }
    if (!ends)
        return;
    // A record without an action counts as an upgrade. The title's key is made from the action, so
    // a new action needs its own building_work_ text.
    const std::string action = building->text("action"_k, SyncedBuilding::ACTION_UPGRADE);
    const bool repairs = action == SyncedBuilding::ACTION_UPGRADE && kind().needs_repair();
    setLocalizedText("work_title", repairs ? std::string("building_work_repair") : "building_work_" + action);
    setLocalizedText("speedup_btn", isFreeToFinish() ? "building_finish_free" : "building_speed_up");
    setClass("speedup_btn", "primary", isFreeToFinish());
    setVisible("help_btn", !isExpansion() && BuildingUtils::CanAllianceHelp(param("slot"_k).integer()));
}

bool BuildingPage::isFreeToFinish() const {
    if (const Ref<EmpireTileExpansion> expansion = record().as<EmpireTileExpansion>())
        return expansion->hasFreeUpgrade();
    const Ref<SyncedBuilding> building = record().as<SyncedBuilding>();
    return building && building->hasFreeUpgrade();
}

// Whether finishing is free is asked again at the tap, since the button's label dates from the
// last update. The final branch can dereference its cast: the answer was yes and the record is no
// expansion, so it is a SyncedBuilding.
void BuildingPage::speedUp() {
    if (!isFreeToFinish())
        BuildingUtils::ShowSpeedup(data());
    else if (const Ref<EmpireTileExpansion> expansion = record().as<EmpireTileExpansion>())
        expansion->useFreeSpeedup();
    else
        BuildingUtils::FreeUpgrade(*record().as<SyncedBuilding>());
}

// The callback holds its own reference to the expansion until it is run. Without a record the tap
// does nothing.
void BuildingPage::cancel() {
    if (const Ref<EmpireTileExpansion> expansion = record().as<EmpireTileExpansion>())
        BuildingUtils::ShowCancel([expansion] { expansion->cancel(); });
    else if (const Ref<SyncedBuilding> building = record().as<SyncedBuilding>())
        BuildingUtils::ShowCancel(building);
}

void GeneralBuildingPage::setUp() {
    setVisible("info_btn", BuildingUtils::ShouldShowBuildingInformationPage(kind().uid()));
    onClick("info_btn", [this] { BuildingUtils::ShowInfo(currentData()); });
    // A damaged building's upgrade repairs it.
    setLocalizedText("upgrade_btn", kind().needs_repair() ? "building_repair_button" : "builddetails_upgrade_button");
    onClick("upgrade_btn", [this] { BuildingUtils::showUpgradeBuilding(currentData()); });
    onClick("demolish_btn", [this] { BuildingUtils::ShowDemolish(currentData()); });
}

void GeneralBuildingPage::refresh() {
    const bool isIdle = level() > 0 && !isAtWork();
    // A building at its top level, say 10 of 10, loses the upgrade button unless it is damaged,
    // since the same button starts the repair.
    const bool upgrades = isIdle && (level() < kind().getMaxLevel() || kind().needs_repair());
    const bool demolishes = isIdle && kind().isDestroyable();
    setVisible("upgrade_btn", upgrades);
    setVisible("demolish_btn", demolishes);
    // Without any of its buttons the footer would stand as an empty band over the page's foot.
    setVisible("building_footer",
               upgrades || demolishes || BuildingUtils::ShouldShowBuildingInformationPage(kind().uid()));
    // _shownLevel starts out empty, which equals no level, so the first refresh lists the figures;
    // later ones do so only after the level has changed.
    if (level() != std::exchange(_shownLevel, level()))
        showFigures(level());
}

} // namespace veldrane
