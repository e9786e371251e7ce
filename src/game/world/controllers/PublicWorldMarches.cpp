/*
 * Sends marches and reinforcements to the server, passes army news to the rest of the map and
 * works out the figures for a march. Army records from a push, a sync, a full request or a
 * renaming end in _fireArmyDataEvent under the army's key, an empty value standing for a removed
 * army. An order becomes parameters in marchParams and leaves through sendMarchRequest, which
 * marks its heroes pending until an answer or an error clears them. Total load and allocation for
 * a load both build on getLoadBonus, so the two agree on what a unit carries.
 */
#include "base/Json.h"
#include "base/Log.h"
#include "base/Numbers.h"
#include "base/Strings.h"
#include "framework/data/GameFeatureProvince.h"
#include "framework/data/SheetConstants.h"
#include "framework/net/NetController.h"
#include "framework/ui/views/PageView.h"
#include "framework/ui/widgets/Popup.h"
#include "game/alliance/war/TerritoryManager.h"
#include "game/app/GlobalsVariant.h"
#include "game/city/City.h"
#include "game/city/Empire.h"
#include "game/crafting/GearBuff.h"
#include "game/military/heroes/Hero.h"
#include "game/military/heroes/HeroSlot.h"
#include "game/military/marches/Army.h"
#include "game/military/marches/MarchSendingScene.h"
#include "game/military/marches/WorldMapArmy.h"
#include "game/military/troops/SyncedCityUnit.h"
#include "game/rules/calculator/BonusCalculator.h"
#include "game/world/PublicWorldController.h"
#include "game/world/WorldMapTile.h"
#include "game/world/WorldScene.h"
#include "game/world/commands/PveDocCommands.h"
#include "game/world/screens/WorldScreens.h"
#include "game/world/tiles/ResourceGatherData.h"
#include "game/world/tiles/delegates/CreatureTileDelegate.h"
#include "platform/app/ServerTime.h"
#include "platform/rml/Document.h"

#include <cmath>

namespace veldrane {

namespace {

// No entry is filtered out: a unit that allocateUnitsForLoad gave 0 is sent with a count of 0.
std::string troopsJson(const UnitAllocations& troops) {
    Value table = Value::map();
    for (const auto& [unit, count] : troops)
        table.set(unit, count);
    return json::encode(table);
}

/// What every march and reinforcement request carries.
Value marchParams(const MarchOrder& order) {
    // Tile records name their id in one of two ways; "id" wins when both are there.
    const int tileId = order.tile.has("id"_k) ? order.tile.integer("id"_k) : order.tile.integer("tile_id"_k);
    // May come back without a value; the parameter is then sent as false, so the key is present
    // either way.
    const std::optional<std::string> heroSlots =
        HeroSlotUtil::CreateJsonMappingForList(order.heroes, HeroSlot::TYPE_MARCHING);
    // Troops travel as a JSON string inside the parameters and the toggled monsters as one
    // comma-separated string: a and b become "a,b". use_hero is a flag, not a count, so three
    // heroes still give 1.
    return {{"province_id", order.tile.integer("province_id"_k)},
            {"chunk_id", order.tile.integer("chunk_id"_k)},
            {"tile_id", tileId},
            {"troops", troopsJson(order.troops)},
            {"monster_ids", strings::join(order.monster_toggles, ",")},
            {"use_hero", order.heroes.empty() ? 0 : 1},
            {"preset_status_json", order.preset_status},
            {"hero_slot_ids_to_hero_ids", heroSlots ? Value(*heroSlots) : Value(false)}};
}

} // namespace

// The work is scheduled for later, so the payload is captured by value: the reference may not
// outlive this call. The player's own marches are left out here, along with entries that are no
// table.
void PublicWorldController::rteCallbackMarch(const Value& payload) {
    _schedule(guard([this, payload] {
        const Ref<Empire> empire = Empire::current();
        for (const auto& [key, march] : payload.fields()) {
            // Without a current empire no march can be recognised as the player's own, so every
            // table passes.
            if (!march.isTable() || (empire && Fields(march).integer64("user_id"_k) == empire->user_id()))
                continue;
            _fireArmyDataEvent(key, march);
        }
    }));
}

// A present record wins, and removed is looked at only without one. A removal takes its key from
// the old record and sends an empty value under it; with neither present nothing is fired.
void PublicWorldController::syncedDataCallbackMarch(const std::string&, const Value& record, const Value& removed) {
    if (record.isPresent())
        _fireArmyDataEvent(WorldMapArmy::getKey(Fields(record)), record);
    else if (removed.isPresent())
        _fireArmyDataEvent(WorldMapArmy::getKey(Fields(removed)), {});
}

// Unlike rteCallbackMarch this does not skip the player's own armies. An army that the answer
// leaves out gets no event from here, so the request adds and refreshes but does not remove.
void PublicWorldController::requestAllArmies() {
    NetController::GetInstance().netRequest({
        .controller = "map",
        .action = "get_all_armies_in_subscription",
        .callback = guard([this](const Value& answer) {
            for (const auto& [key, march] : answer.fields())
                _fireArmyDataEvent(key, march);
        }),
        ._noqueue = true,
    });
}

// The names are regenerated before the loop reads the armies' values, otherwise the events would
// go out with what was there before. Armies of a combat type get no event.
void PublicWorldController::updateArmyNames() {
    Army::regenerateFromNames();
    for (const Ref<Army>& army : Army::GetAll()) {
        if (!WorldMapArmy::IsInCombatType(army->type()))
            _fireArmyDataEvent(WorldMapArmy::getKey(*army), army->values());
    }
}

// The player's own scouts count as major; a scout of anyone else does not.
bool PublicWorldController::isMajorArmy(const Fields& march) const {
    return isOwnedByCurrentPlayer(march) || march.text("type"_k) != WorldMapArmyGlobals::type::SCOUT;
}

bool PublicWorldController::validateArmy(int armyId) const {
    return Army::isReal(armyId);
}

// Shared path of marches and reinforcements. It fills in both callbacks of the request itself, so
// a caller's own would be overwritten. Heroes are marked pending before sending, and both
// callbacks clear the mark, with or without a scene. The callbacks run after the order may be
// gone, hence the copies of its heroes, scene and owner.
void PublicWorldController::sendMarchRequest(const MarchOrder& order, NetRequest request, std::string successLog) {
    MarchUtil::SetHeroesPending(order.heroes, true);
    const std::vector<Ref<Hero>> heroes = order.heroes;
    const Weak<Object> owner = order.sceneOwner;
    MarchSendingScene* scene = order.scene;
    // The scene is a bare pointer and is valid only while its owner lives, so it must not be used
    // without this test. A null scene counts as not alive, which lets an order be sent without
    // one.
    const auto sceneAlive = [owner, scene] { return scene && !owner.expired(); };
    request.callback = [heroes, successLog](const Value& answer) {
        MarchUtil::SetHeroesPending(heroes, false);
        // Logs the army id when the answer has one, and otherwise the whole answer.
        log::info("%s%s", successLog, answer["army_id"].isPresent() ? answer["army_id"] : answer);
    };
    request._onError = [heroes, scene, sceneAlive](const NetError& error) {
        // The timer is stopped first, so it cannot go on waiting for a march that was refused.
        if (sceneAlive())
            scene->cancelWaitMarchRTETimer();
        MarchUtil::SetHeroesPending(heroes, false);
        // Asked again rather than remembered, so the scene is left alone if it went away during
        // the calls in between.
        if (sceneAlive())
            scene->onMarchError(error);
        // Some errors call for the city's marches to be synced again. This does not depend on the
        // scene, so it also happens after the player has left it.
        if (City::syncMarchCheck(error.error) && City::current())
            City::current()->syncMarch();
    };
    request._noqueue = true;
    NetController::GetInstance().netRequest(std::move(request));
    // Runs as soon as the request is handed over, without waiting for the answer; the error
    // callback above stops the timer again.
    if (sceneAlive()) {
        scene->createWaitMarchRTETimer();
        scene->premptMarch();
    }
}

// The army type doubles as the action name of the request, so a new type needs an action of the
// same name on the server.
void PublicWorldController::requestMarch(const MarchOrder& order) {
    using namespace WorldMapArmyGlobals;
    // A tile without gather data gives null here and is sent as id 0.
    const ResourceGatherData* gather = ResourceGatherData::GetByUID(order.tile.text("resource_gather_data_uid"_k));
    Value params = marchParams(order);
    params.set("resource_gather_data_id", gather ? gather->id() : 0);
    // For other army types the key is left out altogether, not sent as false.
    if (order.army_type == type::ENCAMP || order.army_type == type::DIGGING)
        params.set("attack_intended", order.attack_intended);
    sendMarchRequest(order, {.controller = "march", .action = order.army_type, .params = params}, " marching");
}

// The army type only chooses between two actions: anything but LINEUP_REINFORCE goes out as an
// ordinary reinforcement. Gather data and attack_intended are not part of these requests.
void PublicWorldController::requestReinforceMarch(const MarchOrder& order) {
    const bool lineup = order.army_type == WorldMapArmyGlobals::type::LINEUP_REINFORCE;
    sendMarchRequest(order,
                     {.controller = "alliance_war",
                      .action = lineup ? "send_lineup_reinforcements" : "send_reinforcements",
                      .params = marchParams(order)},
                     "Got reinforce march response: ");
}

// Asks how many troops the city can still take before any screen opens. The tile and context are
// copied into the callback because the answer comes after this call has returned.
void PublicWorldController::requestReinforcement(const WorldMapTileData& tile, const Value& context) {
    NetController::GetInstance().netRequest({
        .controller = "city",
        .action = "get_reinforcement_availability",
        .params = {{"user_id", static_cast<double>(tile.user_id())},
                   {"empire_id", tile.empire_id()},
                   {"city_id", tile.city_id()}},
        .callback =
            [tile, context](const Value& answer) {
                // An answer that is no number counts as no room, and so leads to the embassy popup
                // just as 0 does.
                const double room = answer.isNumber() ? answer.number() : 0;
                if (room <= 0) {
                    Popup::LoadModal(WorldScreens::kNeedEmbassyPopup);
                    return;
                }
                // The lineup page gets the tile alone; the room and the context go only to the
                // popup below.
                if (GlobalsVariant::Switches().ENABLE_LINEUP_COMBAT) {
                    PageView::Push({}, WorldScreens::kLineupOverview, {{"tile", tile.values()}});
                    return;
                }
                // The popup shows what the city still takes of troops and goes on to the formation with it.
                if (const Ref<WorldScene> world = WorldScene::GetInstance())
                    world->loadMvcTilePopup(WorldScreens::kReinforcePopup,
                                            {{"tile", tile.values()}, {"context", context}, {"available", room}});
            },
    });
}

bool PublicWorldController::heroAttack(const HeroAttackRequest& attack) {
    return PveDocCommands::TryHeroAttack(attack);
}

// Runs two independent requests, for power and for the gear buff. The power callback gets the
// stored figure if no request is due or the rate limit stops it, and nullopt once an answer has
// been written to the record. It is called unchecked and must be set, while buff may be empty.
void PublicWorldController::updatePowerForCityPopup(const Ref<UIDocument>& document, WorldMapLocation::Id locationId,
                                                    PowerCallback power, BuffCallback buff) {
    const WorldMapTileData record = getTileData(locationId);
    const double now = serverTime();
    const LocationParts parts = WorldMapLocation::PartsFromId(locationId);
    const Value place = {{"province_id", parts.province_id}, {"chunk_id", parts.chunk_id}, {"tile_id", parts.tile_id}};
    // With a POWER_REQUEST_TIME of 60 and a last update at 1000, a call at 1050 uses the stored
    // figure, since 1060 > 1050; a call at 1060 asks again.
    if (record.number("power_last_updated"_k) + SheetConstants::GetNumber("WORLD", "POWER_REQUEST_TIME") > now) {
        power(record.optionalNumber("display_power"_k));
    } else {
        // Written before the request goes out, so the waiting time counts from the asking and a
        // failed request uses it up too.
        record.set("power_last_updated", now);
        Value params = place;
        params.set("power", std::floor(record.number("display_power"_k)));
        NetController::GetInstance().netRequest({
            .controller = "map",
            .action = "get_power_from_city_tile",
            .params = params,
            .callback =
                [record, power](const Value& answer) {
                    // An answer that is no number clears the stored power instead of keeping the
                    // old one.
                    record.set("display_power", answer.isNumber() ? answer : Value());
                    power(std::nullopt);
                },
            ._onRateLimit = [record, power] { power(record.optionalNumber("display_power"_k)); },
            ._noqueue = true,
            ._owner = document,
        });
    }
    // This part has no waiting time, so it asks on each call while the buff is defined. The answer
    // goes to the callback and is not stored in the record.
    if (GearBuff::GetByUID("gear_buff_iris_1")) {
        record.set("gear_buff", false);
        NetController::GetInstance().netRequest({
            .controller = "map",
            .action = "get_gear_buff_from_city_tile",
            .params = place,
            .callback =
                [buff](const Value& answer) {
                    if (buff)
                        buff(answer);
                },
            ._noqueue = true,
            ._owner = document,
        });
    }
}

MarchableUnits PublicWorldController::getUnitList(bool withBeasts) {
    return SyncedCityUnit::buildUnitList(withBeasts);
}

// Returns a null reference when hero slots are in use, so callers must check it.
Ref<Hero> PublicWorldController::getMarchHeroData() {
    return GlobalsVariant::kUseHeroSlots ? Ref<Hero>() : Hero::current();
}

MarchDetails PublicWorldController::getMarchDetails(const WorldMapTileData& tile, std::string_view armyType,
                                                    bool attackIntended, const BonusSource& bonuses,
                                                    const UnitAllocations& allocations, double expectedGatherTime) {
    // The result is filled by position, so its order must follow the fields of MarchDetails. The
    // gather time is passed through unchanged.
    const Army::MarchDetails details = Army::GetMarchDetails(armyType, attackIntended, bonuses, tile, allocations);
    return {details.march_time, details.march_bonus, details.march_debuff, expectedGatherTime,
            details.time_before_bonuses};
}

// Bonuses are fractions that are added up, not multiplied: 0.10 for troops, 0.05 for the resource,
// 0.20 for own turf and 0.05 for looting make 0.40.
double PublicWorldController::getLoadBonus(const WorldMapTileData& tile, const BonusSource& bonuses) const {
    double bonus = bonuses.getBonusValue("troop_load");
    // The resource itself names the bonus that applies to it.
    if (const Fields resource = WorldMapTile::GetResourceData(tile); resource.exists())
        bonus += bonuses.getBonusValue(resource.text("extra_troop_bonus"_k));
    if (TerritoryManager::GetInstance().isOwner(tile.integer("province_id"_k), tile.integer("chunk_id"_k),
                                                tile.tile_id()))
        bonus += bonuses.getBonusValue("target_in_turf_troop_load");
    return bonus + bonuses.getBonusValue("nb_troop_load_looting");
}

// Units without an allocation or unknown by id add nothing. Rounding down happens once, on the
// sum: 50 units of load 10 and 75 of load 4 make 800, and with a bonus of 0.25 the result is 1000.
double PublicWorldController::getMarchTotalLoad(const WorldMapTileData& tile, const BonusSource& bonuses,
                                                const std::vector<std::string>& units,
                                                const UnitAllocations& allocations) {
    double total = 0;
    for (const std::string& unitId : units) {
        const auto allocated = allocations.find(unitId);
        const Unit* unit = Unit::Get(unitId);
        if (allocated != allocations.end() && unit)
            total += allocated->second * unit->load();
    }
    return std::floor(total + total * getLoadBonus(tile, bonuses));
}

// Fills the load in the order given. For a load of 1000 and a bonus of 0.25, 50 units of load 10
// carry 12.5 each and all go, leaving 375; of 200 units of load 4, carrying 5 each, 75 go. Units
// after that get no entry. If the units run out first, all are allocated and the load stays partly
// unfilled.
UnitAllocations PublicWorldController::allocateUnitsForLoad(const WorldMapTileData& tile, const BonusSource& bonuses,
                                                            const std::vector<OrderedUnit>& units, double load) {
    const double bonus = getLoadBonus(tile, bonuses);
    UnitAllocations allocations;
    double remaining = load;
    for (const OrderedUnit& ordered : units) {
        const Unit* unit = Unit::Get(ordered.id);
        // An unknown unit counts as carrying nothing and takes the branch below.
        const double perUnit = (unit ? unit->load() : 0) * (1 + bonus);
        // A unit that carries nothing fills no part of the load: all of it goes, and the load stays as it was.
        if (perUnit <= 0) {
            allocations[ordered.id] = ordered.count;
            continue;
        }
        // Rounded up so that the load is covered: 376 at 5 each needs 76 units, not 75.
        const double needed = std::ceil(remaining / perUnit);
        if (needed <= ordered.count) {
            // A load of zero or less would give a count of zero or less; it is held at 0 and the
            // loop ends here.
            allocations[ordered.id] = static_cast<int>(std::max(needed, 0.0));
            return allocations;
        }
        allocations[ordered.id] = ordered.count;
        remaining -= ordered.count * perUnit;
    }
    return allocations;
}

std::optional<double> PublicWorldController::getPVEAnimDuration(int creatureMode) const {
    return CreatureTileDelegate::ANIM_TIMER_DURATION(creatureMode);
}

void PublicWorldController::getActiveTileObjectFilters(const RequestOwner& owner, FiltersCallback callback) {
    NetController::GetInstance().waitRequest({
        .controller = "map",
        .action = "get_active_tile_object_filters",
        .params = {{"combine_group_and_element", true}},
        .callback = [callback](const Value& answer) { callback(answer); },
        ._noqueue = true,
        ._owner = owner,
    });
}

// The server takes a list of uids, so the single one is wrapped in a JSON list. onError may be
// empty and learns nothing of the error itself; callback must be set.
void PublicWorldController::getClosestMapObject(const RequestOwner& owner, int tileType, const std::string& uid,
                                                int level, double minimumDistance, ObjectsCallback callback,
                                                ErrorCallback onError) {
    NetController::GetInstance().waitRequest({
        .controller = "map",
        .action = "get_closest_map_objects",
        .params = {{"tile_type", tileType},
                   {"uids", json::encode(Value::list({uid}))},
                   {"level", level},
                   {"minimum_distance", minimumDistance}},
        .callback = [callback](const Value& answer) { callback(answer); },
        ._onError =
            [onError](const NetError&) {
                if (onError)
                    onError();
            },
        ._noqueue = true,
        ._silent = true,
        ._owner = owner,
    });
}

} // namespace veldrane
