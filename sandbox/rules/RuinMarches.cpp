#include "sandbox/rules/RuinMarches.h"

#include "sandbox/rules/Alliances.h"
#include "sandbox/rules/CityRules.h"
#include "sandbox/rules/DueIndex.h"
#include "sandbox/rules/HeroRules.h"
#include "sandbox/rules/HostilePolicy.h"
#include "sandbox/rules/MailRules.h"
#include "sandbox/rules/MapRules.h"
#include "sandbox/rules/MarchKinds.h"
#include "sandbox/rules/ProfileStats.h"

#include <algorithm>
#include <optional>

namespace veldrane::sandbox::RuinMarches {

namespace {

using namespace WorldLayout;

/// The control point states, as the client knows them: not applicable, disabled, idle, contention, protection.
constexpr int kStateNotApplicable = -1;
constexpr int kStateIdle = 1;
constexpr int kStateContention = 2;
constexpr int kStateProtection = 3;
/// Periods that a stopped kingdom let pass are caught up with, up to this many at once.
constexpr int kLongestCatchUp = 1000;
constexpr int kTypeShrine = 1;
constexpr int kTypeCapital = 2;
/// Troops that may stand guard at a ruin besides its holder's own army.
constexpr double kGuardRoom = 5000;
/// The occupation reports, as the client's report documents number them: a ruin taken, and a ruin lost to another.
constexpr int kRuinTaken = 14;
constexpr int kRuinLost = 16;

Place destinationOf(const Value& march) {
    return placeOf(march, "dest");
}

bool samePlace(const Place& one, const Place& other) {
    return one.province == other.province && one.chunk == other.chunk && one.tile == other.tile;
}

Value definitionOf(const Call& call, const Value& tile) {
    return call.findRow("RuinControlPointData", "id", tile["ruin_data_id"]);
}

Value definitionOf(ContentServer& content, const Value& tile) {
    for (const Value& row : content.sheet("RuinControlPointData").items())
        if (row["id"] == tile["ruin_data_id"])
            return row;
    return {};
}

/// The level record of the ruin as it stands; that of level 1 while it is not raised.
Value levelOf(const Value& definition, const Value& tile) {
    const Value levels = definition["levels"];
    const int level = std::max(1, tile["ruin_level"].integer(1));
    return levels.isTable() && level <= static_cast<int>(levels.size()) ? levels.at(static_cast<std::size_t>(level - 1))
                                                                        : Value();
}

/// The contests and protections of held ruins, found by the minute in which they end.
const DueIndex& periodsDue() {
    static const DueIndex index("ruin_period", "ends_at", "ruin_period_due",
                                [](const Value& period) { return period["key"].text(); });
    return index;
}

double lengthOf(const Value& level, int state) {
    return std::max(0.0, level[state == kStateContention ? "contested_duration" : "protection_duration"].number());
}

void forgetPeriod(Kingdom& kingdom, const std::string& key) {
    if (const Value period = kingdom.record("ruin_period", key); period.isPresent()) {
        periodsDue().unfile(kingdom, period);
        kingdom.remove("ruin_period", key);
    }
}

/// A held ruin is contested for its level's contest period, then protected for its protection period, then contested
/// again, and so on while it is held. A contest of no length never ends; a protection of no length is skipped. Periods
/// that ended by `now` are passed over, each starting where the one before ended.
void beginPeriod(Kingdom& kingdom, const Place& place, const Value& level, int state, double start, double now) {
    for (int passed = 0; passed < kLongestCatchUp; ++passed) {
        const double length = lengthOf(level, state);
        if (state == kStateProtection && length <= 0) {
            state = kStateContention;
            continue;
        }
        if (state == kStateContention && length <= 0)
            break;
        if (start + length > now)
            break;
        start += length;
        state = state == kStateContention ? kStateProtection : kStateContention;
    }
    const std::string key = tileKey(place);
    const bool contest = state == kStateContention;
    kingdom.set("tile", key,
                {{"ruin_control_point_state", state},
                 {"contest_start_time", contest ? Value(start) : Value(false)},
                 {"protection_start_time", contest ? Value(false) : Value(start)}});
    forgetPeriod(kingdom, key);
    if (const double length = lengthOf(level, state); length > 0)
        periodsDue().file(
            kingdom, kingdom.set("ruin_period", key, {{"key", key}, {"state", state}, {"ends_at", start + length}}));
}

/// The holder, as the client reads it: a player and an empire both named.
int holderOf(const Value& tile) {
    return tile["user_id"].integer() > 0 && tile["empire_id"].integer() > 0 ? tile["user_id"].integer() : 0;
}

int allianceIdOf(Call& call, int userId) {
    return Alliances::allianceOf(call, userId)["id"].integer();
}

/// A ruin that another player of the caller's alliance holds: the kingdom's policy spares its army from an attack.
bool heldByAlly(Call& call, const Value& tile) {
    const int holder = holderOf(tile);
    const Player* player = holder > 0 && holder != call.player.id() ? call.kingdom.player(holder) : nullptr;
    return player && hostileActRefused(call, *player, {.act = HostileAct::Attack, .atArmy = true}).has_value();
}

} // namespace

bool sparesHolder(Call& call, const Value& tile) {
    return holderOf(tile) == call.player.id() || heldByAlly(call, tile);
}

namespace {

/// No type of ruin takes a player whose city stands in another province.
bool inCitysProvince(const Call& call, const Value& tile) {
    const auto city = cityPlace(call);
    return city && city->province == tile["province_id"].integer();
}

/// A protection whose time has run is over, also before the kingdom has moved the ruin on.
bool stateAllows(const Value& tile, const Value& definition, double now) {
    const int state = tile["ruin_control_point_state"].integer(kStateNotApplicable);
    if (state == kStateProtection)
        return tile["protection_start_time"].number() + lengthOf(levelOf(definition, tile), state) <= now;
    return state == kStateNotApplicable || state == kStateIdle || state == kStateContention;
}

Call callAs(Call& call, Player& player) {
    return {.player = player, .kingdom = call.kingdom, .content = call.content, .now = call.now, .rules = call.rules};
}

/// The marches that stand at the ruin: its holder's army and the troops that guard it with the holder.
std::vector<Value> guardsAt(Kingdom& kingdom, const Place& place) {
    std::vector<Value> guards;
    for (const Value& march : kingdom.records("march"))
        if (march["state"] == kBusy && march["type"] != kWar && samePlace(destinationOf(march), place))
            guards.push_back(march);
    return guards;
}

void addTroops(Value& sum, const Value& troops) {
    for (const auto& [unitId, count] : troops.fields())
        sum.set(unitId, sum[unitId].number() + count.number());
}

/// The troops that the ruin regenerates at its level, by unit id, which hold it while no player does.
Value sentriesOf(const Call& call, const Value& tile) {
    const Value levels = definitionOf(call, tile)["levels"];
    const int level = tile["ruin_level"].integer();
    Value sentries = Value::map();
    if (!levels.isTable() || level < 1 || level > static_cast<int>(levels.size()))
        return sentries;
    for (const auto& [uid, count] : levels.at(static_cast<std::size_t>(level - 1))["sentry_units_gen"].fields())
        if (const Value unit = call.findRow("Unit", "uid", Value(uid)); unit.isPresent() && count.number() > 0)
            sentries.set(unit["id"].text(), count.number());
    return sentries;
}

Value defendersOf(Call& call, const Value& tile, const std::vector<Value>& guards) {
    Value troops = Value::map();
    for (const Value& guard : guards)
        addTroops(troops, guard["troops"]);
    return troopCount(troops) > 0 ? troops : sentriesOf(call, tile);
}

/// What the guards bring, each with its owner's defence and its hero's; nothing while none stand, when the
/// sentries fight with their power alone.
std::optional<double> guardsStrength(Call& call, const std::vector<Value>& guards) {
    double strength = 0;
    for (const Value& guard : guards) {
        if (Player* owner = call.kingdom.player(guard["user_id"].integer()))
            strength += strengthOf(callAs(call, *owner), guard["troops"], kDefenceBonus, guard["hero_id"].integer());
    }
    return strength > 0 ? std::optional(strength) : std::nullopt;
}

/// The ruin stands empty: no holder, and no army of one. The caller tells the map once the tile is as it stays: a
/// map takes one change of a tile at a time.
void clearHolder(Kingdom& kingdom, const Place& place) {
    kingdom.set("tile", tileKey(place),
                {{"user_id", false},
                 {"empire_id", false},
                 {"city_id", false},
                 {"army_id", false},
                 {"custom_name", ""},
                 {"ruin_control_point_state", kStateIdle},
                 {"contest_start_time", false},
                 {"protection_start_time", false}});
    forgetPeriod(kingdom, tileKey(place));
}

/// Sends the guard home from the ruin, as its owner's march.
void sendGuardHome(Call& call, const Value& guard, std::optional<double> leaves = {}) {
    if (Player* owner = call.kingdom.player(guard["user_id"].integer())) {
        Call home = callAs(call, *owner);
        turnHome(home, guard, leaves);
    }
}

/// The march stands at the ruin, without a leg that ends.
void standGuard(Call& call, Player& owner, Value march) {
    march.set("state", kBusy);
    march.set("start_time", call.now);
    march.set("dest_time", call.now);
    saveMarch(call.kingdom, owner, march, call.now, Leg::Waiting);
}

void requireOpenTo(Call& call, const Value& tile, const Value& definition) {
    require(definition.isPresent() && holderOf(tile) != call.player.id() && !heldByAlly(call, tile),
            "marchcontroller_invalid_target");
    require(inCitysProvince(call, tile) && stateAllows(tile, definition, call.now), "marchcontroller_invalid_target");
}

/// An occupation report: the ruin by its name and level, where it stands, the troops that stay to hold it, and for a
/// ruin lost the player who took it.
void fileOccupyReport(Call& call, int readerId, int reportType, const Value& tile, const Place& place,
                      const std::string& other, const Value& troops) {
    const Value definition = definitionOf(call, tile);
    const int level = std::max(1, tile["ruin_level"].integer(1));
    const Value levelRow = definition["levels"].at(static_cast<std::size_t>(level - 1));
    const Value location = {{"province_id", place.province}, {"chunk_id", place.chunk}, {"tile_id", place.tile}};
    const bool taken = reportType == kRuinTaken;
    const Value preview = {
        {"title", taken ? "occupyreport_title_taken" : "occupyreport_title_lost"},
        {"title_data", {{"name", other}}},
        {"subject", taken ? "occupyreport_subject_taken" : "occupyreport_subject_lost"},
        {"subject_data", location},
        {"body", taken ? "occupyreport_body_taken" : "occupyreport_body_lost"},
        {"body_data", Value::map()},
    };
    const Value payload = {{"location", location}, {"ruin_uid", definition["uid"]},
                           {"level", level},       {"target_name_key", levelRow["display_name"]},
                           {"other_name", other},  {"troops", troops.isTable() ? troops : Value::map()}};
    fileReportOfType(call.kingdom, call.now, readerId, reportType, preview, payload);
}

/// The attackers fight the ruin's guards, or its sentries while it has none. The guards share the losses; when the
/// attackers win, what is left of the guards goes home and the ruin stands empty for the winner to take.
Battle battleAt(Call& call, const Value& attackers, const Place& place, const std::vector<int>& allies, int hero) {
    const Value tile = call.kingdom.record("tile", tileKey(place));
    const std::vector<Value> guards = guardsAt(call.kingdom, place);
    const int holder = holderOf(tile);
    const TileFight fight{.defenderId = holder,
                          .place = place,
                          .targetType = "ruin_control_point",
                          .attackers = attackers,
                          .defenders = defendersOf(call, tile, guards),
                          .allies = allies,
                          .attackerHero = hero,
                          .defence = guardsStrength(call, guards)};
    const TileBattle battle = battleOnTile(call, fight);
    const Clash& clash = battle.clash;
    const bool won = battle.won;
    for (Value guard : guards) {
        Player* owner = call.kingdom.player(guard["user_id"].integer());
        if (!owner)
            continue;
        guard.set("troops", troopsLeft(guard["troops"], lossesAt(guard["troops"], clash.defenderShare)));
        if (troopCount(guard["troops"]) <= 0) {
            endMarch(call.kingdom, *owner, guard);
        } else if (won) {
            sendGuardHome(call, guard, call.now + kBattleSeconds);
        } else {
            saveMarch(call.kingdom, *owner, guard, call.now, Leg::Waiting);
        }
    }
    if (won && holder > 0) {
        clearHolder(call.kingdom, place);
        fileOccupyReport(call, holder, kRuinLost, tile, place, Alliances::nameOf(call, call.player.id()), Value());
    }
    reportTileBattle(call, fight, battle);
    return {clash.outcome, troopsLeft(attackers, battle.attackersLost), Value::map(), battle.attackersLost};
}

/// The march takes the ruin for its owner and stays to hold it.
void hold(Call& call, Player& owner, Value march, const Place& place) {
    call.kingdom.set("tile", tileKey(place),
                     {{"user_id", owner.id()},
                      {"empire_id", 1},
                      {"city_id", Value(kCityKey).integer()},
                      {"army_id", march["army_id"]}});
    contest(call, place);
    publishTile(call.kingdom, place, call.now);
    standGuard(call, owner, march);
    const Value tile = call.kingdom.record("tile", tileKey(place));
    fileOccupyReport(call, owner.id(), kRuinTaken, tile, place, "", march["troops"]);
}

/// A hero that leads a beaten attack on a shrine is taken by the shrine's holder, whose army there keeps it.
void captureAtShrine(Call& call, Player& owner, Value& march, const Value& tile) {
    const int heroId = march["hero_id"].integer();
    const int guardId = tile["army_id"].integer();
    Player* holder = call.kingdom.player(holderOf(tile));
    if (heroId <= 0 || guardId <= 0 || !holder || tile["ruin_type"].integer() != kTypeShrine)
        return;
    captureWithArmy(call, *holder, guardId, owner, heroId);
    march.set("hero_id", 0);
    march.set("hero_present", 0);
    march.set("use_hero", 0);
}

void arriveToAttack(Call& call, Player& owner, Value march, const Place& place, const Value& tile) {
    if (Call attacker = callAs(call, owner); sparesHolder(attacker, tile)) {
        turnHome(call, march);
        return;
    }
    const Battle battle = battleAt(call, march["troops"], place, {}, march["hero_id"].integer());
    march.set("troops", battle.survivors);
    march.set("outcome", battle.outcome);
    march.set("fallen", battle.fallen);
    if (battle.outcome != "victory" && battle.outcome != "total_victory")
        captureAtShrine(call, owner, march, tile);
    if (troopCount(battle.survivors) <= 0) {
        publishTile(call.kingdom, place, call.now);
        endMarch(call.kingdom, owner, march);
        return;
    }
    if (battle.outcome == "victory" || battle.outcome == "total_victory")
        hold(call, owner, march, place);
    else
        turnHome(call, march, call.now + kBattleSeconds);
}

void arriveToScout(Call& call, Player& owner, const Value& march, const Place& place, const Value& tile) {
    const Value definition = definitionOf(call, tile);
    const Value level =
        definition["levels"].at(static_cast<std::size_t>(std::max(1, tile["ruin_level"].integer(1)) - 1));
    fileScoutReport(call.kingdom, call.now, owner.id(), holderOf(tile), place.province, place.chunk, place.tile,
                    {{"army_id", march["army_id"]},
                     {"troops", defendersOf(call, tile, guardsAt(call.kingdom, place))},
                     {"level", tile["ruin_level"]},
                     {"ruin_uid", definition["uid"]},
                     {"target_name_key", level["display_name"]}});
    turnHome(call, march);
}

void arriveToGuard(Call& call, Player& owner, const Value& march, const Value& tile) {
    const bool stillWelcome =
        holderOf(tile) == owner.id() || (heldByAlly(call, tile) && definitionOf(call, tile)["able_to_rally"].truthy());
    if (stillWelcome)
        standGuard(call, owner, march);
    else
        turnHome(call, march);
}

} // namespace

bool isRuin(const Value& tile) {
    return tile["overlay"].integer() == static_cast<int>(Overlay::RuinControlPoint);
}

void requireTarget(Call& call, const Value& tile, const std::string& type) {
    const Value definition = definitionOf(call, tile);
    requireOpenTo(call, tile, definition);
    const bool member = allianceIdOf(call, call.player.id()) != 0;
    if (type == kAttack) {
        require(tile["ruin_level"].integer() > 0, "marchcontroller_invalid_target");
        require(tile["ruin_type"].integer() != kTypeCapital || member, "alliance_error_not_member");
        require(definition["able_to_solo"].truthy(), "marchcontroller_invalid_target");
    } else if (type == kWar) {
        require(member, "alliance_error_not_member");
        require(definition["able_to_rally"].truthy(), "marchcontroller_invalid_target");
    } else {
        require(type == kScout, "marchcontroller_invalid_target");
    }
}

Value send(Call& call, const std::string& type, const Place& origin, const Place& target) {
    requireTarget(call, call.kingdom.record("tile", tileKey(target)), type);
    const int hero = heroFor(call);
    const Value troops = call.params["troops"].isPresent() ? takeTroops(call, call.json("troops")) : Value::map();
    require(type == kScout || troopCount(troops) > 0, "marchcontroller_not_enough_troops");
    const Value march = newMarch(call, type, origin, target, troops, hero);
    saveMarch(call.kingdom, call.player, march, call.now);
    tellMarchSent(call.player, march);
    return march["army_id"];
}

bool targetsRuin(Call& call) {
    return isRuin(call.kingdom.record(
        "tile", tileKey({call.integer("province_id"), call.integer("chunk_id"), call.integer("tile_id")})));
}

Value reinforce(Call& call) {
    const Place target{call.integer("province_id"), call.integer("chunk_id"), call.integer("tile_id")};
    const Value tile = call.kingdom.record("tile", tileKey(target));
    const Value definition = definitionOf(call, tile);
    const bool own = holderOf(tile) == call.player.id();
    const bool takesAllies = definition["able_to_rally"].truthy();
    require(definition.isPresent() && inCitysProvince(call, tile) && (own || (heldByAlly(call, tile) && takesAllies)),
            "marchcontroller_invalid_target");
    if (takesAllies || tile["requires_alliance_membership"].truthy())
        require(allianceIdOf(call, call.player.id()) != 0, "alliance_error_not_member");
    const auto origin = cityPlace(call);
    require(origin.has_value(), "world_march_no_city");
    requireMarchSlot(call.player);
    const Value troops = takeTroops(call, call.params["troops"].isPresent() ? call.json("troops") : Value::map());
    require(troopCount(troops) > 0, "marchcontroller_not_enough_troops");
    require(troopCount(troops) <= guardRoom(call, tile), "alliancewar_reinforce_full");
    const Value march = newMarch(call, kReinforce, *origin, target, troops, own ? heroFor(call) : 0);
    saveMarch(call.kingdom, call.player, march, call.now);
    tellMarchSent(call.player, march);
    return Value::map();
}

bool settle(Call& call, Player& owner, const Value& march) {
    const std::string type = march["type"].text();
    if (march["state"] == kReturning ||
        march["dest_object_type"].integer() != static_cast<int>(Overlay::RuinControlPoint) ||
        (type != kAttack && type != kScout && type != kReinforce))
        return false;
    // A guard stands until it is recalled, its ruin is abandoned or an attacker drives it off.
    if (march["state"] == kBusy)
        return true;
    const Place place = destinationOf(march);
    const Value tile = call.kingdom.record("tile", tileKey(place));
    owner.pushEvent("EVENT_MARCH_ARRIVED", {{"army_id", march["army_id"]}, {"type", type}, {"state", kAdvancing}});
    if (!isRuin(tile))
        turnHome(call, march);
    else if (type == kAttack)
        arriveToAttack(call, owner, march, place, tile);
    else if (type == kScout)
        arriveToScout(call, owner, march, place, tile);
    else
        arriveToGuard(call, owner, march, tile);
    return true;
}

Battle fightForRuin(Call& call, const Value& troops, const Place& place, const std::vector<int>& allies, int hero) {
    return battleAt(call, troops, place, allies, hero);
}

void holdWith(Call& call, Player& owner, Value march, const Place& place) {
    march.set("type", kAttack);
    march.set("war_id", false);
    march.set("war_alliance_id", false);
    march.set("war_type", false);
    march.set("dest_object_type", static_cast<int>(Overlay::RuinControlPoint));
    hold(call, owner, march, place);
}

void leave(Call& call, const Value& march) {
    if (march["state"] != kBusy || march["dest_object_type"].integer() != static_cast<int>(Overlay::RuinControlPoint))
        return;
    const Place place = destinationOf(march);
    const Value tile = call.kingdom.record("tile", tileKey(place));
    if (isRuin(tile) && holderOf(tile) == march["user_id"].integer() && tile["army_id"] == march["army_id"])
        release(call, place, march["key"].text());
}

void contest(Call& call, const Place& place) {
    const Value tile = call.kingdom.record("tile", tileKey(place));
    beginPeriod(call.kingdom, place, levelOf(definitionOf(call, tile), tile), kStateContention, call.now, call.now);
}

void moveOnPeriods(Kingdom& kingdom, ContentServer& content, const Rules&, double now) {
    for (const Value& period : periodsDue().due(kingdom, now)) {
        const std::string key = period["key"].text();
        const Value tile = kingdom.record("tile", key);
        forgetPeriod(kingdom, key);
        if (!isRuin(tile) || holderOf(tile) <= 0 ||
            tile["ruin_control_point_state"].integer() != period["state"].integer())
            continue;
        const int next = period["state"].integer() == kStateContention ? kStateProtection : kStateContention;
        const Place place = placeOf(tile);
        beginPeriod(kingdom, place, levelOf(definitionOf(content, tile), tile), next, period["ends_at"].number(), now);
        publishTile(kingdom, place, now);
    }
}

void release(Call& call, const Place& place, const std::string& except, bool tell) {
    for (const Value& guard : guardsAt(call.kingdom, place))
        if (guard["key"].text() != except)
            sendGuardHome(call, guard);
    clearHolder(call.kingdom, place);
    if (tell)
        publishTile(call.kingdom, place, call.now);
}

Value standingAt(Call& call, const Value& tile) {
    const int holder = holderOf(tile);
    require(holder > 0 && (holder == call.player.id() || heldByAlly(call, tile)), "ruin_reinforcements_not_allowed");
    Value rows = Value::list();
    // The holder's own army first, then the guards in the order in which they set out.
    for (const bool holding : {true, false}) {
        for (const Value& march : guardsAt(call.kingdom, placeOf(tile))) {
            if ((march["type"] != kReinforce) != holding)
                continue;
            const int owner = march["user_id"].integer();
            rows.push({{"user_id", owner},
                       {"name", Alliances::nameOf(call, owner)},
                       {"holder", holding},
                       {"troops", march["troops"]},
                       {"total", troopCount(march["troops"])}});
        }
    }
    return rows;
}

double guardRoom(Call& call, const Value& tile) {
    const bool own = holderOf(tile) == call.player.id();
    if (!own && !(heldByAlly(call, tile) && definitionOf(call, tile)["able_to_rally"].truthy()))
        return 0;
    double guarding = 0;
    for (const Value& guard : guardsAt(call.kingdom, placeOf(tile)))
        if (guard["type"] == kReinforce)
            guarding += troopCount(guard["troops"]);
    return std::max(0.0, kGuardRoom - guarding);
}

} // namespace veldrane::sandbox::RuinMarches
