#include "base/Json.h"
#include "sandbox/rules/AllRules.h"
#include "sandbox/rules/Alliances.h"
#include "sandbox/rules/Bonuses.h"
#include "sandbox/rules/BuildingRules.h"
#include "sandbox/rules/CityRules.h"
#include "sandbox/rules/Marches.h"
#include "sandbox/rules/PlayerNames.h"
#include "sandbox/rules/WorldLayout.h"

#include <algorithm>

namespace veldrane::sandbox {
namespace {

constexpr std::string_view kFirstSyllables[] = {"Al", "Bran", "Cor", "Dun", "El",  "Fen", "Gar", "Hal",
                                                "Is", "Jor",  "Kel", "Lor", "Mor", "Nor", "Os",  "Per"};
constexpr std::string_view kLastSyllables[] = {"dric", "wen",  "mar", "ric",  "wyn", "thas", "ven", "gar",
                                               "lin",  "mond", "rik", "stan", "dor", "wick", "nar", "len"};
constexpr std::string_view kCityNames[] = {"Oakmere",  "Stonebrook", "Highcairn",  "Redfield",
                                           "Westholm", "Grayhaven",  "Millbridge", "Thornwall"};
constexpr int kAvatarCount = 12;
constexpr int kHighestBotLevel = 8;
/// The most troops that a bot orders at once, and the share of its idle troops that it sends to gather.
constexpr int kLargestOrder = 20;
constexpr double kGatherShare = 0.5;
/// The places that train troops, by a unit's `location`, and their numbers on the wire.
constexpr std::pair<std::string_view, int> kTrainingPlaces[] = {
    {"barracks", 0},      {"wall", 1},         {"merc_barracks", 3}, {"commanders_hall", 4},
    {"runecast_hall", 5}, {"ran_barracks", 7}, {"cav_barracks", 8},
};
/// The share of bots that belong to an alliance, and the ranks of its members below the leader's.
constexpr double kMemberShare = 0.8;
constexpr int kLeaderRank = 5;

template <std::size_t N> std::string_view pick(Dice& dice, const std::string_view (&choices)[N]) {
    return choices[static_cast<std::size_t>(dice.integer(0, static_cast<std::int64_t>(N) - 1))];
}

/// The levels of a bot's buildings: the stronghold at the bot's level, the rest a little below it. Their power
/// is the bot's.
double raiseBuildings(Call& call, Dice& dice, int level) {
    double power = 0;
    for (const auto& [key, building] : call.player.records("building").fields()) {
        const Value kind = call.findRow("Building", "id", building["building_id"]);
        if (!kind)
            continue;
        const int highest = static_cast<int>(kind["levels"].size());
        const int wanted = kind["location"] == "stronghold" ? level : static_cast<int>(dice.integer(1, level));
        const int reached = std::clamp(wanted, 1, std::max(1, highest));
        Value(building).set("level", reached);
        for (int below = 1; below <= reached; ++below)
            power += kind["levels"].at(static_cast<std::size_t>(below) - 1)["power"].number();
    }
    return power;
}

/// Most bots join one of the kingdom's alliances; the first to join one leads it.
void joinAlliance(Call& call, Dice& dice) {
    const std::vector<Value> alliances = call.kingdom.records("alliance");
    if (alliances.empty() || !dice.chance(kMemberShare))
        return;
    Value alliance = alliances[static_cast<std::size_t>(dice.integer(0, std::ssize(alliances) - 1))];
    const std::string allianceId = alliance["id"].text();
    const bool leads = alliance["leader_id"].integer() == 0;
    const int rank =
        leads ? kLeaderRank : static_cast<int>(std::min(dice.integer(1, 6), std::int64_t{kLeaderRank - 1}));
    if (leads)
        alliance.set("leader_id", call.player.id());
    const std::string userId = std::to_string(call.player.id());
    call.kingdom.set(
        "alliance_member", allianceId + "." + userId,
        {{"alliance_id", alliance["id"]}, {"user_id", call.player.id()}, {"rank", rank}, {"joined_ts", call.now}});
    call.kingdom.set("membership", userId, {{"alliance_id", alliance["id"]}});
}

void makeBot(Call& call, Dice& dice) {
    const int level = static_cast<int>(std::min(dice.integer(1, kHighestBotLevel), dice.integer(1, kHighestBotLevel)));
    // Two bots may draw the same syllables; the second takes a number, as names are one player's each.
    const std::string drawn = std::string(pick(dice, kFirstSyllables)) + std::string(pick(dice, kLastSyllables));
    const std::string name = PlayerNames::freeName(call.kingdom, drawn, call.player.id());
    PlayerNames::claim(call.kingdom, call.player.id(), name);
    const double power = raiseBuildings(call, dice, level);
    call.player.set("empire", "1",
                    {{"name", name}, {"avatar_id", dice.integer(1, kAvatarCount)}, {"level", level}, {"power", power}});
    call.player.set("city", kCityKey, {{"name", pick(dice, kCityNames)}, {"level", level}});
    joinAlliance(call, dice);
}

/// Raises one of the bot's idle buildings that may go up a level now, as a client would. Like a player, it keeps its
/// builders for work that lasts, where there is any: work that ends within the free time is finished at once.
void upgradeSomething(Call& call, Dice& dice) {
    std::vector<int> quick;
    std::vector<int> lasting;
    for (const auto& [key, building] : call.player.records("building").fields()) {
        if (!key.starts_with(kCityKey + ".") || building["building_id"].integer() <= 0 || building["action"])
            continue;
        const int slot = Value(std::string_view(key).substr(kCityKey.size() + 1)).integer();
        if (const std::optional<double> seconds = upgradeTime(call, slot))
            (*seconds > freeFinishTime(call) ? lasting : quick).push_back(slot);
    }
    const std::vector<int>& idle = lasting.empty() ? quick : lasting;
    require(!idle.empty(), "building_error_busy");
    const int slot = idle[static_cast<std::size_t>(dice.integer(0, std::ssize(idle) - 1))];
    call.perform("city/upgrade", {{"slot_id", slot}});
    // A member asks its alliance for help with the work it has begun, as a player does from the timer bar, so that
    // the alliance's helps list offers help to send.
    Alliances::askAllianceToHelp(call, Alliances::kBuildingHelp, slot);
}

std::optional<int> wireLocation(const Value& unit) {
    for (const auto& [name, id] : kTrainingPlaces)
        if (unit["location"] == name)
            return id;
    return std::nullopt;
}

/// The bot's buildings of that kind, built or being built.
std::vector<Value> buildingsOf(Call& call, const Value& kindId) {
    std::vector<Value> found;
    for (const auto& [key, building] : call.player.records("building").fields())
        if (building["building_id"] == kindId)
            found.push_back(building);
    return found;
}

/// The slot of the bot's idle building of that uid at that level or above; absent when it has none.
std::optional<int> slotOf(Call& call, const std::string& uid, int level) {
    const Value kind = call.findRow("Building", "uid", uid);
    for (const auto& [key, building] : call.player.records("building").fields()) {
        if (kind && building["building_id"] == kind["id"] && building["level"].integer() >= level &&
            building["action"] != "build" && key.starts_with(kCityKey + "."))
            return Value(std::string_view(key).substr(kCityKey.size() + 1)).integer();
    }
    return std::nullopt;
}

/// A bot that has nowhere to train troops builds the first place that one of its units needs, on a free plot.
void buildTrainer(Call& call, Dice& dice) {
    std::vector<Value> kinds;
    for (const Value& unit : call.content.sheet("Unit").items()) {
        for (const auto& [uid, level] : unit["requirements"].fields()) {
            const Value kind = call.findRow("Building", "uid", std::string(uid));
            const bool standing = kind && !buildingsOf(call, kind["id"]).empty();
            if (kind && wireLocation(unit) && !standing)
                kinds.push_back(kind);
            break;
        }
    }
    require(!kinds.empty(), "building_error_busy");
    const Value kind = kinds[static_cast<std::size_t>(dice.integer(0, std::ssize(kinds) - 1))];
    const std::optional<int> slot = freePlotFor(call, kind);
    require(slot.has_value(), "building_error_taken_slot");
    call.perform("city/build", {{"slot_id", *slot}, {"building_id", kind["id"]}, {"favor_costs_json", Value::map()}});
}

/// Orders some troops of a kind that the bot's buildings can train, as a client would: the building that a unit
/// needs first is the one that trains it.
void trainSomething(Call& call, Dice& dice) {
    struct Order {
        Value unit;
        int location;
        int slot;
    };
    std::vector<Order> orders;
    for (const Value& unit : call.content.sheet("Unit").items()) {
        const auto location = wireLocation(unit);
        std::optional<int> trainer;
        bool met = location.has_value();
        for (const auto& [uid, level] : unit["requirements"].fields()) {
            const auto slot = slotOf(call, std::string(uid), level.integer());
            met = met && slot.has_value();
            trainer = trainer ? trainer : slot;
        }
        if (met && trainer)
            orders.push_back({unit, *location, *trainer});
    }
    // Without a barracks there is no room in the training queue, whatever the wall can hold.
    const auto queue = static_cast<std::int64_t>(bonusValue(call, "troop_queue"));
    if (orders.empty() || queue < 1)
        return buildTrainer(call, dice);
    const Order& order = orders[static_cast<std::size_t>(dice.integer(0, std::ssize(orders) - 1))];
    call.perform("city/train_units", {{"unit_id", order.unit["id"]},
                                      {"train_count", dice.integer(1, std::min<std::int64_t>(queue, kLargestOrder))},
                                      {"location", order.location},
                                      {"building_slot_id", order.slot},
                                      {"instant_train_costs_json", Value::map()},
                                      {"hero_slot_ids_to_hero_ids", Value::map()}});
}

/// Sends some idle troops to a resource tile of the bot's own chunk, as a client sends a gathering march.
void gatherSomewhere(Call& call, Dice& dice) {
    using namespace WorldLayout;
    const auto home = cityPlace(call);
    require(home.has_value(), "world_march_no_city");
    std::vector<Value> tiles;
    for (const Value& tile : call.kingdom.records("tile", chunkTilesPrefix(home->province, home->chunk)))
        if (tile["r_level"].integer() > 0 && !tile["army_id"].isPresent())
            tiles.push_back(tile);
    const Value troops = shareOfTroops(call, kGatherShare);
    require(!tiles.empty() && !troops.empty(), kRequestFailed);
    const Value& tile = tiles[static_cast<std::size_t>(dice.integer(0, std::ssize(tiles) - 1))];
    call.perform("march/gather", {{"province_id", tile["province_id"]},
                                  {"chunk_id", tile["chunk_id"]},
                                  {"tile_id", tile["tile_id"]},
                                  {"troops", troops},
                                  {"use_hero", false},
                                  {"hero_slot_ids_to_hero_ids", Value::map()}});
}

} // namespace

void addBotRules(Rules& rules) {
    rules.onNewBot.push_back(makeBot);
    rules.botMoves.push_back({"upgrade", 3, upgradeSomething});
    rules.botMoves.push_back({"train", 2, trainSomething});
    // Bots gather once the map's rules send marches; those rules come before these.
    if (rules.actions.contains("march/gather"))
        rules.botMoves.push_back({"gather", 1, gatherSomewhere});
}

} // namespace veldrane::sandbox
