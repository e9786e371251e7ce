/*
 * Lets the build and upgrade code treat city buildings and tile expansions alike. Nearly every
 * method branches on is_expansion to choose the requirement check, request or timer that fits. The
 * request methods only assemble a NetRequest and leave the sending to the caller. City branches
 * depend on the current city and slot_id, expansion branches on the tile data.
 */
#include "game/buildings/actions/BuildingContext.h"

#include "base/Errors.h"
#include "game/buildings/model/BuildingBase.h"
#include "game/buildings/model/BuildingLevelChecks.h"
#include "game/buildings/model/SyncedBuilding.h"
#include "game/buildings/screens/BuildingUICommon.h"
#include "game/city/City.h"
#include "game/city/timers/Timer.h"
#include "game/military/heroes/HeroesSourceContext.h"
#include "game/rules/requirements/Requirements.h"
#include "game/world/WorldMapTile.h"
#include "game/world/tiles/TileExpansion.h"
#include "game/world/tiles/expansions/TileExpansionUtils.h"

namespace veldrane {

namespace {

NetRequest unqueued(std::string controller, std::string action, Value params, NetErrorCallback onError = {}) {
    return {.controller = std::move(controller),
            .action = std::move(action),
            .params = std::move(params),
            ._onError = std::move(onError),
            ._noqueue = true};
}

// Timed and instant builds share one action and differ in the flag, while city buildings have a
// separate action for each.
NetRequest expansionBuild(const BuildingContext& context, bool instant, NetErrorCallback onError) {
    const Value params = {{"tile_key", WorldMapTile::GetTileKey(context.tile)},
                          {"tile_expansion_uid", context.uid},
                          {"instant", instant}};
    return unqueued("tile_expansion", "build", params, std::move(onError));
}

// An upgrade names the existing expansion by its record id, so the tile must carry
// "tile_expansion"; a build names the tile and the uid instead.
NetRequest expansionUpgrade(const BuildingContext& context, bool instant) {
    return unqueued("tile_expansion", "upgrade",
                    {{"empire_tile_expansion_id", context.tile["tile_expansion"_k]["id"_k]}, {"instant", instant}});
}

// Showing and hiding both take the kind from here, so they always address the same sort of timer.
Timer::Kind city_timer(const BuildingContext& context) {
    return context.is_expansion ? Timer::Kind::TileExpansionTimer : Timer::Kind::BuildingTimer;
}

} // namespace

// A definition set on the context wins over the lookup by uid. An unknown uid throws, so callers
// get a valid reference and need no null check.
const BuildingBase& BuildingContext::kind() const {
    const BuildingBase* definition = building_type ? building_type : BuildingBase::FetchKind(uid);
    if (!definition)
        throw ScriptError("There is no building kind " + uid);
    return *definition;
}

HeroesSourceContext BuildingContext::sourceContext() const {
    return {slotted_heroes, City::current()};
}

// The city id is part of the key, so slot 3 of one city does not match slot 3 of another.
std::string BuildingContext::slotKey() const {
    return SyncedData::MakeKey(City::current()->id(), slot_id);
}

bool BuildingContext::check_build_queue() const {
    return is_expansion ? TileExpansionUtils::ShowBuildQueuePopup() : BuildingUICommon::ShowBuildQueuePopup();
}

// Only city buildings get an expected change to their record; an expansion returns an empty
// Expectation.
Expectation BuildingContext::expected(std::string_view key, const Value& fields) const {
    return is_expansion ? Expectation() : SyncedBuilding::_expectByKey(key, fields);
}

RequirementResult BuildingContext::get_requirements(std::string_view kindUid, int targetLevel,
                                                    const std::optional<std::vector<Ref<Hero>>>& heroes) const {
    // Absent heroes mean the slotted ones. An empty list is a real choice and checks the
    // requirements with no heroes at all.
    const HeroesSourceContext source(heroes.value_or(slotted_heroes), City::current());
    return is_expansion ? Requirements::checkExpansionRequirements(source, kindUid, targetLevel)
                        : Requirements::checkBuildingRequirements(source, kindUid, targetLevel);
}

NetRequest BuildingContext::get_build_param(NetErrorCallback on_error) const {
    if (is_expansion)
        return expansionBuild(*this, false, std::move(on_error));
    // Looking up the id throws for an unknown uid, so no request is made. The expansion branch
    // above sends its uid without this lookup.
    return unqueued("city", "build", {{"building_id", kind().id()}, {"slot_id", slot_id}}, std::move(on_error));
}

NetRequest BuildingContext::get_build_now_param(const CountMap& costs, NetErrorCallback on_error) const {
    // The costs are dropped here: an expansion's request carries only the instant flag.
    if (is_expansion)
        return expansionBuild(*this, true, std::move(on_error));
    return unqueued("city", "build_now",
                    {{"building_id", kind().id()}, {"slot_id", slot_id}, {"favor_costs_json", Counts::toValue(costs)}},
                    std::move(on_error));
}

// The slot alone identifies a city building, so its kind is not sent and an unknown uid cannot
// throw here.
NetRequest BuildingContext::get_upgrade_param() const {
    return is_expansion ? expansionUpgrade(*this, false) : unqueued("city", "upgrade", {{"slot_id", slot_id}});
}

NetRequest BuildingContext::get_upgrade_now_param(const CountMap& costs) const {
    if (is_expansion)
        return expansionUpgrade(*this, true);
    return unqueued("city", "upgrade_now", {{"slot_id", slot_id}, {"favor_costs_json", Counts::toValue(costs)}});
}

// The key has to match the timer kind: a tile key for an expansion, a city and slot key for a
// building.
std::vector<std::string> BuildingContext::get_processing_timer_key() const {
    return {is_expansion ? WorldMapTile::GetTileKey(tile) : slotKey()};
}

void BuildingContext::showProcessing(const std::vector<std::string>& keys) const {
    Timer::showProcessing(city_timer(*this), keys);
}

// Takes no keys, unlike showProcessing, so it cannot single out one building among timers of the
// same kind.
void BuildingContext::hideProcessing() const {
    Timer::hideProcessing(city_timer(*this));
}

} // namespace veldrane
