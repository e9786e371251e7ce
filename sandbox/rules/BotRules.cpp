#include "sandbox/rules/AllRules.h"
#include "sandbox/rules/CityRules.h"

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
    const std::string name = std::string(pick(dice, kFirstSyllables)) + std::string(pick(dice, kLastSyllables));
    const double power = raiseBuildings(call, dice, level);
    call.player.set("empire", "1",
                    {{"name", name}, {"avatar_id", dice.integer(1, kAvatarCount)}, {"level", level}, {"power", power}});
    call.player.set("city", kCityKey, {{"name", pick(dice, kCityNames)}, {"level", level}});
    joinAlliance(call, dice);
}

/// Raises one of the bot's idle buildings a level, as a client would.
void upgradeSomething(Call& call, Dice& dice) {
    std::vector<int> idle;
    for (const auto& [key, building] : call.player.records("building").fields()) {
        const std::string_view slot = std::string_view(key).substr(kCityKey.size() + 1);
        if (building["building_id"].integer() > 0 && !building["action"] && key.starts_with(kCityKey + "."))
            idle.push_back(Value(slot).integer());
    }
    require(!idle.empty(), "building_error_busy");
    call.perform("city/upgrade", {{"slot_id", idle[static_cast<std::size_t>(dice.integer(0, std::ssize(idle) - 1))]}});
}

} // namespace

void addBotRules(Rules& rules) {
    rules.onNewBot.push_back(makeBot);
    rules.botMoves.push_back({"upgrade", 1, upgradeSomething});
}

} // namespace veldrane::sandbox
