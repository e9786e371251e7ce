/*
 * Builds the page where the player picks something to build, as rows that open another page on a
 * tap. onLoad chooses between a city page with a plot tab and a city tab, and a list of tile
 * buildings for the world map, which borrows the plot tab's container. The fill methods run on
 * load and again when the synced records they listen to change. Plot and map rows take their state
 * from hindranceOf, city rows from stateOf.
 */
#include "game/buildings/pages/BuildListPage.h"

#include "base/Sort.h"
#include "framework/core/containers/Collections.h"
#include "framework/data/GameFeatureProvince.h"
#include "framework/engine/Localizator.h"
#include "game/buildings/model/Building.h"
#include "game/buildings/model/BuildingLevelChecks.h"
#include "game/buildings/model/BuildingSlot.h"
#include "game/buildings/pages/ConstructionPages.h"
#include "game/buildings/screens/BuildingDocuments.h"
#include "game/buildings/screens/BuildingRouting.h"
#include "game/buildings/screens/CityBuildingViewModel.h"
#include "game/city/City.h"
#include "game/military/heroes/HeroesSourceContext.h"
#include "game/rules/requirements/RequirementResult.h"
#include "game/rules/requirements/Requirements.h"
#include "game/world/tiles/EmpireTileExpansion.h"
#include "game/world/tiles/TileExpansion.h"
#include "game/world/tiles/expansions/TileExpansionUtils.h"

#include <algorithm>

namespace veldrane {

namespace {

using BuildingListUtils::Data;

/// Why the kind cannot be built yet, costs aside; empty when it can.
std::string hindranceOf(const Building& kind) {
    // The limit comes first, so a kind at its limit reports that and not its other unmet
    // requirements.
    if (ConstructionPages::IsAtLimit(kind))
        return localize("building_error_limit");
    return Requirements::describeUnmet(Requirements::checkRequirements(kind.getRequirements(1)));
}

// The first match wins, so the order is the priority: an entry with work running reads as at work
// even if it is also upgradable. Upgradable at level 0 gives "can build", at level 3 "can
// upgrade". An empty key leaves the state blank.
std::string_view stateOf(const Data& entry) {
    if (entry.upgrade_complete_time > 0)
        return "build_list_at_work";
    if (entry.can_unlock_now)
        return "build_list_can_unlock";
    if (entry.upgradable)
        return entry.level > 0 ? "build_list_can_upgrade" : "build_list_can_build";
    return entry.slot_locked ? "build_list_locked" : "";
}

// A locked slot is tested first, whatever else the entry holds. Of the rest, an entry with a view
// model opens that building's document, and one without leads to the page for a new building on
// its slot.
void open(const Data& entry) {
    if (entry.slot_locked)
        BuildingSlot::ShowDocument(entry.slot_id);
    else if (const auto model = CityBuildingViewModel::Get(entry.synced_building))
        BuildingDocuments::TryShow(model->uid, model->toValue());
    else
        BuildingUtils::showBuildNewBuilding({{"uid", entry.uid}, {"slot_id", entry.slot_id}});
}

/// The city's list is of its buildings: what stands in their way (rocks to clear, invaders) and a ruin that waits for
/// its repair are not, nor is the place where they stood a plot to build on.
bool isListedInCity(const Data& entry) {
    // Entries whose uid names no kind are dropped here, and fillCity relies on that when it
    // dereferences the same lookup.
    const Building* kind = Building::GetByUID(entry.uid);
    return kind && !kind->isObstacle() && !kind->isInvader() && kind->city_object_type() != Building::kDecoration &&
           !kind->needs_repair();
}

/// The gate of each kind of tile building, as the map draws them: a kind whose gate is shut is not offered.
constexpr std::pair<std::string_view, std::string_view> kExpansionGates[] = {
    {"ResourceTileExpansion", "ResourceTileExpansionFeature"},
    {"MonumentTileExpansion", "MonumentTileExpansionFeature"},
    {"GarrisonTileExpansion", "GarrisonTileExpansionFeature"},
};

bool isOffered(const TileExpansion& kind) {
    // The gate is found by the kind's class name. A class without a row in kExpansionGates is not
    // offered, so a new class needs its row there.
    const std::string_view sheet = StaticData::GetClassnameByUid(kind.uid());
    const auto* gate = collections::findIf(kExpansionGates, [&](const auto& entry) { return entry.first == sheet; });
    return gate && GameFeatureProvince::isActive(gate->second);
}

/// What keeps a tile building from being started: what it still needs, or the builders at work elsewhere.
std::string hindranceOf(const RequirementResult& result) {
    std::string needs = Requirements::describeUnmet(result);
    if (needs.empty() && result.failed(RequirementKind::kBuildQueue))
        return localize("requirements_queue_full");
    return needs;
}

} // namespace

void BuildListPage::onLoad() {
    if (param("location"_k) == "Expansion") {
        publish("getTopTitle", [] { return "build_list_expansion_title"; });
        fillExpansions(param("tile"_k));
        listenTo<EmpireTileExpansion>([this] { fillExpansions(param("tile"_k)); });
        return;
    }
    // Without a slot the tabs are hidden and the city list is shown; with one, the plot tab opens
    // first.
    const std::optional<int> slot = param("slot_id"_k).optionalInteger();
    publish("getTopTitle", [] { return "build_list_title"; });
    // Rows go by the ids that the fill methods give them: the kind's uid on the plot tab, and on
    // the city tab the slot, as in slot_12. An id without a row is ignored.
    publish("scrollToElement", [this](std::string id) {
        if (const Ref<rml::Element> row = find(id))
            row->ScrollIntoView();
    });
    setVisible("tabs", slot.has_value());
    onClick("plot_tab", [this] { showTab(true); });
    onClick("city_tab", [this] { showTab(false); });
    showTab(slot.has_value());
    if (slot)
        fillPlot(*slot);
    fillCity();
    listenTo<SyncedBuilding>([this, slot] {
        if (slot)
            fillPlot(*slot);
        fillCity();
    });
}

void BuildListPage::showTab(bool plot) const {
    setClass("plot_tab", "selected", plot);
    setClass("city_tab", "selected", !plot);
    setVisible("plot_list", plot);
    setVisible("city_list", !plot);
}

void BuildListPage::fillPlot(int slot) {
    std::vector<const Building*> kinds = Building::GetAllForSlot(slot);
    // False sorts before true, so kinds that can be built come first. The stable sort keeps the
    // order of GetAllForSlot within each group.
    stableSort(kinds, collections::sort_by([](const Building* kind) { return !hindranceOf(*kind).empty(); }));
    removeChildren("plot_list");
    for (const Building* kind : kinds) {
        const std::string hindrance = hindranceOf(*kind);
        const Ref<City> city = City::current();
        const int owned = city ? city->countForBuilding(kind->uid()) : 0;
        const Subtree row = append("plot_list", markup("<component src='building_row' id='{}'/>", kind->uid()));
        row.setImage("picture", kind->getImage());
        row.setText("name", kind->localizedName());
        row.setLocalizedText("detail", kind->getDescription(1));
        // A hindrance takes the place of the owned count. With no hindrance and two standing, the
        // row tells of two; with none standing, the empty hindrance clears the state.
        row.setText("state",
                    hindrance.empty() && owned > 0 ? localize("build_list_owned", {{"count", owned}}) : hindrance);
        row.setClass("", "locked", !hindrance.empty());
        row.setClass("state", "bad", !hindrance.empty());
        row.setClass("picture", "unavailable", !hindrance.empty());
        row.onClick("",
                    [kind, slot] { BuildingUtils::showBuildNewBuilding({{"uid", kind->uid()}, {"slot_id", slot}}); });
    }
}

void BuildListPage::fillExpansions(const Value& tile) {
    // The rows go into plot_list, so that list has to be the visible one, with no tabs to switch
    // away from it.
    setVisible("tabs", false);
    showTab(true);
    removeChildren("plot_list");
    const HeroesSourceContext source = HeroesSourceContext::CreateLegacyContext();
    for (const TileExpansion* kind : TileExpansionUtils::GetBuildingList()) {
        if (!isOffered(*kind))
            continue;
        const std::string hindrance =
            hindranceOf(Requirements::checkExpansionBuildLimitRequirements(source, kind->uid(), 1));
        const Subtree row = append("plot_list", markup("<component src='building_row' id='{}'/>", kind->uid()));
        row.setImage("picture", kind->getImage(1));
        row.setText("name", kind->localizedName());
        row.setLocalizedText("detail", kind->getMiniDescription());
        row.setText("state", hindrance);
        row.setClass("", "locked", !hindrance.empty());
        row.setClass("state", "bad", !hindrance.empty());
        row.setClass("picture", "unavailable", !hindrance.empty());
        row.onClick("", [uid = kind->uid(), tile] {
            BuildingUtils::showBuildNewBuilding({{"uid", uid}, {"location", "Expansion"}, {"tile", tile}});
        });
    }
}

void BuildListPage::fillCity() {
    std::vector<Data> entries = BuildingListUtils::GenerateBuildingList();
    // Filtering before the comparison keeps a change to an unlisted entry, such as an obstacle,
    // from rebuilding the rows.
    std::erase_if(entries, [](const Data& entry) { return !isListedInCity(entry); });
    // With both ends given, std::equal also fails when the lengths differ, so a gained or lost
    // building redraws the list.
    if (std::equal(entries.begin(), entries.end(), _shownCity.begin(), _shownCity.end(),
                   BuildingListUtils::CompareData))
        return;
    _shownCity = std::move(entries);
    removeChildren("city_list");
    for (const Data& entry : _shownCity) {
        const Building& kind = *Building::GetByUID(entry.uid);
        const Subtree row = append("city_list", markup("<component src='building_row' id='slot_{}'/>", entry.slot_id));
        // An entry at level 0 borrows the picture of level 1.
        row.setImage("picture", kind.getImage(std::max(entry.level, 1)));
        row.setText("name", kind.localizedName());
        row.setLocalizedText("detail", entry.level > 0 ? "building_level" : "building_not_built",
                             {{"level", entry.level}});
        row.setLocalizedText("state", stateOf(entry));
        row.setClass("state", "good", entry.upgradable || entry.can_unlock_now);
        // The entry is copied into the handler, because a later fill replaces _shownCity and would
        // leave a reference dangling.
        row.onClick("", [entry] { open(entry); });
    }
}

} // namespace veldrane
