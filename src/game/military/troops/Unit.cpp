/*
 * Answers questions about kinds of units from their sheet rows, the current city and the feature
 * switches: where they belong, whether they can be trained or marched, and how lists of them are
 * ordered. The location tables translate between building uids, location names, numbers and ranks.
 * The orderings share one priority comparison and then go through their own keys until two units
 * differ. The highest tiers and the priority direction are kept after first use, and Load must run
 * when the sheets change so that they are worked out again.
 */
#include "game/military/troops/Unit.h"

#include "base/Log.h"
#include "base/Sort.h"
#include "framework/core/requests/Cache.h"
#include "framework/data/GameFeatureCohort.h"
#include "framework/data/GameFeatureProvince.h"
#include "framework/data/SheetConstants.h"
#include "game/city/City.h"
#include "game/items/conversion/ItemConvertRecipe.h"
#include "game/military/troops/SyncedCityUnit.h"
#include "game/military/troops/TroopChecks.h"
#include "game/rules/requirements/Requirements.h"

#include <array>
#include <cmath>

namespace veldrane {

namespace {

// The cache entry under this key is a map from location name to highest tier, with "all" for every
// location together.
constexpr std::string_view kMaxTiersKey = "MAX_TIERS";

// The position is the type code, so the order must not change: 3 is siege and 4 is defense, unlike
// the order in which the names are declared.
constexpr std::array<std::string_view, 10> kTypeNames = {
    Unit::UnitEnum::type::INFANTRY,      Unit::UnitEnum::type::RANGED,     Unit::UnitEnum::type::CAVALRY,
    Unit::UnitEnum::type::SIEGE,         Unit::UnitEnum::type::DEFENSE,    Unit::UnitEnum::type::SPECIAL,
    Unit::UnitEnum::type::NON_COMBATANT, Unit::UnitEnum::type::UNIT_TYPES, Unit::UnitEnum::type::BEAST,
    Unit::UnitEnum::type::TANK,
};

constexpr std::pair<std::string_view, int> kLocationIds[] = {
    {Unit::Location::BARRACK, Unit::LocationId::BARRACK},
    {Unit::Location::WALL, Unit::LocationId::WALL},
    {Unit::Location::MERC_BARRACK, Unit::LocationId::MERC_BARRACK},
    {Unit::Location::COMMANDER_BARRACK, Unit::LocationId::COMMANDER_BARRACK},
    {Unit::Location::RUNECAST_BARRACK, Unit::LocationId::RUNECAST_BARRACK},
    {Unit::Location::CONVERT_HALL_BARRACK, Unit::LocationId::CONVERT_HALL_BARRACK},
    {Unit::Location::RANGED_BARRACK, Unit::LocationId::RANGED_BARRACK},
    {Unit::Location::CAVALRY_BARRACK, Unit::LocationId::CAVALRY_BARRACK},
};

// Two buildings share the merc barracks location, so a location cannot be turned back into a
// single building.
constexpr std::pair<std::string_view, std::string_view> kBuildingLocations[] = {
    {"building_c_urban_barracks", Unit::Location::BARRACK},
    {"building_u_wall", Unit::Location::WALL},
    {"building_c_urban_merc_barracks", Unit::Location::MERC_BARRACK},
    {"building_u_commanders_hall", Unit::Location::COMMANDER_BARRACK},
    {"building_u_runecast_hall", Unit::Location::RUNECAST_BARRACK},
    {"building_c_barracks_convert_hall", Unit::Location::CONVERT_HALL_BARRACK},
    {"building_c_urban_merc_camp", Unit::Location::MERC_BARRACK},
    {"building_c_urban_barracks_ran", Unit::Location::RANGED_BARRACK},
    {"building_c_urban_barracks_cav", Unit::Location::CAVALRY_BARRACK},
};

/// The order of the locations in lists; any other location comes first.
constexpr std::pair<std::string_view, int> kLocationRanks[] = {
    {Unit::Location::COMMANDER_BARRACK, 1}, {Unit::Location::RUNECAST_BARRACK, 2},
    {Unit::Location::MERC_BARRACK, 3},      {Unit::Location::CONVERT_HALL_BARRACK, 4},
    {Unit::Location::BARRACK, 5},           {Unit::Location::RANGED_BARRACK, 6},
    {Unit::Location::CAVALRY_BARRACK, 7},   {Unit::Location::WALL, 8},
};

// The priority direction is empty until first asked for. The connection is kept so that Load can
// tell that the listener is already registered.
struct UnitState {
    std::optional<double> priorityOrder;
    Connection cohortListener;
};

int rankOf(std::string_view location) {
    for (const auto& [name, rank] : kLocationRanks) {
        if (name == location)
            return rank;
    }
    return 0;
}

/// A field that is not a number counts as 0.
double numberOf(const Fields& entry, Key field) {
    return entry.field(field).isNumber() ? entry.field(field).number() : entry.number(field);
}

/// Whether the priorities alone decide, and if so the answer.
std::optional<bool> comparePriorities(const Fields& a, const Fields& b) {
    const double first = numberOf(a, "priority"_k);
    const double second = numberOf(b, "priority"_k);
    // One positive priority is enough to decide. With priorities 5 and 0, the 5 comes first when
    // the direction is above 0, and the 0 otherwise. Priorities 0 and -1 are left to the caller's
    // other keys.
    if (!GameFeatureProvince::isActive("PrioritySortingFeature") || first == second || (first <= 0 && second <= 0))
        return std::nullopt;
    return Unit::getPriorityOrder() > 0 ? first > second : first < second;
}

/// Compares one key: an answer when the two differ.
std::optional<bool> ascending(double a, double b) {
    return a == b ? std::nullopt : std::optional(a < b);
}
std::optional<bool> descending(double a, double b) {
    return a == b ? std::nullopt : std::optional(a > b);
}

// The empty value is not a table, which makes the next GetMaxTier start a new map.
void clearMaxTiers() {
    Cache::GetInstance().Set(kMaxTiersKey, {});
}

} // namespace

std::optional<int> Unit::LocationToId(std::string_view location) {
    for (const auto& [name, id] : kLocationIds) {
        if (name == location)
            return id;
    }
    return std::nullopt;
}

// Built on the first call and shared afterwards. The transparent comparison lets callers look up a
// string_view without making a string.
const std::set<std::string, std::less<>>& Unit::AnyBarrackLocation() {
    static const std::set<std::string, std::less<>> locations = {std::string(Location::BARRACK),
                                                                 std::string(Location::MERC_BARRACK),
                                                                 std::string(Location::COMMANDER_BARRACK),
                                                                 std::string(Location::RUNECAST_BARRACK),
                                                                 std::string(Location::CONVERT_HALL_BARRACK),
                                                                 std::string(Location::RANGED_BARRACK),
                                                                 std::string(Location::CAVALRY_BARRACK)};
    return locations;
}

const std::set<std::string, std::less<>>& Unit::BeastLocations() {
    static const std::set<std::string, std::less<>> locations = {
        std::string(Location::BEAST_DEN), std::string(Location::MOUNT_STABLES), std::string(Location::TALVEK_CONCLAVE)};
    return locations;
}

// The view points at constants, so it stays valid for as long as the program runs.
std::string_view Unit::BuildingUidToLocation(std::string_view buildingUid) {
    for (const auto& [uid, location] : kBuildingLocations) {
        if (uid == buildingUid)
            return location;
    }
    return {};
}

std::string_view Unit::BuildingUidToPromoteLocation(std::string_view buildingUid) {
    return buildingUid == "building_c_urban_merc_camp" ? PromoteLocation::MERC_CAMP : std::string_view();
}

std::optional<std::string> Unit::GetNameFromId(int unitId) {
    const Unit* unit = Get(unitId);
    return unit ? std::optional(unit->getName()) : std::nullopt;
}

// Codes run from 0 to 9; anything outside, negative codes included, gives an empty name.
std::string_view Unit::getType(int typeCode) {
    return typeCode >= 0 && typeCode < std::ssize(kTypeNames) ? kTypeNames[typeCode] : std::string_view();
}

// Read from the sheet once and kept until Load resets it. Without a sheet value it is 0, which
// puts lower priorities first.
double Unit::getPriorityOrder() {
    std::optional<double>& order = Runtime::get<UnitState>().priorityOrder;
    if (!order)
        order = SheetConstants::GetNumber("MISC", "UNIT_DISPLAY_ORDER", 0);
    return *order;
}

double Unit::GetTotalBarrackTroopsInjuredCount() {
    const Ref<City> city = City::current();
    if (!city)
        return 0;
    double total = 0;
    for (const auto& [unitId, troops] : city->units) {
        // Entries whose unit is unknown are skipped, and so are units outside the barracks, such
        // as those of the wall.
        if (troops->unit() && troops->unit()->isAnyBarrackUnit())
            total += troops->injured_count() + troops->in_heal_count();
    }
    return total;
}

// Works out the tier once for each location and then answers from the cache until clearMaxTiers
// runs. If a location has visible units of tiers 2 and 5 and a hidden one of tier 7, asking for
// that location gives 5, while the hidden 7 does count when no location is given.
int Unit::GetMaxTier(std::optional<std::string_view> location) {
    Cache& cache = Cache::GetInstance();
    Value tiers = cache.Get(kMaxTiersKey);
    if (!tiers.isTable()) {
        tiers = Value::map();
        cache.Set(kMaxTiersKey, tiers);
    }
    const std::string key(location.value_or("all"));
    if (const Value cached = tiers[key]; cached.isNumber())
        return cached.integer();
    // Starting at 1 gives a location without visible units a usable tier.
    int highest = 1;
    for (const Unit* unit : GetAll()) {
        if (!location || (unit->location() == *location && !unit->shouldHide()))
            highest = std::max(highest, unit->tier());
    }
    tiers.set(key, highest);
    return highest;
}

bool Unit::PassesFilters(const Value& filters, const Unit* unit) {
    for (const auto& [name, value] : filters.fields()) {
        if (!unit || unit->field(name) != value)
            return false;
    }
    return true;
}

// A unit that names no bonus can be trained even without a current city. One that names a bonus
// needs a city where its value is above 0.
bool Unit::isTrainable(const Unit& unit) {
    const std::optional<std::string> bonus = unit.trainable_bonus();
    const Ref<City> city = City::current();
    return !bonus || (city && city->getBonusValue(*bonus) > 0);
}

// Having a recipe is not enough: it must exist and belong to the troop conversion store.
bool Unit::IsPromotable(const Unit& unit) {
    const std::optional<std::string> recipeUid = unit.promotion_recipe();
    if (!recipeUid)
        return false;
    const ItemConvertRecipe* recipe = ItemConvertRecipe::GetByUID(*recipeUid);
    return recipe && recipe->store() == ItemConvertRecipe::STORE_TROOP_CONVERT;
}

std::set<std::string, std::less<>> Unit::GetValidPresetLocations() {
    // A copy, so that adding the wall leaves the shared set as it is.
    std::set<std::string, std::less<>> locations = AnyBarrackLocation();
    if (GameFeatureProvince::isActive("MobileTrapsFeature"))
        locations.emplace(Location::WALL);
    return locations;
}

bool Unit::IsAvailableMarchPresetUnits(const Unit& unit, const std::set<std::string, std::less<>>& locations) {
    if (!locations.contains(unit.location()))
        return false;
    const Ref<City> city = City::current();
    // Troops that the city already has stay available even when they cannot be trained any more.
    if (!unit.isTrainable() && !(city && city->countForUnit(unit.id()) > 0))
        return false;
    const std::optional<RequirementResult> check =
        Requirements::checkUnitResearchAndBuildingRequirements(std::to_string(unit.id()));
    // Only missing research rules a unit out here; an unmet building requirement does not. A unit
    // for which the check gives no result is let through.
    return !check || !check->failed(RequirementKind::kResearch);
}

std::vector<const Unit*> Unit::GetTrainableByCategoryUiSorted(std::string_view categoryUiUid,
                                                              std::string_view location) {
    std::vector<const Unit*> units;
    for (const Unit* unit : GetAll()) {
        if (!unit->shouldHide() && unit->unit_category_ui() == categoryUiUid && unit->isTrainable() &&
            unit->location() == location)
            units.push_back(unit);
    }
    // When comparePriorities gives no answer, lower priorities come first, whatever the sheet's
    // direction. Units of equal priority keep the order of GetAll.
    stableSort(units, [](const Unit* a, const Unit* b) {
        return comparePriorities(*a, *b).value_or(a->priority() < b->priority());
    });
    return units;
}

// After the priorities come location rank, higher tier, lower type and lower id. A commanders'
// hall unit of tier 1 thus precedes a barracks unit of tier 9, since their ranks are 1 and 5.
bool Unit::GeneralSort(const Fields& a, const Fields& b) {
    if (const std::optional<bool> byPriority = comparePriorities(a, b))
        return *byPriority;
    // The comparisons are all worked out before the loop starts; the first that holds an answer
    // decides.
    for (const std::optional<bool> step : {ascending(rankOf(a.text("location"_k)), rankOf(b.text("location"_k))),
                                           descending(numberOf(a, "tier"_k), numberOf(b, "tier"_k)),
                                           ascending(numberOf(a, "type"_k), numberOf(b, "type"_k)),
                                           ascending(numberOf(a, "id"_k), numberOf(b, "id"_k))}) {
        if (step)
            return *step;
    }
    // Equal units must give false both ways round, as a sort requires of its comparison.
    return false;
}

// Takes the tier before the location, so the barracks unit of tier 9 precedes the commanders' hall
// unit of tier 1. Location comes last and matters only between rows of the same id.
bool Unit::TierSort(const Fields& a, const Fields& b) {
    if (const std::optional<bool> byPriority = comparePriorities(a, b))
        return *byPriority;
    for (const std::optional<bool> step :
         {descending(numberOf(a, "tier"_k), numberOf(b, "tier"_k)),
          ascending(numberOf(a, "type"_k), numberOf(b, "type"_k)), ascending(numberOf(a, "id"_k), numberOf(b, "id"_k)),
          ascending(rankOf(a.text("location"_k)), rankOf(b.text("location"_k)))}) {
        if (step)
            return *step;
    }
    return false;
}

// Leaves the priorities out on purpose of load: within a tier, units that carry more come first,
// then type and id settle ties.
bool Unit::ResourceLoadSort(const Fields& a, const Fields& b) {
    for (const std::optional<bool> step : {descending(numberOf(a, "tier"_k), numberOf(b, "tier"_k)),
                                           descending(numberOf(a, "load"_k), numberOf(b, "load"_k)),
                                           ascending(numberOf(a, "type"_k), numberOf(b, "type"_k)),
                                           ascending(numberOf(a, "id"_k), numberOf(b, "id"_k))}) {
        if (step)
            return *step;
    }
    return false;
}

// The row's own icon needs both a value and the feature switch. Otherwise the type code makes the
// name, so type 3 gives "troop_type3_icon.png".
std::string Unit::getTroopTypeIcon() const {
    if (const std::optional<std::string> icon = nonEmptyText("type_icon"_k);
        icon && GameFeatureProvince::isActive("TroopAllowCustomDescIconFeature"))
        return *icon;
    return "troop_type" + std::to_string(type()) + "_icon.png";
}

// A unit without a group is reported as "troop".
std::string Unit::getDeploymentGroup() const {
    const std::string group = field("deployment_group"_k).text();
    return group.empty() ? "troop" : group;
}

// Reads the raw field, without the default of getDeploymentGroup: a unit that names no group is in
// none, not even "troop".
bool Unit::isInDeploymentGroup(std::string_view groupUid) const {
    const std::string group = field("deployment_group"_k).text();
    return !group.empty() && group == groupUid;
}

double Unit::getCount() const {
    const Ref<City> city = City::current();
    if (!city)
        return 0;
    // Troops are keyed by city id and then unit id. A city that has no such entry counts as having
    // 0.
    const Ref<SyncedCityUnit> troops = SyncedCityUnit::Get(SyncedData::MakeKey(city->id(), id()));
    return troops ? troops->unit_count() : 0;
}

// The flag in the row has no effect while the feature is off.
bool Unit::shouldHide() const {
    return GameFeatureProvince::isActive("HideTroopFeature") && flag("to_hide"_k);
}

bool Unit::isOmniUnit() const {
    // The threshold itself qualifies: with the default of 200, a regular unit of tier 200 is an
    // omni unit and one of tier 199 is not.
    return isRegularUnit() && tier() >= SheetConstants::GetNumber("CITY", "OMNI_TROOP_TIER", 200);
}

bool Unit::hasResearchAndBuildingReqs() const {
    const std::optional<RequirementResult> check = Requirements::checkUnitResearchAndBuildingRequirements(uid());
    // No result from the check counts as passed.
    return !check || check->passed();
}

// A barrack unit whose row names no queue falls back to the base queue, "troop".
std::optional<std::string> Unit::getHospitalQueueName() const {
    if (!isAnyBarrackUnit())
        return std::nullopt;
    return nonEmptyText("hospital_queue"_k).value_or(std::string(BASE_HOSPITAL_QUEUE));
}

// The queue "troop" gives "troop_regen" and "troop_regen_percent". An absent queue gives no names,
// so the result of getHospitalQueueName can be passed straight in.
std::optional<std::pair<std::string, std::string>>
Unit::GetHospitalQueueBonuses(std::optional<std::string_view> queue) {
    if (!queue)
        return std::nullopt;
    return std::pair(std::string(*queue) + "_regen", std::string(*queue) + "_regen_percent");
}

// Drops both kept results, since they come from sheet data that may have changed.
void Unit::Load() {
    clearMaxTiers();
    UnitState& state = Runtime::get<UnitState>();
    state.priorityOrder.reset();
    // Load can run more than once, and the check keeps it from adding a second listener. The
    // listener clears the highest tiers when the cohort feature reports a change.
    if (!state.cohortListener)
        state.cohortListener = GameFeatureCohort::_addClassListener(clearMaxTiers);
}

} // namespace veldrane
