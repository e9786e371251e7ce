#include "game/military/marches/maths/MarchMaths.h"
#include "game/military/marches/maths/MarchTypes.h"
#include "sandbox/rules/AllRules.h"
#include "sandbox/rules/AllianceTargets.h"
#include "sandbox/rules/Alliances.h"
#include "sandbox/rules/BeastMarches.h"
#include "sandbox/rules/Bonuses.h"
#include "sandbox/rules/CityRules.h"
#include "sandbox/rules/Cosmetics.h"
#include "sandbox/rules/Creatures.h"
#include "sandbox/rules/DueIndex.h"
#include "sandbox/rules/ExpansionRules.h"
#include "sandbox/rules/GatherOptions.h"
#include "sandbox/rules/HeroRules.h"
#include "sandbox/rules/HostilePolicy.h"
#include "sandbox/rules/Inventory.h"
#include "sandbox/rules/LootTiles.h"
#include "sandbox/rules/MapRules.h"
#include "sandbox/rules/MarchSteps.h"
#include "sandbox/rules/Marches.h"
#include "sandbox/rules/MonsterMarches.h"
#include "sandbox/rules/PrivateTiles.h"
#include "sandbox/rules/ProfileStats.h"
#include "sandbox/rules/RuinMarches.h"
#include "sandbox/rules/SpeedupTiers.h"
#include "sandbox/rules/Trades.h"
#include "sandbox/rules/TroopRules.h"
#include "sandbox/rules/WorldLayout.h"
#include "sandbox/rules/WorldMarkets.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace veldrane::sandbox {
namespace {

using namespace WorldLayout;

MarchMaths::GridPoint gridOf(const Place& place) {
    const Point point = pointOf(place);
    return {point.x, point.y};
}

/// The share of the march's way inside the wonder area of the province it starts in.
double wonderShare(Call& call, const Place& from, const Place& to, double tiles) {
    const Value wonder = call.kingdom.record("wonder", std::to_string(from.province));
    if (!wonder)
        return 0;
    const Place centre{from.province, wonder["chunk_id"].integer(), wonder["tile_id"].integer()};
    const double radius = call.content.sheet("WorldSheetConstants")["WONDER_MAP_AREA"].number(kDefaultWonderArea);
    const MarchMaths::AreaShare share =
        MarchMaths::ShareInArea(MarchMaths::getWorldXYCoords(gridOf(from)), MarchMaths::getWorldXYCoords(gridOf(to)),
                                MarchMaths::getWorldXYCoords(gridOf(centre)), radius, tiles);
    return std::clamp(share.share, 0.0, 1.0);
}

double armyConstant(Call& call, const std::string& key) {
    return call.content.sheet("ArmySheetConstants")[Key(key)].number();
}

/// The base speed as the client works it out: a constant for caravans, scouts and heroes, else the slowest unit's.
double baseSpeed(Call& call, const std::string& type, const Value& troops) {
    double speed = 0;
    if (type == Trades::kTrade) {
        speed = armyConstant(call, "TRADE_MARCH_SPEED");
    } else if (type == kScout) {
        speed = armyConstant(call, "SCOUT_MARCH_SPEED");
    } else if (type == kHeroAttack || type == kHeroMarket) {
        speed = armyConstant(call, "HERO_MARCH_SPEED");
    } else {
        for (const auto& [unit, count] : troops.fields()) {
            const double own = call.findRow("Unit", "id", Value(unit).integer())["speed"].number();
            if (count.number() > 0 && own > 0 && (speed <= 0 || own < speed))
                speed = own;
        }
    }
    return speed > 0 ? speed : MarchMaths::MIN_MARCH_SPEED;
}

/// How much the destination slows a march that comes to it, as the client reads it off the tile's record: nothing
/// unless the tile carries both of its debuff maps, and otherwise the debuff of its static ones, each of which divides
/// the speed, to two decimals.
double destinationDebuff(Call& call, const Place& to) {
    const Value tile = call.kingdom.record("tile", tileKey(to));
    const Value statics = tile["march_debuff_static_bonuses"];
    if (!tile["march_debuff_dynamic_bonuses"].isPresent() || !statics.isPresent())
        return 0;
    BonusCalculator calculator;
    for (const auto& [uid, value] : statics.fields())
        calculator.add(NamedBonusFormula::kMultiplicative, value.number());
    const double adjusted = calculator.applyTo(1);
    if (adjusted == 0 || !std::isfinite(adjusted))
        return 0;
    return std::round((1 / adjusted - 1) * 100) / 100;
}

double legSeconds(Call& call, const Place& from, const Place& to, const std::string& type, const Value& troops,
                  double debuff) {
    const double tiles = MarchMaths::TileDistance(gridOf(from), gridOf(to));
    const double bonus = bonusValue(call, "march_speed") + bonusValue(call, type + "_march_bonus");
    double speed = baseSpeed(call, type, troops) * (1 + bonus);
    if (debuff > -1)
        speed /= 1 + debuff;
    const double multiplier = call.content.sheet("WorldSheetConstants")["WONDER_MAP_AREA_MARCH_MULTIPLIER"].number(1);
    return MarchMaths::Duration(tiles, speed, wonderShare(call, from, to, tiles), multiplier);
}

} // namespace

double marchSeconds(Call& call, const Place& from, const Place& to, const std::string& type, const Value& troops) {
    return legSeconds(call, from, to, type, troops, 0);
}

double advanceSeconds(Call& call, const Place& from, const Place& to, const std::string& type, const Value& troops) {
    return legSeconds(call, from, to, type, troops, destinationDebuff(call, to));
}

namespace {

/// Marches are found by the minute in which their leg ends, so that settling what is due reads only those.
const DueIndex& marchesDue() {
    static const DueIndex index("march", "dest_time", "march_due",
                                [](const Value& march) { return march["key"].text(); });
    return index;
}

/// Corpses are found by the minute in which they are gone.
const DueIndex& corpsesDue() {
    static const DueIndex index("corpse", "gone_at", "corpse_due",
                                [](const Value& corpse) { return corpse["key"].text(); });
    return index;
}

/// Files the march under the minute in which its leg ends, or, with `false`, under none.
void fileMarch(Kingdom& kingdom, const Value& march, bool due = true) {
    if (due)
        marchesDue().file(kingdom, march);
    else
        marchesDue().unfile(kingdom, march);
}

/// The owner's troops of the march, one `army_unit` record a unit kind, as the march's `troops` has them.
void saveUnits(Player& owner, const Value& march) {
    const std::string prefix = kCityKey + "." + march["army_id"].text() + ".";
    for (const auto& [key, record] : owner.records("army_unit").fields()) {
        if (key.starts_with(prefix) && !march["troops"][key.substr(prefix.size())].isPresent())
            owner.remove("army_unit", key);
    }
    for (const auto& [unitId, count] : march["troops"].fields())
        owner.set("army_unit", prefix + unitId, {{"unit_count", count}});
}

} // namespace

std::string marchKey(int userId, int armyId) {
    return std::to_string(userId) + ".1." + kCityKey + "." + std::to_string(armyId);
}

void saveMarch(Kingdom& kingdom, Player& owner, const Value& march, double now, Leg leg) {
    sendBeastsWith(owner, march);
    Value record = march;
    record.set("update_ts", now);
    // A waiting march has no timed action; a timed leg's action is the leg itself.
    record.set("starts", leg == Leg::Waiting ? Value(false) : march["start_time"]);
    record.set("ends", leg == Leg::Waiting ? Value(false) : march["dest_time"]);
    owner.set("army", kCityKey + "." + march["army_id"].text(), record);
    saveUnits(owner, record);
    kingdom.set("march", march["key"].text(), record);
    fileMarch(kingdom, record, leg == Leg::Due);
    wakeWatchtower(kingdom, record);
    Alliances::tellDefences(kingdom, owner, record, now);
    const Value payload = {{march["key"].text(), record}};
    const int from = march["from_province_id"].integer();
    const int to = march["dest_province_id"].integer();
    kingdom.publish(provinceTopic(from), std::string(kMarchUpdated), payload);
    if (to != from)
        kingdom.publish(provinceTopic(to), std::string(kMarchUpdated), payload);
}

void endMarch(Kingdom& kingdom, Player& owner, const Value& march) {
    for (const auto& [unitId, count] : march["troops"].fields()) {
        if (isBeastUnit(owner, Value(unitId).integer()))
            continue;
        const std::string key = kCityKey + "." + unitId;
        owner.set("city_unit", key,
                  {{"unit_count", owner.record("city_unit", key)["unit_count"].number() + count.number()}});
    }
    const std::string prefix = kCityKey + "." + march["army_id"].text() + ".";
    for (const auto& [key, record] : owner.records("army_unit").fields()) {
        if (key.starts_with(prefix))
            owner.remove("army_unit", key);
    }
    owner.remove("army", kCityKey + "." + march["army_id"].text());
    bringMonstersHome(owner, march["army_id"].integer());
    bringBeastsHome(owner, march["army_id"].integer(), march["update_ts"].number());
    owner.pushEvent(std::string(kMarchArrived),
                    {{"army_id", march["army_id"]}, {"type", march["type"]}, {"state", kReturning}, {"home", true}});
    fileMarch(kingdom, march, false);
    kingdom.remove("march", march["key"].text());
    // A reinforcement that is gone without turning home, its last troop fallen, leaves the defence of its city.
    if (march["state"] != kReturning)
        Alliances::tellDefences(kingdom, owner, march, 0, true);
    // Passers-by take the march off their maps.
    const Value gone = {{march["key"].text(), false}};
    kingdom.publish(provinceTopic(march["from_province_id"].integer()), std::string(kMarchUpdated), gone);
}

void comeHomeWounded(const Call& call, Player& owner, const Value& march) {
    if (march["fallen"].empty())
        return;
    Call home{.player = owner, .kingdom = call.kingdom, .content = call.content, .now = call.now};
    ProfileStats::countWounded(call.kingdom, owner.id(), 0, woundFallen(home, march["fallen"]));
}

namespace {

/// A march whose owner has gone.
void endMarchOfNoOne(Kingdom& kingdom, const Value& march) {
    fileMarch(kingdom, march, false);
    kingdom.remove("march", march["key"].text());
}

} // namespace

void turnHome(Call& call, Value march, std::optional<double> leaves) {
    const double start = leaves.value_or(call.now);
    const double back =
        marchSeconds(call, placeOf(march, "dest"), placeOf(march, "from"), march["type"].text(), march["troops"]);
    march.set("state", kReturning);
    march.set("start_time", start);
    march.set("dest_time", start + back);
    march.set("speedup_used", 0);
    saveMarch(call.kingdom, call.player, march, call.now);
}

bool trapsMarch(Call& call) {
    constexpr const char* kMobileTraps = "MobileTrapsFeature";
    if (call.player.record("GameFeatureCohort", "Global")[kMobileTraps].truthy())
        return true;
    const std::optional<Place> home = WorldLayout::cityPlace(call);
    return home &&
           call.player.record("GameFeatureCohort", "Province." + std::to_string(home->province))[kMobileTraps].truthy();
}

Value takeTroops(Call& call, const Value& wanted) {
    const bool mobileTraps = trapsMarch(call);
    Value taken = Value::map();
    for (const auto& [unit, countValue] : wanted.fields()) {
        const int count = countValue.integer();
        if (count <= 0)
            continue;
        Value row = call.findRow("Unit", "id", Value(unit).integer());
        if (!row)
            row = call.findRow("Unit", "uid", unit);
        require(row.isPresent(), kRequestFailed);
        // A wall's traps stay on the wall, unless the kingdom lets them march.
        require(row["location"] != "wall" || mobileTraps, kRequestFailed);
        // A beast goes as itself, not out of the city's troops.
        if (isBeastUnit(call.player, row["id"].integer())) {
            takeBeast(call, row["id"].integer(), count);
            taken.set(row["id"].text(), count);
            continue;
        }
        const std::string key = kCityKey + "." + row["id"].text();
        const double idle = call.player.record("city_unit", key)["unit_count"].number();
        require(idle >= count, "marchcontroller_not_enough_troops");
        call.player.set("city_unit", key, {{"unit_count", idle - count}});
        taken.set(row["id"].text(), count + taken[row["id"].text()].number());
    }
    return taken;
}

double troopCount(const Value& troops) {
    double total = 0;
    for (const auto& [unit, count] : troops.fields())
        total += count.number();
    return total;
}

int nextArmyId(const Player& player) {
    int id = 1;
    while (player.record("army", kCityKey + "." + std::to_string(id)).isPresent())
        ++id;
    return id;
}

namespace {

int marchesOfType(const Player& player, const std::string& type) {
    int count = 0;
    for (const auto& [key, army] : player.records("army").fields())
        count += army["type"] == type ? 1 : 0;
    return count;
}

} // namespace

Value requireFreeHero(Call& call) {
    const int heroId = activeHeroId(call);
    const Value hero = call.player.record("hero", std::to_string(heroId));
    bool marching = false;
    for (const auto& [key, army] : call.player.records("army").fields())
        marching = marching || army["hero_id"].integer() == heroId;
    require(hero.isPresent() && hero["status"].integer() == 0 && !marching, "marchcontroller_hero_unavailable");
    return hero;
}

int heroFor(Call& call) {
    // The client sends 0 or 1, a bot false.
    if (const std::string useHero = call.params["use_hero"].text(); useHero != "1" && useHero != "true")
        return 0;
    requireFreeHero(call);
    return activeHeroId(call);
}

Value shareOfTroops(Call& call, double share) {
    const bool mobileTraps = trapsMarch(call);
    Value troops = Value::map();
    for (const auto& [key, units] : call.player.records("city_unit").fields()) {
        const Value row = call.findRow("Unit", "id", units["unit_id"].integer());
        if (row["location"] == "wall" && !mobileTraps)
            continue;
        if (const double sent = std::floor(units["unit_count"].number() * share); sent > 0)
            troops.set(units["unit_id"].text(), sent);
    }
    return troops;
}

Value halfOfTroops(Call& call) {
    return shareOfTroops(call, 0.5);
}

void requireMarchSlot(const Player& player) {
    // A war's march takes no march slot.
    int held = 0;
    for (const auto& [key, army] : player.records("army").fields())
        held += army["type"] == kWar ? 0 : 1;
    require(held < kMarchLimit, "marchcontroller_over_march_limit");
}

Value newMarch(Call& call, const std::string& type, const Place& origin, const Place& target, const Value& troops,
               int hero) {
    const Value tile = call.kingdom.record("tile", tileKey(target));
    const int armyId = nextArmyId(call.player);
    Value march{{"key", marchKey(call.player.id(), armyId)},
                {"user_id", call.player.id()},
                {"empire_id", 1},
                {"city_id", Value(kCityKey).integer()},
                {"army_id", armyId},
                {"id", armyId},
                {"type", type},
                {"state", kAdvancing},
                {"troops", troops},
                {"from_province_id", origin.province},
                {"from_chunk_id", origin.chunk},
                {"from_tile_id", origin.tile},
                {"dest_province_id", target.province},
                {"dest_chunk_id", target.chunk},
                {"dest_tile_id", target.tile},
                {"dest_object_type", tile["overlay"].integer()},
                {"start_time", call.now},
                {"dest_time", call.now + advanceSeconds(call, origin, target, type, troops)},
                {"from_name", call.player.record("empire", "1")["name"]},
                {"dest_name", tile["user_id"].isPresent() ? tileEntry(call.kingdom, tile)["empire_name"] : Value("")},
                {"use_hero", hero > 0 ? 1 : 0},
                {"hero_id", hero},
                {"hero_present", hero},
                {"speedup_used", 0},
                {"city_name", call.player.record("city", kCityKey)["name"]}};
    // An attack sets out under its owner's effect, which the owner's city shows for a while.
    if (type == kAttack)
        if (const auto effect = Cosmetics::shown(call.player, Cosmetics::kBaseAttack))
            march.set("attack_start_vanity_id", effect->id);
    return march;
}

void tellMarchSent(Player& owner, const Value& march) {
    owner.pushEvent(std::string(kMarchResult),
                    {{"sent", true}, {"army_id", march["army_id"]}, {"army_type", march["type"]}});
}

namespace {

/// What the kingdom's policy weighs of a march of that type: a scout's flight, or an army's attack.
HostileAim aimOfMarch(const std::string& type) {
    return {.act = type == kScout ? HostileAct::Scout : HostileAct::Attack};
}

/// Refuses a hostile march on the city of that tile when the policy spares its owner: an alliance-mate, a shield, a
/// truce, or a player who is gone.
void requireMayActOn(Call& call, const Value& tile, const std::string& type) {
    require(call.kingdom.player(tile["user_id"].integer()) != nullptr, "marchcontroller_invalid_target");
    requireHostileActAt(call, tile, aimOfMarch(type));
}

/// Whether a hostile march may still fall on the city it reaches: its owner may have joined the attacker's alliance
/// or raised a truce on the way. Armies in the field are weighed again where the march meets them.
bool mayStillActOn(Call& call, const Place& place, const std::string& type) {
    const Value tile = call.kingdom.record("tile", tileKey(place));
    if (tile["overlay"].integer() != static_cast<int>(Overlay::City))
        return true;
    return call.kingdom.player(tile["user_id"].integer()) && !hostileActRefusedAt(call, tile, aimOfMarch(type));
}

Value sendTroops(Call& call, const std::string& type) {
    const auto origin = cityPlace(call);
    require(origin.has_value(), "world_march_no_city");
    const Place target{call.integer("province_id"), call.integer("chunk_id"), call.integer("tile_id")};
    require(placeAt(target.province, pointOf(target)).has_value(), "marchcontroller_invalid_target");
    requireMarchSlot(call.player);
    const double typeLimit = applyBonuses(call, 0, "army_type_march_limit", {{"army_type", type}});
    require(typeLimit <= 0 || marchesOfType(call.player, type) < typeLimit, "marchcontroller_over_march_limit");
    const Value tile = call.kingdom.record("tile", tileKey(target));
    if (RuinMarches::isRuin(tile))
        return RuinMarches::send(call, type, *origin, target);
    const int overlay = tile["overlay"].integer();
    const bool othersCity = overlay == static_cast<int>(Overlay::City) && tile["user_id"].integer() != call.player.id();
    // A camp that the player's scouts located stands where the kingdom's tiles show nothing.
    const Value hideout = tile.isPresent() ? Value() : PrivateTiles::liveAt(call, target);
    // Scouts go over another player's city, or over another's army that gathers on a resource.
    if (type == kScout)
        require(othersCity || isFoesGatherer(call, tile), "marchcontroller_invalid_target");
    // An army attacks another player's city or gathering army, or a computer-held city or a creature that still
    // stands: a creature is hunted by anyone's army, alliance or none.
    if (type == kAttack)
        require(
            othersCity || hideout.isPresent() || isFoesGatherer(call, tile) ||
                ((overlay == static_cast<int>(Overlay::PveCity) || overlay == static_cast<int>(Overlay::Creature)) &&
                 !tile["death_time"].isPresent()),
            "marchcontroller_invalid_target");
    if (othersCity && (type == kScout || type == kAttack))
        requireMayActOn(call, tile, type);
    if (type == kGather) {
        require((tile["r_level"].integer() > 0 || gatherableExpansion(call, tile)) && !tile["army_id"].truthy(),
                "marchcontroller_invalid_target");
        GatherOptions::requireOption(call, tile, call.integer("resource_gather_data_id", 0));
    }
    if (type == kHeroAttack)
        require(overlay == static_cast<int>(Overlay::Creature) || overlay == static_cast<int>(Overlay::PveCity),
                "marchcontroller_invalid_target");
    // An army camps on open land, or attacks another's camp by camping on its tile.
    if (type == kEncamp)
        require(mayCampOn(call.kingdom, target) || isFoesCamp(call, tile), "marchcontroller_invalid_target");
    const int hero = heroFor(call);
    const Value troops = call.params["troops"].isPresent() ? takeTroops(call, call.json("troops")) : Value::map();
    require(type == kScout || type == kHeroAttack || troopCount(troops) > 0, "marchcontroller_not_enough_troops");
    Value march = newMarch(call, type, *origin, target, troops, hero);
    march.set("resource_gather_data_id", call.integer("resource_gather_data_id", 0));
    if (type == kAttack && hideout.isPresent()) {
        march.set("user_private_tile_id", hideout["id"]);
        march.set("dest_object_type", static_cast<int>(Overlay::PveCity));
    }
    saveMarch(call.kingdom, call.player, march, call.now);
    tellMarchSent(call.player, march);
    return march["army_id"];
}

Value sendMarch(Call& call, const std::string& type) {
    const std::vector<int> monsters = monstersForMarch(call, type);
    const Value armyId = sendTroops(call, type);
    sendMonsters(call, monsters, armyId.integer());
    return armyId;
}

/// The march of the player's city and that army id, from the `army_id` of an item use ("1.4") or a bare id.
Value ownMarch(Call& call, const std::string& param) {
    const std::string given = call.text(param);
    const std::string armyId = given.substr(given.find('.') == std::string::npos ? 0 : given.find('.') + 1);
    const Value army = call.player.record("army", kCityKey + "." + armyId);
    require(army.isPresent(), "marchcontroller_could_not_recall");
    const Value march = call.kingdom.record("march", army["key"].text());
    require(march.isPresent(), "marchcontroller_could_not_recall");
    return march;
}

/// Back home at once from where the march is: an advancing one goes back the way it came so far.
void recallMarch(Call& call, Value march) {
    require(march["state"] != kReturning && march["type"] != kWar && march["type"] != kRally &&
                march["type"] != "missile",
            "marchcontroller_could_not_recall");
    RuinMarches::leave(call, march);
    WorldMarkets::leave(call, march);
    breakCamp(call.kingdom, march, call.now);
    const double gone =
        march["state"] == kAdvancing
            ? std::max(0.0, call.now - march["start_time"].number())
            : marchSeconds(call, placeOf(march, "dest"), placeOf(march, "from"), march["type"].text(), march["troops"]);
    if (march["type"] == kGather) {
        const Place place = placeOf(march, "dest");
        if (const Value tile = call.kingdom.record("tile", tileKey(place)); tile["army_id"] == march["army_id"]) {
            // A loot cache's gatherers carry home the pieces that the ticks so far gave them.
            if (LootTiles::isLootTile(call, tile))
                carryOffLoot(call, march, place, tile, LootTiles::piecesTaken(tile, call.now));
            // A tile building keeps what the army had not yet carried off, and fills up again from there.
            refillExpansion(call, place, tile["r_amount"].number());
        }
        if (const Value tile = call.kingdom.record("tile", tileKey(place)); tile["army_id"] == march["army_id"]) {
            leaveGatheredTile(call.kingdom, place);
            publishTile(call.kingdom, place, call.now);
        }
    }
    march.set("state", kReturning);
    march.set("start_time", call.now);
    march.set("dest_time", call.now + std::ceil(gone));
    saveMarch(call.kingdom, call.player, march, call.now);
}

Value recallWithItem(Call& call) {
    const Value march = ownMarch(call, "army_id");
    const Value item = consumeItems(call, {"Recall"});
    recallMarch(call, march);
    return {{"item_id", item["id"]}, {"item_count", 1}};
}

/// Free, from where the march stays of its own: the ruin that it holds, or the market that its hero is inside.
Value recallFromPlace(Call& call) {
    const Value march = ownMarch(call, "army_id");
    const Value tile = call.kingdom.record("tile", call.text("tile_key"));
    const Place place = placeOf(march, "dest");
    require(march["state"] == kBusy && tileKey(place) == call.text("tile_key") &&
                (RuinMarches::isRuin(tile) || WorldMarkets::isMarket(tile)),
            "marchcontroller_could_not_recall");
    recallMarch(call, march);
    return Value::map();
}

/// The player's own item that recalls every march, if it holds one.
Value heldRecallAll(const Call& call) {
    for (const Value& item : call.content.sheet("FavorItem").items()) {
        if (item["type"] == "Recall" && item["sub_type"] == "AllMarch" && itemCount(call, item["uid"].text()) >= 1)
            return item;
    }
    return {};
}

/// Every march of the player that may be called back turns home, for one item that recalls them all. The client names
/// neither the item nor a purchase: the player's own item is used up, and kept when no march can turn.
Value recallAll(Call& call) {
    const Value item = heldRecallAll(call);
    require(item.isPresent(), "userinventorycontroller_not_enough_items");
    std::vector<Value> recalled;
    for (const auto& [key, army] : call.player.records("army").fields()) {
        const Value march = call.kingdom.record("march", army["key"].text());
        if (march.isPresent() && march["state"] != kReturning && march["type"] != kWar && march["type"] != kRally &&
            march["type"] != "missile")
            recalled.push_back(march);
    }
    require(!recalled.empty(), "marchcontroller_could_not_recall");
    takeItems(call, item["uid"].text(), 1);
    for (const Value& march : recalled)
        recallMarch(call, march);
    return Value::map();
}

/// Cuts the rest of the leg by the item's share; the way out only so often as the city's bonus allows.
Value speedUpMarch(Call& call) {
    Value march = ownMarch(call, "army_id");
    // A rally's march keeps its war's time, and gatherers the tile's: a speed-up cuts only a way there or home.
    require(march["type"] != "missile" && march["type"] != kWar &&
                !((march["type"] == kRally || march["type"] == kGather) && march["state"] == kBusy),
            "marchintroop_speedup_error_desc");
    const double allowed = bonusValue(call, march["type"].text() + "_speedup_limit");
    require(march["state"] != kAdvancing || allowed <= 0 || march["speedup_used"].number() < allowed,
            "marchintroop_speedup_error_desc");
    // A hero's march would take the tiers of the creature that it heads for, and the sample's creatures name none.
    namespace type = WorldMapArmyGlobals::type;
    const std::string marchType = march["type"].text("");
    const bool hasHero = marchType == type::HERO || marchType == type::HERO_ESCAPE || marchType == type::HERO_ATTACK ||
                         marchType == type::HERO_MARKET;
    requireSpeedupOfTier(requestedItem(call), hasHero ? SpeedupTiers{} : marchTiers(call, march["troops"]));
    const Value item = consumeItems(call, {"March"});
    const double share = item["speedup_share"].number(kDefaultSpeedupShare);
    const double left = std::max(0.0, march["dest_time"].number() - call.now);
    march.set("dest_time", call.now + std::ceil(left * (1 - std::clamp(share, 0.0, 1.0))));
    march.set("speedup_used", march["speedup_used"].number() + 1);
    saveMarch(call.kingdom, call.player, march, call.now);
    if (march["type"] == kRally && march["war_id"].isPresent())
        retimeRallySlot(call, call.player, march);
    return {{"item_id", item["id"]}, {"item_count", 1}};
}

// Arrivals.

} // namespace

/// The battle results that a computer-held city's tile shows.
constexpr int kPveCityRazed = 2;
constexpr int kPveCityBeaten = 3;

void strikeFoe(Call& call, const Place& place, double damage) {
    Value tile = call.kingdom.record("tile", tileKey(place));
    if (tile["death_time"].isPresent())
        return;
    const Value object = call.findRow("WorldMapObjects", "id", tile["object_id"]);
    const Value combat = object ? call.findRow("WorldMapCombatObjects", "uid", object["ref_uid"]) : Value();
    const double most = std::max(1.0, tile["max_health"].number(combat["max_health"].number(1)));
    const double health = std::max(0.0, tile["health"].number(most) - damage);
    Value fields = {{"health", health}, {"max_health", most}};
    // The defence plays first; only then does the creature lie down.
    if (health <= 0) {
        fields.set("death_time", call.now + kDefendSeconds);
        corpsesDue().file(call.kingdom, call.kingdom.set("corpse", tileKey(place),
                                                         {{"key", tileKey(place)},
                                                          {"gone_at", call.now + kDefendSeconds + kCorpseSeconds}}));
    }
    // A computer-held city shows the battle's result for a while: razed when it falls, else the raiders' victory. Its
    // defenders are what is left of its strength, one for each blow of a troop, so that its fall plays only once none
    // are left.
    if (tile["overlay"].integer() == static_cast<int>(Overlay::PveCity)) {
        fields.set("display_state", health <= 0 ? kPveCityRazed : kPveCityBeaten);
        fields.set("display_ts", call.now);
        fields.set("troops", Value::list({std::ceil(health / kDamagePerTroop)}));
    }
    call.kingdom.set("tile", tileKey(place), fields);
    publishTile(call.kingdom, place, call.now);
}

namespace {

void arrive(Call& call, Player& owner, Value march) {
    const std::string type = march["type"].text();
    const Place place = placeOf(march, "dest");
    // A rally's marches move on with their war, but for a member's way to the rally point and every way home.
    if (march["state"] != kReturning && (type == kWar || type == kRally)) {
        if (type == kRally && march["state"] == kAdvancing)
            reachRallyPoint(call, owner, march);
        return;
    }
    if (march["state"] == kReturning) {
        if (!march["loot"].empty())
            credit(call, march["loot"]);
        comeHomeWounded(call, owner, march);
        endMarch(call.kingdom, owner, march);
        return;
    }
    if (RuinMarches::settle(call, owner, march) || WorldMarkets::settle(call, owner, march) ||
        Trades::settle(call, owner, march))
        return;
    if (type == kReinforce) {
        reinforceCity(call, owner, march, place);
        return;
    }
    if (march["state"] == kBusy) {
        if (type == kGather) {
            finishGathering(call, owner, march, place);
        } else {
            breakCamp(call.kingdom, march, call.now);
            turnHome(call, march);
        }
        return;
    }
    if ((type == kAttack || type == kScout) && !mayStillActOn(call, place, type)) {
        turnHome(call, march);
        return;
    }
    owner.pushEvent(std::string(kMarchArrived), {{"army_id", march["army_id"]}, {"type", type}, {"state", kAdvancing}});
    if (type == kAttack && march["user_private_tile_id"].integer() > 0) {
        PrivateTiles::raid(call, march);
        turnHome(call, march, call.now + kBattleSeconds);
        return;
    }
    if (const int foe = march["dest_object_type"].integer();
        type == kAttack && (foe == static_cast<int>(Overlay::PveCity) || foe == static_cast<int>(Overlay::Creature))) {
        // A computer-held city or a creature takes the army's blows as a creature takes the hero's, and the army comes
        // home whole. One that is gone by the time the army arrives leaves it nothing to fight.
        const Value before = deepCopy(call.kingdom.record("tile", tileKey(place)));
        if (before["overlay"].integer() != foe || before["death_time"].isPresent()) {
            turnHome(call, march);
            return;
        }
        strikeFoe(call, place, armyBlows(call, march["troops"], march["hero_id"].integer()));
        rewardCampRaid(call, march, place, before);
        turnHome(call, march, call.now + kBattleSeconds);
        return;
    }
    if (const Value reached = call.kingdom.record("tile", tileKey(place));
        type == kAttack && reached["r_level"].integer() > 0) {
        // The gatherers may have gone home on the way; then there is no one left to fight.
        if (isFoesGatherer(call, reached))
            fightGatherer(call, owner, march, place);
        else
            turnHome(call, march);
        return;
    }
    if (type == kAttack) {
        const Battle battle = fightCity(call, march, place);
        march.set("troops", battle.survivors);
        march.set("outcome", battle.outcome);
        march.set("loot", battle.loot);
        march.set("fallen", battle.fallen);
        publishTile(call.kingdom, place, call.now);
        if (troopCount(battle.survivors) <= 0) {
            comeHomeWounded(call, owner, march);
            endMarch(call.kingdom, owner, march);
            return;
        }
        // The battle plays out on the map before the way home begins.
        turnHome(call, march, call.now + kBattleSeconds);
        return;
    }
    if (type == kScout) {
        if (const Value reached = call.kingdom.record("tile", tileKey(place)); reached["r_level"].integer() > 0) {
            // The gatherers' owner may have joined the scout's alliance on the way.
            if (isFoesGatherer(call, reached))
                scoutGatherer(call, march, place);
        } else {
            scoutCity(call, march, place);
        }
        turnHome(call, march);
        return;
    }
    if (type == kHeroAttack) {
        const Value before = deepCopy(call.kingdom.record("tile", tileKey(place)));
        strikeFoe(call, place,
                  armyBlows(call, march["troops"], march["hero_id"].integer(),
                            heroCreatureAttack(call, march["hero_id"].integer())));
        rewardHeroBlows(call, place, before, 1, march["hero_id"].integer());
    }
    if (type == kGather) {
        startGathering(call, owner, march, place);
    } else if (type == kEncamp) {
        pitchCamp(call, owner, march, place);
    } else {
        turnHome(call, march);
    }
}

/// Every march whose leg has ended moves on, whoever's it is. Once a tick, on its own, so that a player's call does not
/// carry the others' marches.
void settleDueMarches(Kingdom& kingdom, ContentServer& content, const Rules& rules, double now) {
    for (const Value& march : marchesDue().due(kingdom, now)) {
        if (Player* owner = kingdom.player(march["user_id"].integer())) {
            Call call{.player = *owner, .kingdom = kingdom, .content = content, .now = now, .rules = &rules};
            arrive(call, *owner, march);
        } else {
            endMarchOfNoOne(kingdom, march);
        }
    }
}

/// Creatures that have lain long enough are gone, once a tick.
void clearCorpses(Kingdom& kingdom, ContentServer&, const Rules&, double now) {
    for (const Value& corpse : corpsesDue().due(kingdom, now)) {
        const Value tile = kingdom.record("tile", corpse["key"].text());
        corpsesDue().unfile(kingdom, corpse);
        kingdom.remove("corpse", corpse["key"].text());
        if (!tile.isPresent())
            continue;
        const Place place{tile["province_id"].integer(), tile["chunk_id"].integer(), tile["tile_id"].integer()};
        kingdom.remove("tile", tileKey(place));
        publishTile(kingdom, place, now);
    }
}

/// The player's own marches whose leg has ended move on before its call.
void settleMarches(Call& call) {
    std::vector<Value> due;
    for (const auto& [key, army] : call.player.records("army").fields()) {
        const Value march = call.kingdom.record("march", army["key"].text());
        if (march.isPresent() && march["dest_time"].number() <= call.now)
            due.push_back(march);
    }
    for (const Value& march : due)
        arrive(call, call.player, march);
}

// Bots.

/// Now and then a bot raids or scouts a city near it, so that others see marches go by. Bots gather on their own move.
void marchSomewhere(Call& call, Dice& dice) {
    const auto home = cityPlace(call);
    require(home.has_value(), "world_march_no_city");
    std::vector<Value> targets;
    for (const Value& tile : call.kingdom.records("tile", std::to_string(home->province) + ".")) {
        const Place place{tile["province_id"].integer(), tile["chunk_id"].integer(), tile["tile_id"].integer()};
        const int owner = tile["user_id"].integer();
        if (tile["overlay"].integer() != static_cast<int>(Overlay::City) || owner == call.player.id() ||
            distance(pointOf(place), pointOf(*home)) > kBotReach)
            continue;
        if (const Player* target = call.kingdom.player(owner); target && botMayActOn(call, *target))
            targets.push_back(tile);
    }
    require(!targets.empty(), "marchcontroller_invalid_target");
    const Value target = targets[static_cast<std::size_t>(dice.integer(0, std::ssize(targets) - 1))];
    const Value troops = halfOfTroops(call);
    call.perform(troopCount(troops) > 0 ? "march/" + kAttack : "march/" + kScout,
                 {{"province_id", target["province_id"]},
                  {"chunk_id", target["chunk_id"]},
                  {"tile_id", target["tile_id"]},
                  {"troops", troops}});
}

} // namespace

void strikeWithArmy(Call& call, const Place& place, const Value& troops, int heroId) {
    strikeFoe(call, place, armyBlows(call, troops, heroId));
}

void addMarchRules(Rules& rules) {
    for (const std::string& type : {kAttack, kScout, kGather, kEncamp, kHeroAttack})
        rules.actions["march/" + type] = [type](Call& call) { return sendMarch(call, type); };
    rules.actions["march/attack_creature"] = attackCreature;
    rules.actions["attackdatalimitinventory/use_attack_data_limit_refill"] = refillAttackLimits;
    rules.actions["inventory/use_march_recall"] = recallWithItem;
    rules.actions["march/recall_all"] = recallAll;
    rules.actions["march/recall"] = recallFromPlace;
    rules.actions["speedup_inventory/use_march_speedup"] = speedUpMarch;
    // The client asks again for what it holds of its marches; the marches due have moved on before the call.
    rules.actions["march/resync_armies"] = [](Call& call) {
        call.player.sendClass("army");
        call.player.sendClass("army_unit");
        return Value::map();
    };
    rules.actions["march/sync_march"] = [](Call& call) {
        call.player.sendClass("army");
        call.player.sendClass("army_unit");
        call.player.sendClass("city_unit");
        return Value::map();
    };
    rules.actions["map/get_power_from_city_tile"] = cityPower;
    rules.actions["map/get_gear_buff_from_city_tile"] = [](Call&) { return Value::map(); };
    rules.actions["map/get_active_tile_object_filters"] = objectFilters;
    rules.actions["map/get_closest_map_objects"] = closestObjects;
    rules.actions["map/get_all_armies_in_subscription"] = [](Call& call) {
        Value marches = Value::map();
        if (const auto home = cityPlace(call))
            marches = marchesIn(call.kingdom, home->province);
        return marches;
    };
    rules.actions["city/get_reinforcement_availability"] = reinforcementRoom;
    rules.onNewPlayer.push_back(giveFirstHeroEnergy);
    rules.onNewPlayer.push_back(GatherOptions::showOptions);
    rules.onNewPlayer.push_back(giveSoloLimits);
    rules.onTick.push_back(settleMarches);
    rules.onKingdomTick.push_back(settleDueMarches);
    rules.onKingdomTick.push_back(clearCorpses);
    rules.botMoves.push_back({"march", 1, marchSomewhere});
}

} // namespace veldrane::sandbox
