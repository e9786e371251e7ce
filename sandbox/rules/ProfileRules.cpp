#include "sandbox/rules/AllRules.h"
#include "sandbox/rules/Alliances.h"
#include "sandbox/rules/CityRules.h"
#include "sandbox/rules/PlayerNames.h"
#include "sandbox/rules/ProfileStats.h"

#include <algorithm>
#include <cmath>

namespace veldrane::sandbox {

namespace {

constexpr const char* kTable = "player_stats";

/// The counts that the sandbox keeps; every other statistic of a profile shows 0.
constexpr const char* kCounted[] = {"battles_won",   "battles_lost",  "attacks_won", "attacks_lost",   "defenses_won",
                                    "defenses_lost", "troops_killed", "troops_lost", "players_scouted"};

Value statsOf(Kingdom& kingdom, int userId) {
    const Value stored = kingdom.record(kTable, std::to_string(userId));
    return stored ? stored : Value::map();
}

void add(Kingdom& kingdom, int userId, const Value& counts) {
    Value stats = statsOf(kingdom, userId);
    Value changed = Value::map();
    for (const auto& [name, count] : counts.fields())
        changed.set(name, stats[name].number(0) + count.number());
    kingdom.set(kTable, std::to_string(userId), changed);
}

/// What one side lost, from the report's `{"troops": {unit: {sent, lost, survived}}}`.
double lostBy(const Value& side) {
    double lost = 0;
    if (const Value troops = side.isTable() ? side["troops"] : Value(); troops.isTable())
        for (const auto& [unit, unitTroops] : troops.fields())
            if (unitTroops.isTable())
                lost += unitTroops["lost"].number(0);
    return lost;
}

double ratio(double won, double lost) {
    return lost > 0 ? std::round(won / lost * 100) / 100 : won;
}

int playerNamed(Call& call, const std::string& name) {
    return PlayerNames::find(call.kingdom, name);
}

/// A player's profile: who they are and their statistics, each under the key that the profile's row names.
Value profileOf(Call& call, int userId) {
    Player* player = Alliances::playerOf(call, userId);
    require(player != nullptr, "profile_player_not_found");
    const Value empire = player->record("empire", "1");
    const Value alliance = Alliances::allianceOf(call, userId);
    const Value city = player->record("city", kCityKey);
    const int province = empire["home_province_id"].integer(city["map"]["province_id"].integer());
    int heroId = 0;
    for (const auto& [key, hero] : player->records("hero").fields()) {
        if (hero["is_active"].integer() == 1)
            heroId = hero["id"].integer();
    }
    Value answer = {{"user_id", userId},
                    {"empire_id", 1},
                    {"name", empire["name"]},
                    {"image_index", empire["profile_image_idx"].integer(1)},
                    {"adornment_index", empire["adornment_index"].integer(0)},
                    {"vip", empire["vip_level"].integer(0)},
                    {"power", empire["power"].number(0)},
                    {"level", std::max(1, strongholdLevel(call, *player))},
                    {"province_id", province},
                    {"province_name", call.kingdom.record("province", std::to_string(province))["name"]},
                    {"alliance_tag", alliance ? alliance["tag"].text() : std::string()},
                    {"alliance_name", alliance ? alliance["name"].text() : std::string()}};
    const Value stats = statsOf(call.kingdom, userId);
    for (const char* name : kCounted)
        answer.set(name, stats[name].number(0));
    if (heroId != 0)
        answer.set("hero_id", heroId);
    answer.set("win_lose_ratio", ratio(stats["battles_won"].number(0), stats["battles_lost"].number(0)));
    answer.set("troops_ratio", ratio(stats["troops_killed"].number(0), stats["troops_lost"].number(0)));
    return answer;
}

Value getProfile(Call& call) {
    if (call.params["user_id"].isPresent())
        return profileOf(call, call.integer("user_id"));
    const std::string name = call.params["player_name"].text();
    if (name.empty())
        return profileOf(call, call.player.id());
    const int userId = playerNamed(call, name);
    require(userId != 0, "profile_player_not_found");
    return profileOf(call, userId);
}

/// At most this many empires are told of in one call.
constexpr std::size_t kMostEmpiresAsked = 50;

/// What anyone may know of another player's empire, by its key "user_id.empire_id"; a key that names no empire is left
/// out of the answer.
Value otherEmpiresInfo(Call& call) {
    const Value keys = call.json("empire_keys");
    require(keys.isList() && keys.size() <= kMostEmpiresAsked, "error_request_failed");
    Value answer = Value::map();
    for (const Value& key : keys.items()) {
        const std::string text = key.text();
        const std::size_t dot = text.find('.');
        if (dot == std::string::npos)
            continue;
        const int userId = Value(text.substr(0, dot)).integer();
        Player* player = userId > 0 ? Alliances::playerOf(call, userId) : nullptr;
        const Value empire = player ? player->record("empire", "1") : Value();
        if (!empire || empire["empire_id"].integer(1) != Value(text.substr(dot + 1)).integer())
            continue;
        const Value alliance = Alliances::allianceOf(call, userId);
        answer.set(Key(text), {{"user_id", userId},
                               {"empire_id", empire["empire_id"].integer(1)},
                               {"name", empire["name"]},
                               {"power", empire["power"].number(0)},
                               {"level", std::max(1, strongholdLevel(call, *player))},
                               {"profile_image_idx", empire["profile_image_idx"].integer(1)},
                               {"home_province_id", empire["home_province_id"]},
                               {"alliance_tag", alliance ? alliance["tag"].text() : std::string()},
                               {"alliance_name", alliance ? alliance["name"].text() : std::string()}});
    }
    return answer;
}

} // namespace

void ProfileStats::countBattle(Kingdom& kingdom, const BattleReport& report) {
    if (report.result == BattleResult::Draw)
        return;
    const bool attackerWon = report.result == BattleResult::AttackerWon;
    const double attackerLost = lostBy(report.attacker);
    const double defenderLost = lostBy(report.defender);
    if (report.attackerId != 0)
        add(kingdom, report.attackerId,
            {{attackerWon ? "battles_won" : "battles_lost", 1},
             {attackerWon ? "attacks_won" : "attacks_lost", 1},
             {"troops_killed", defenderLost},
             {"troops_lost", attackerLost}});
    if (report.defenderId != 0)
        add(kingdom, report.defenderId,
            {{attackerWon ? "battles_lost" : "battles_won", 1},
             {attackerWon ? "defenses_lost" : "defenses_won", 1},
             {"troops_killed", attackerLost},
             {"troops_lost", defenderLost}});
}

void ProfileStats::countScouting(Kingdom& kingdom, int scoutId) {
    add(kingdom, scoutId, {{"players_scouted", 1}});
}

void addProfileRules(Rules& rules) {
    rules.actions["profile/get_player_info"] = getProfile;
    rules.actions["empire/get_other_empires_info"] = otherEmpiresInfo;
}

} // namespace veldrane::sandbox
