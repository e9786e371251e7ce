/*
 * Simulates a world map in memory, with timers standing in for a server's answers. A march request
 * goes through _addAdvancingMarch to makeMarch, which announces the army, schedules onArmyArrival
 * for the landing time and stores the march. On arrival the tile decides what follows: a resource
 * tile is occupied until onGatherCompletion, a map object or an attacked city sends the army home,
 * and an army already on its way home is erased. One string key links a march's record, its battle
 * data and its timers, and stays the same on the way back. cleanup must cancel the timers before
 * the world goes, because they carry every later step.
 */
#include "game/world/controllers/PrivateClientWorldController.h"

#include "base/Log.h"
#include "base/Random.h"
#include "base/Sort.h"
#include "framework/data/SheetConstants.h"
#include "game/app/GlobalsVariant.h"
#include "game/city/City.h"
#include "game/city/Empire.h"
#include "game/cityscene/CityState.h"
#include "game/military/heroes/Hero.h"
#include "game/military/heroes/HeroSelector.h"
#include "game/military/marches/Army.h"
#include "game/military/marches/MarchSendingScene.h"
#include "game/military/marches/WorldMapArmy.h"
#include "game/military/marches/WorldMapArmyGlobals.h"
#include "game/military/troops/SyncedCityUnit.h"
#include "game/military/troops/Unit.h"
#include "game/social/mail/BattleReportUtils.h"
#include "game/world/Watchtower.h"
#include "game/world/WorldMapTile.h"
#include "game/world/commands/WorldPopupCommands.h"
#include "game/world/model/WorldMapObjects.h"
#include "game/world/model/WorldMapTerrain.h"
#include "game/world/scene/WorldSceneBase.h"
#include "game/world/scene/WorldSceneEffectsHelper.h"
#include "platform/app/ServerTime.h"
#include "platform/rml/Document.h"

#include <algorithm>
#include <cmath>

namespace veldrane {

namespace {

using namespace WorldMapArmyGlobals;

/// Shared by every simulated world of the client, so that no two marches get one key.
struct ArmyCounter {
    // Counts up after use, so the first march gets army id 1 and the next 2. cleanup does not set
    // it back.
    int army_count = 1;
};

// A record may name its tile as tile_id or as id, and tile_id wins when both are there. With
// province_id 3, chunk_id 7 and only id 12, the result is 3, 7, 12.
TileLocation locationOf(const Fields& record) {
    return TileLocation{record.integer("province_id"_k), record.integer("chunk_id"_k),
                        record.has("tile_id"_k) ? record.integer("tile_id"_k) : record.integer("id"_k)};
}

WorldMapLocation::Id idOf(const TileLocation& at) {
    return WorldMapLocation::IdFromParts(at.province_id, at.chunk_id, at.tile_id);
}

// Reads back the field names that makeMarch writes: side "dest" gives dest_province_id,
// dest_chunk_id and dest_tile_id, and "from" gives the matching origin fields.
TileLocation part(const Fields& march, std::string_view side) {
    const std::string prefix(side);
    return {march.integer(Key(prefix + "_province_id")), march.integer(Key(prefix + "_chunk_id")),
            march.integer(Key(prefix + "_tile_id"))};
}

} // namespace

// Fills in the creature table alone; the speeds and the combat time keep the initial values from
// the struct.
PrivateClientWorldController::Constants PrivateClientWorldController::DefaultConstants() {
    return {.PVE_COMBAT_ANIM_TIME = {{WorldMapTile::kCreatureDefending, 2}, {WorldMapTile::kCreatureDying, 2}}};
}

// Without a current empire the user id is 0, which isOwnedByPlayer counts as no owner. Chunk 1 and
// tile 50 are fixed, so only the province follows the real city.
PrivateClientWorldController::Player PrivateClientWorldController::DefaultPlayer() {
    const Ref<Empire> empire = Empire::current();
    const Ref<City> city = City::current();
    return {.user_id = empire ? empire->user_id() : 0, .map = {city ? city->province_id() : 0, 1, 50}};
}

// An empty handler is replaced by one that returns an empty map, so syncTile can call it without a
// check. value_or evaluates its argument first, so the current empire and city are read even when
// a player is passed in.
PrivateClientWorldController::PrivateClientWorldController(SyncTileHandler syncTile,
                                                           const std::vector<WorldMapTileData>& tiles,
                                                           std::optional<Player> player, std::optional<Constants> given,
                                                           Value heroData)
    : sync_tile_handler_func(syncTile ? std::move(syncTile) : [](const WorldMapTileData&) { return Value::map(); }),
      current_player(player.value_or(DefaultPlayer())), hero_data(std::move(heroData)),
      constants(given.value_or(DefaultConstants())) {
    WorldMapTerrain::BuildCache();
    // Each tile fires its update event while the constructor is still running. The call also
    // resolves to this class's setTileData here, so a subclass's override is not reached for these
    // tiles. Of two tiles at one location the later stays.
    for (const WorldMapTileData& tile : tiles)
        setTileData(tile, true);
}

PrivateClientWorldController::~PrivateClientWorldController() {
    cleanup();
}

// May run more than once, which the destructor relies on after an explicit call: the hero override
// is guarded by its flag and the timer list is empty the second time. Tiles and marches stay in
// their maps.
void PrivateClientWorldController::cleanup() {
    dropHeroOverride();
    for (const Ref<ZRTimer>& timer : timers)
        timer->cancel();
    timers.clear();
    mock_active_tile_objects = Value::list();
}

// A negative delay is raised to 0, so a step whose time has passed is due at once. The timer must
// be in the list for cleanup to find it, and it stays listed until then.
Ref<ZRTimer> PrivateClientWorldController::_scheduleTimer(double delay, std::function<void()> callback) {
    const Ref<ZRTimer> timer = make<ZRTimer>(std::max(delay, 0.0), guard(std::move(callback)));
    timers.push_back(timer);
    return timer;
}

// A location without a held tile gets a newly created record that is not put into tile_data. That
// is why onArmyArrival and onGatherCompletion pass their changed tile to setTileData.
WorldMapTileData PrivateClientWorldController::getTileData(WorldMapLocation::Id locationId) {
    const auto held = tile_data.find(locationId);
    return held == tile_data.end() ? WorldMapTileData::Create(locationId) : held->second;
}

// The notify argument is ignored and the update event always fires with true. An existing record
// is replaced whole, not merged, so a caller must pass all the fields that should remain.
void PrivateClientWorldController::setTileData(const WorldMapTileData& tile, bool) {
    const WorldMapLocation::Id id =
        tile.has("locationId"_k) ? tile.locationId() : WorldMapLocation::IdFromLocation(tile);
    tile_data.insert_or_assign(id, tile);
    _fireTileUpdateEvent(id, true);
}

// Lays the handler's fields over the held tile. The event fires even when no tile is held, so a
// listener waiting for this location still hears of it.
void PrivateClientWorldController::syncTile(WorldMapLocation::Id locationId) {
    if (const auto held = tile_data.find(locationId); held != tile_data.end()) {
        // The iterator is used again after the handler returns, so the handler must not add tiles
        // to this world: an insertion can rehash the map and invalidate it.
        const Value fields = sync_tile_handler_func(held->second);
        for (const auto& [key, value] : fields.fields())
            held->second.set(key, value);
    }
    _fireSyncTileEvent(locationId);
}

// The location plays no part: every tile of this world is drawn as the same plain.
TileTerrain PrivateClientWorldController::getTileTerrain(WorldMapLocation::Id) {
    return {WorldMapTile::kPlain, SheetConstants::Get("WORLDART", "TILE_PLAIN_1", "")};
}

// Takes only locationId from the passed record and reads the owner from the held tile, so an old
// copy of a tile still gives the present answer. A missing tile or a user id of 0 means no owner.
bool PrivateClientWorldController::isOwnedByPlayer(const Fields& record) const {
    const auto held = tile_data.find(static_cast<WorldMapLocation::Id>(record.number("locationId"_k)));
    return held != tile_data.end() && held->second.number("user_id"_k) > 0;
}

bool PrivateClientWorldController::isOwnedByCurrentPlayer(const Fields& record) const {
    // Has to come before the lookup below: it proves that the tile is held, and at would throw for
    // a missing key.
    if (!isOwnedByPlayer(record))
        return false;
    return tile_data.at(static_cast<WorldMapLocation::Id>(record.number("locationId"_k))).user_id() ==
           current_player.user_id;
}

// Two unowned tiles do not count as having the same owner, because the first must have a user id
// above 0. Ids 7 and 7 give true, 0 and 0 give false.
bool PrivateClientWorldController::isOwnedBySamePlayer(const Fields& a, const Fields& b) const {
    if (!isOwnedByPlayer(a))
        return false;
    const auto other = tile_data.find(static_cast<WorldMapLocation::Id>(b.number("locationId"_k)));
    return other != tile_data.end() &&
           tile_data.at(static_cast<WorldMapLocation::Id>(a.number("locationId"_k))).number("user_id"_k) ==
               other->second.number("user_id"_k);
}

// Reads the overlay from the passed record itself, unlike the ownership checks, which go to the
// held tile.
bool PrivateClientWorldController::isCityTile(const Fields& record) const {
    return record.exists() && record.integer("overlay"_k) == WorldMapTileObject::kObjectCity;
}

double PrivateClientWorldController::_getMarchDuration(const TileLocation& destination,
                                                       const TileLocation& origin) const {
    const double distance = WorldMapLocation::GetDistanceBetweenLocations(
        {destination.province_id, destination.chunk_id, destination.tile_id},
        {origin.province_id, origin.chunk_id, origin.tile_id});
    // Rounded up to whole seconds: at 1 second per tile a distance of 3.2 takes 4 seconds, and a
    // distance of 0 takes none.
    return std::ceil(constants.MARCH_SPEED_PER_TILE * distance);
}

// Serves both legs of a march. On the way home destination and origin are still those of the way
// out, so only the state tells which way the army is going.
void PrivateClientWorldController::makeMarch(std::string_view state, const TileLocation& destination,
                                             const TileLocation& origin, const std::string& key, std::string_view type,
                                             std::optional<double> startTime, std::optional<int> heroId) {
    // The start may lie in the future: an army going home after a fight is entered at once but
    // leaves when the combat animation is over.
    const double start = startTime.value_or(serverTime());
    const double duration = _getMarchDuration(destination, origin);
    const WorldMapTileData to = getTileData(idOf(destination));
    const WorldMapTileData from = getTileData(idOf(origin));
    // The hero shown on the origin tile is used only when no hero id was given. An id of 0 counts
    // as given and stays 0.
    const int hero = heroId.value_or(from.integer("display_hero_id"_k));
    // The ids are taken from the key and not from the tiles, so the record and its key cannot
    // disagree, even if the origin tile changes hands while the army is away.
    const WorldMapArmy::KeyParts parts = WorldMapArmy::splitKey(key);
    const Value march = {{"user_id", static_cast<double>(parts.user_id)},
                         {"empire_id", parts.empire_id},
                         {"city_id", parts.city_id},
                         {"army_id", parts.army_id},
                         {"id", parts.army_id},
                         {"hero_id", hero},
                         {"hero_present", hero},
                         {"hero_level", 1},
                         {"home_id", origin.province_id},
                         {"from_province_id", origin.province_id},
                         {"from_chunk_id", origin.chunk_id},
                         {"from_tile_id", origin.tile_id},
                         {"dest_province_id", destination.province_id},
                         {"dest_chunk_id", destination.chunk_id},
                         {"dest_tile_id", destination.tile_id},
                         {"state", state},
                         {"start_time", start},
                         {"dest_time", start + duration},
                         {"type", type},
                         {"is_invader", false},
                         {"update_ts", serverTime()},
                         {"dest_name", to.text("empire_name"_k)},
                         {"from_name", from.text("empire_name"_k)},
                         {"alliance_id", from.alliance_id()},
                         {"max_tier", 1}};
    // Listeners get a deep copy, so what they change does not reach the record kept in army_data.
    _fireArmyDataEvent(key, deepCopy(march));
    // Turns the landing time into a delay. Because the present time is rounded down, the delay can
    // be up to a second too long but not too short: leaving now at 100.6 with a duration of 4
    // gives 104.6 - 100 = 4.6 seconds.
    _scheduleTimer(start + duration - std::floor(serverTime()), [this, key] { onArmyArrival(key); });
    // For the way home the same key overwrites the record of the way out, so onArmyArrival finds
    // the state of the latest leg.
    army_data[key] = march;
}

// The owner in the key is the user of the origin tile and not current_player, so that other
// players' marches can be simulated too. The two middle parts are fixed at 1, which leaves the
// counter to tell one owner's marches apart.
std::string PrivateClientWorldController::_addAdvancingMarch(std::string_view armyType, const TileLocation& destination,
                                                             const TileLocation& origin, std::optional<int> heroId) {
    ArmyCounter& counter = Runtime::get<ArmyCounter>();
    const std::string key = WorldMapArmy::generateKey(getTileData(idOf(origin)).user_id(), 1, 1, counter.army_count++);
    makeMarch(Army::State::ADVANCING, destination, origin, key, armyType, {}, heroId);
    return key;
}

// Passes destination and origin on unswapped, so the way home takes as long as the way out.
// Without a start time the army leaves now.
void PrivateClientWorldController::_addReturningMarch(const Value& record, const std::string& key,
                                                      std::optional<double> startTime) {
    const Fields march(record);
    makeMarch(Army::State::RETURNING, part(march, "dest"), part(march, "from"), key, march.text("type"_k), startTime,
              march.integer("hero_id"_k));
}

// An outcome fixed by simulateMarchOnCityFromTile wins; a march without one, such as any from
// requestMarch, ends as a win for the attacker. The tile has no influence.
int PrivateClientWorldController::_getBattleResult(const std::string& key, const WorldMapTileData&) const {
    const auto found = mock_serverside_data.find(key);
    return found != mock_serverside_data.end() && found->second.outcome ? *found->second.outcome
                                                                        : BattleReportUtils::kAtkWinResult;
}

// Only the first hero of the order counts, with 0 for none, and the march starts from the player's
// own place. The battle entry is stored without an outcome, so an attack sent this way succeeds.
void PrivateClientWorldController::requestMarch(const MarchOrder& order) {
    const int hero = order.heroes.empty() ? 0 : order.heroes.front()->id();
    const std::string key = _addAdvancingMarch(order.army_type, locationOf(order.tile), current_player.map, hero);
    mock_serverside_data[key] = {.atk_hero_id = hero};
    // The scene field can still be set when its owner is gone, so the answer is given only while
    // sceneOwner lives.
    if (order.scene && !order.sceneOwner.expired())
        order.scene->onResponseSendMarch(
            {{"army_id", WorldMapArmy::splitKey(key).army_id}, {"army_type", order.army_type}, {"sent", true}});
}

// Sends a REINFORCE march whatever army type the order names. It leaves no entry in
// mock_serverside_data, which only the battle code reads.
void PrivateClientWorldController::requestReinforceMarch(const MarchOrder& order) {
    const int hero = order.heroes.empty() ? 0 : order.heroes.front()->id();
    const std::string key = _addAdvancingMarch(type::REINFORCE, locationOf(order.tile), current_player.map, hero);
    if (order.scene && !order.sceneOwner.expired())
        order.scene->onResponseSendMarch(
            {{"army_id", WorldMapArmy::splitKey(key).army_id}, {"army_type", type::REINFORCE}, {"sent", true}});
}

void PrivateClientWorldController::requestReinforcement(const WorldMapTileData& tile, const Value& context) {
    // Nothing to ask: every simulated city takes reinforcements.
    WorldPopupCommands::_send_reinforce(tile, context, Value::map());
}

// Without a hero it passes 0 rather than nothing, which keeps makeMarch from falling back to the
// hero shown on the origin tile.
bool PrivateClientWorldController::heroAttack(const HeroAttackRequest& attack) {
    _addAdvancingMarch(type::HERO_ATTACK, locationOf(attack.tile), current_player.map,
                       attack.hero ? attack.hero->id() : 0);
    return true;
}

void PrivateClientWorldController::updatePowerForCityPopup(const Ref<UIDocument>&, WorldMapLocation::Id locationId,
                                                           PowerCallback power, BuffCallback) {
    // The power is drawn anew on each call, from 1 to 10000, and the callback runs before this
    // method returns instead of on a timer.
    getTileData(locationId).set("display_power", Random::GetInstance().integer(1, 10000));
    if (power)
        power(std::nullopt);
}

// Offers 100 of a single unit: the first barrack unit that is not hidden. If none fits, both lists
// come back empty.
MarchableUnits PrivateClientWorldController::getUnitList(bool) {
    MarchableUnits list;
    for (const Unit* unit : Unit::GetAll()) {
        if (unit->shouldHide() || !unit->isBarrackUnit())
            continue;
        list.units[unit->id()] = 100;
        list.tiered_units.push_back(Value{{"id", unit->id()},
                                          {"image", unit->march_image()},
                                          {"count", 100},
                                          {"name", unit->text("name"_k)},
                                          {"tier", unit->tier()},
                                          {"type", unit->type()},
                                          {"type_name", unit->type_name()},
                                          {"location", unit->location()}});
        break;
    }
    return list;
}

// Returns a null reference when hero slots are in use or no hero table was given, and
// overrideHeroDataSource then leaves the player's own heroes in place.
Ref<Hero> PrivateClientWorldController::getMarchHeroData() {
    if (GlobalsVariant::kUseHeroSlots || !hero_data.isTable())
        return {};
    return Hero::CreateOtherPlayersHero(hero_data);
}

// The override goes to HeroSelector by a static call and so would outlast this world. Both the
// document's unload event and cleanup therefore lead to dropHeroOverride.
void PrivateClientWorldController::overrideHeroDataSource(const Ref<UIDocument>& document) {
    const Ref<Hero> hero = getMarchHeroData();
    if (!hero || !document)
        return;
    HeroSelector::overrideHeroDataSource({{std::to_string(hero->id()), hero}});
    _overridesHeroes = true;
    _heroOverride = document->AddEventListener("unload", guard([this](rml::Event&) { dropHeroOverride(); }));
}

void PrivateClientWorldController::dropHeroOverride() {
    _heroOverride = {};
    // exchange reads and clears the flag in one step. When the document unloads first and the
    // destructor follows, the source is reset once, and a world that set no override does not
    // disturb one set by another.
    if (std::exchange(_overridesHeroes, false))
        HeroSelector::overrideHeroDataSource({});
}

// Only the tile matters here. The times come from the same duration method and gather constant
// that the simulation uses, so the figures shown agree with what the march then does.
MarchDetails PrivateClientWorldController::getMarchDetails(const WorldMapTileData& tile, std::string_view, bool,
                                                           const BonusSource&, const UnitAllocations&, double) {
    return {.march_time = _getMarchDuration(locationOf(tile), current_player.map),
            .gather_time = constants.GATHER_SPEED};
}

// With no units there is no load. Otherwise one unit carries as much as a thousand: the whole
// amount of a resource tile, or 100 elsewhere.
double PrivateClientWorldController::getMarchTotalLoad(const WorldMapTileData& tile, const BonusSource&,
                                                       const std::vector<std::string>&,
                                                       const UnitAllocations& allocations) {
    if (Army::MarchUnitCounts(allocations).total == 0)
        return 0;
    return WorldMapTileData::IsResourceTile(tile) ? tile.number("r_amount"_k) : 100;
}

// Takes every unit on offer and ignores the wanted load. If an id is listed twice, the later count
// stands.
UnitAllocations PrivateClientWorldController::allocateUnitsForLoad(const WorldMapTileData&, const BonusSource&,
                                                                   const std::vector<OrderedUnit>& units, double) {
    UnitAllocations allocations;
    for (const OrderedUnit& unit : units)
        allocations[unit.id] = unit.count;
    return allocations;
}

// The optional is always filled, since a mode missing from the table falls back to 1 second.
std::optional<double> PrivateClientWorldController::getPVEAnimDuration(int creatureMode) const {
    const auto found = constants.PVE_COMBAT_ANIM_TIME.find(creatureMode);
    return found == constants.PVE_COMBAT_ANIM_TIME.end() ? 1.0 : found->second;
}

void PrivateClientWorldController::setActiveTileObjects(const Value& groups) {
    // Anything that is not a table becomes an empty list, so the methods that loop over the groups
    // need no check.
    mock_active_tile_objects = groups.isTable() ? groups : Value::list();
    for (const Value group : mock_active_tile_objects.items()) {
        // Gives each entry its group's tile type, because getClosestMapObject hands entries out
        // without their group. The loop relies on a copied Value still referring to the stored
        // entry.
        for (Value entry : group["entries"].items())
            entry.set("tile_type", group["tile_type"]);
    }
}

// Builds, for each tile type, a list with one map of level to uid per group. A group with level 1
// uid "a" and level 2 uid "b" adds {"1": "a", "2": "b"}; two entries of one level leave the later
// uid.
void PrivateClientWorldController::getActiveTileObjectFilters(const RequestOwner&, FiltersCallback callback) {
    using namespace WorldMapTileObject;
    Value filters = Value::map();
    // These kinds are present even when no group has them, so a reader finds an empty list and not
    // a missing key.
    for (const int kind : {kObjectNone, kObjectCreature, kObjectPveCity})
        filters.set(std::to_string(kind), Value::list());
    for (const Value group : mock_active_tile_objects.items()) {
        Value list = filters[std::to_string(group["tile_type"].integer())];
        // A group of any other tile type has no list prepared above and is passed over.
        if (!list.isTable())
            continue;
        Value levels = Value::map();
        for (const Value entry : group["entries"].items())
            levels.set(std::to_string(entry["level"].integer()), entry["uid"]);
        list.push(levels);
    }
    // The answer goes through a listed timer, so cleanup can still stop it from reaching a caller
    // after this world has ended.
    _scheduleTimer(0, [callback, filters] { callback(filters); });
}

void PrivateClientWorldController::getClosestMapObject(const RequestOwner&, int tileType, const std::string& uid,
                                                       int level, double minimumDistance, ObjectsCallback callback,
                                                       ErrorCallback) {
    Value result = Value::list();
    // Only the first group of this type with a match is used; later groups are not merged in. The
    // minimum distance is inclusive, so with a minimum of 5 the distances 9, 4 and 5 give 5, then
    // 9.
    for (const Value group : mock_active_tile_objects.items()) {
        if (group["tile_type"].integer() != tileType)
            continue;
        std::vector<Value> matches;
        for (const Value entry : group["entries"].items()) {
            if (entry["uid"].text() == uid && entry["level"].integer() == level &&
                entry["distance"].number() >= minimumDistance)
                matches.push_back(entry);
        }
        if (matches.empty())
            continue;
        // The sort is stable, so entries at equal distances keep the order in which they were set.
        stableSort(matches,
                   [](const Value& a, const Value& b) { return a["distance"].number() < b["distance"].number(); });
        result = Value::listOf(matches);
        break;
    }
    // Finding nothing is logged, yet the caller still gets its normal callback, with an empty
    // list.
    if (result.empty())
        log::error("no match found!");
    _scheduleTimer(0, [callback, result] { callback(result); });
}

// Two tiles of the same alliance make the march a reinforcement, but alliance 0 means none: 5 and
// 5 reinforce, while 0 and 0 attack. The returned key names the march in army_data.
std::string PrivateClientWorldController::simulateMarchOnCityFromTile(const WorldMapTileData& destination,
                                                                      const WorldMapTileData& origin,
                                                                      std::optional<int> outcome) {
    const int alliance = destination.alliance_id();
    const std::string_view armyType =
        alliance != 0 && alliance == origin.alliance_id() ? type::REINFORCE : type::ATTACK;
    const int hero = origin.integer("display_hero_id"_k);
    const std::string key = _addAdvancingMarch(armyType, locationOf(destination), locationOf(origin), hero);
    // Fixes the battle result before the army lands; _getBattleResult looks it up by key on
    // arrival.
    mock_serverside_data[key] = {.atk_hero_id = hero, .outcome = outcome};
    // The watchtower reacts only to marches on the player's own place, with the attack effect
    // added for attacks. attackCity clears both when the army reaches a city of that player.
    if (locationOf(destination) == current_player.map) {
        Watchtower::show(true);
        if (armyType == type::ATTACK)
            Watchtower::StartEffectsForMarch(Watchtower::ATTACK_MARCH);
    }
    return key;
}

// Runs at the end of each leg. A key that is no longer in army_data is ignored.
void PrivateClientWorldController::onArmyArrival(const std::string& key) {
    const auto found = army_data.find(key);
    if (found == army_data.end())
        return;
    // Held apart from the map, because the steps below erase or replace the stored entry while
    // this record is still being read.
    const Value march = found->second;
    const Fields record(march);
    // The army is home, so its record and its battle data go together.
    if (record.text("state"_k) == Army::State::RETURNING) {
        army_data.erase(key);
        mock_serverside_data.erase(key);
        return;
    }
    const TileLocation destination = part(record, "dest");
    WorldMapTileData tile = getTileData(idOf(destination));
    // Any type of march gathers here. The tile takes on the army's ids and gather times and so
    // counts as owned. The load is the full amount: with r_amount 500 it is 500, and nothing is
    // left over when gathering ends.
    if (WorldMapTileData::IsResourceTile(tile)) {
        const WorldMapTileData from = getTileData(idOf(part(record, "from")));
        tile.set("user_id", record.field("user_id"_k));
        tile.set("empire_id", record.field("empire_id"_k));
        tile.set("city_id", record.field("city_id"_k));
        tile.set("army_id", record.field("army_id"_k));
        tile.set("home_province_id", record.field("from_province_id"_k));
        tile.set("r_gather_start_time", std::floor(serverTime()));
        tile.set("r_gather_duration", constants.GATHER_SPEED);
        tile.set("army_load", tile.number("r_amount"_k));
        tile.set("empire_name", from.field("empire_name"_k));
        const WorldMapLocation::Id id = idOf(destination);
        // Everything the later step needs is captured by value, since the locals of this call are
        // gone when the timer fires.
        _scheduleTimer(constants.GATHER_SPEED, [this, key, march, id] { onGatherCompletion(key, march, id); });
        setTileData(tile, true);
    } else if (WorldMapObjects::Get(tile.object_id())) {
        // The army starts for home when the fight is over: landing at 200 with a combat time of 2
        // gives a start of 202.
        _addReturningMarch(march, key, record.number("dest_time"_k) + getCombatAnimDuration());
    } else if (tile.overlay() == WorldMapTileObject::kObjectCity && record.text("type"_k) == type::ATTACK) {
        attackCity(key, march, tile);
    } else {
        log::warning("Unknown march. army %s reached unsupported tile %s", key,
                     WorldMapTile::GetTileKey(tile.values()));
    }
}

// Plays the battle in two steps: the combat effect starts at once, and the city changes state when
// the animation is over. The march home is entered right away with that later start.
void PrivateClientWorldController::attackCity(const std::string& key, const Value& march, WorldMapTileData city) {
    const Fields record(march);
    if (city.user_id() == current_player.user_id) {
        Watchtower::ClearEffects();
        Watchtower::hide();
    }
    const int result = _getBattleResult(key, city);
    const auto server = mock_serverside_data.find(key);
    // A march that has no battle entry fights with hero 0 in the effect.
    const int attacker = server == mock_serverside_data.end() ? 0 : server->second.atk_hero_id;
    // The effect is keyed by the city's tile and joined by dots as type, attacking hero, defending
    // hero and result: heroes 3 and 8 give "type.3.8.result".
    _fireEffectsEvent({{WorldMapTile::GetTileKey(city.values()),
                        std::to_string(WorldSceneEffectsHelper::kEffectTypeCombat) + "." + std::to_string(attacker) +
                            "." + std::to_string(city.integer("display_hero_id"_k)) + "." + std::to_string(result)}});
    _scheduleTimer(getCombatAnimDuration(), [this, city, result] {
        // The state is seen from the city's side: an attacker's win leaves it razed, and every
        // other result leaves it in the victory state.
        city.set("last_state",
                 result == BattleReportUtils::kAtkWinResult ? CityState::kRazedState : CityState::kVictoryState);
        city.set("state_timestamp", serverTime());
        setTileData(city, true);
    });
    _addReturningMarch(march, key, record.number("dest_time"_k) + getCombatAnimDuration());
}

void PrivateClientWorldController::onGatherCompletion(const std::string& key, const Value& march,
                                                      WorldMapLocation::Id locationId) {
    WorldMapTileData tile = getTileData(locationId);
    // A load that covers the amount uses the tile up, and a plain new record takes its place.
    // Otherwise the rest stays: 500 with a load of 200 leaves 300.
    if (tile.number("army_load"_k) >= tile.number("r_amount"_k)) {
        tile = WorldMapTileData::Create(locationId);
    } else {
        tile.set("r_amount", tile.number("r_amount"_k) - tile.number("army_load"_k));
        // Clearing these fields ends the occupation; without user_id the tile no longer counts as
        // owned in isOwnedByPlayer.
        for (const Key field : {Key("army"), Key("user_id"), Key("empire_id"), Key("home_province_id"),
                                Key("r_gather_start_time"), Key("r_gather_duration"), Key("army_load")})
            tile.set(field, {});
    }
    setTileData(tile, true);
    // No start time is passed, so the army leaves at the moment gathering ends.
    _addReturningMarch(march, key);
}

} // namespace veldrane
