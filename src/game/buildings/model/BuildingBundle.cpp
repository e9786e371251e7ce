/*
 * Works out what a bundle would do to the current city and formats it as rows for display, without
 * changing the city. Grants are sorted by priority and spread over passes: the first pass raises
 * standing buildings or builds a first one, and later passes add further buildings. Free plots and
 * building counts are copied at the start and updated after each simulated build, so earlier
 * grants can use up the room of later ones. The order of passes and grants therefore affects the
 * result.
 */
#include "game/buildings/model/BuildingBundle.h"

#include "base/Sort.h"
#include "framework/engine/Localizator.h"
#include "game/buildings/model/Building.h"
#include "game/buildings/model/BuildingSlot.h"
#include "game/buildings/model/SyncedBuilding.h"
#include "game/city/City.h"

namespace veldrane {

// A grant is entered in as many passes as its build count, up to kMaxLimit. A count of 3 puts it
// in passes 1 to 3, a count of 9 in all four, and a count of 0 in none, so that such a grant does
// not raise standing buildings either. Sorting comes first so that each pass keeps the priority
// order.
std::array<std::vector<BuildingBundle::Grant>, BuildingBundle::kMaxLimit> BuildingBundle::levelsByGrantOrder() const {
    std::vector<Grant> grants;
    for (const Fields& entry : rows("levels"_k)) {
        grants.push_back({entry.text("grant_uid"_k), entry.integer("level"_k), entry.text("operation"_k),
                          entry.integer("build_count"_k), entry.number("priority"_k)});
    }
    sortBy(grants, [](const Grant& grant) { return grant.priority; });

    std::array<std::vector<Grant>, kMaxLimit> passes;
    for (const Grant& grant : grants) {
        for (int pass = 0; pass < std::min(grant.build_count, kMaxLimit); ++pass)
            passes[pass].push_back(grant);
    }
    return passes;
}

// Usable only while no build is using the queue.
bool BuildingBundle::isUsable() const {
    return City::current()->getBuildQueueInUseCount() <= 0;
}

BaseBundle::Details BuildingBundle::getFormattedDetails(const SourceContext*) const {
    const City::BuildingsByUid current_buildings = City::current()->getCurrentBuildings();
    EmptyPlotMap empty_plot_map = BuildingSlot::GetEmptySlots(current_buildings);
    BuildCounts current_build_count;
    const auto standing = [&](const Building& kind) {
        const auto found = current_buildings.find(kind.uid());
        return found == current_buildings.end() ? CityBuildings() : found->second;
    };

    Details details;
    const auto passes = levelsByGrantOrder();
    // Passes form the outer loop, so the first-pass grants of all kinds get their chance at the
    // plots before any kind is topped up. For a build count of 3 and two standing buildings, pass
    // 1 lists both as upgrades, pass 2 does nothing and pass 3 tries to build one more.
    for (int pass = 1; pass <= kMaxLimit; ++pass) {
        for (const Grant& grant : passes[pass - 1]) {
            const Building* kind = Building::GetByUID(grant.grant_uid);
            if (!kind)
                continue;
            const CityBuildings buildings = standing(*kind);
            // Seeds the count once per kind. A later pass must not reset it, or the buildings
            // granted so far would no longer count towards the limit.
            current_build_count.try_emplace(kind->uid(), static_cast<int>(buildings.size()));
            if (pass == 1 && !buildings.empty()) {
                _formatUpgradeDetails(*kind, buildings, kind->getMaxLevel(), grant, details);
                continue;
            }
            // Counted before any grant: a later pass tops the kind up to its own number.
            if (std::ssize(buildings) >= pass)
                continue;
            // A grant above the kind's last level is cut down to it, and the build limit is read
            // at that level too.
            const int level = std::min(kind->getMaxLevel(), grant.level);
            BuildDetail built = _formatBuildDetails(*kind, level, empty_plot_map, current_build_count);
            if (built.built)
                details.changed_building.push_back(std::move(built.row));
            else if (pass == 1)
                details.unbuilt_building.push_back(std::move(built.row));
        }
    }
    return details;
}

bool BuildingBundle::_NormalUpgradeCheck(const SyncedBuilding& city_building, int end_level) {
    return city_building.getLevel() < end_level;
}

// Needs a free plot at the kind's location and a count below the limit. With a limit of 2, one
// building leaves room for another and two do not. A limit of 0 or less means no limit.
bool BuildingBundle::_BuildCheck(const Building& building, int end_level, const EmptyPlotMap& empty_plot_map,
                                 const BuildCounts& current_build_count) {
    const auto plots = empty_plot_map.find(building.location());
    if (plots == empty_plot_map.end() || plots->second.empty())
        return false;
    const int limit = building.getLimit(end_level);
    const auto count = current_build_count.find(building.uid());
    return limit <= 0 || (count == current_build_count.end() ? 0 : count->second) < limit;
}

bool BuildingBundle::_IsUpgradable(std::string_view, const SyncedBuilding& city_building, int end_level) {
    return _NormalUpgradeCheck(city_building, end_level);
}

bool BuildingBundle::_IsBuildable(const Building& building, int end_level, const EmptyPlotMap& empty_plot_map,
                                  const BuildCounts& current_build_count) {
    return _BuildCheck(building, end_level, empty_plot_map, current_build_count);
}

Value BuildingBundle::_formatDetails(const Building& building, int to_lv) {
    return {{"name_text", building.localizedName()}, {"to_lv_text", localize("bundle_not_maxed", {{"level", to_lv}})}};
}

void BuildingBundle::_formatUpgradeDetails(const Building& building, const CityBuildings& current_buildings,
                                           int building_max_level, const Grant& level_data, Details& details) {
    const bool adds = level_data.operation == OPERATION_UPGRADE_ADDITIVE;
    for (const Ref<SyncedBuilding>& city_building : current_buildings) {
        const int level = city_building->getLevel();
        // The target is capped at the last level but never falls below the present one. For a
        // building at level 3 with a maximum of 10, "ADD" 2 gives 5. Any other operation takes the
        // number as the target itself, so 2 leaves the building at 3, unchanged.
        const int end_level = std::max(level, std::min(building_max_level, level_data.level + (adds ? level : 0)));
        const bool changed = _IsUpgradable(building.location(), *city_building, end_level);
        (changed ? details.changed_building : details.unchanged_building)
            .push_back(_formatDetails(building, end_level));
    }
}

BuildingBundle::BuildDetail BuildingBundle::_formatBuildDetails(const Building& building, int max_grantable_level,
                                                                EmptyPlotMap& empty_plot_map,
                                                                BuildCounts& current_build_count) {
    if (!_IsBuildable(building, max_grantable_level, empty_plot_map, current_build_count))
        return {.built = false, .row = _formatDetails(building, max_grantable_level)};
    // The check above has proved that this location has a plot, so there is one to remove. Both
    // updates must follow the check and happen only on success, because the next grants are tested
    // against them.
    empty_plot_map[building.location()].pop_back();
    ++current_build_count[building.uid()];
    return {.built = true, .row = _formatDetails(building, max_grantable_level)};
}

} // namespace veldrane
