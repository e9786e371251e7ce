/*
 * Answers requests about players' profiles and empires, and keeps the running counts that a
 * profile shows. The ProfileStats functions write into one player_stats row per player: counts go
 * through add, which sums onto the stored value, while the last raider's id is set outright.
 * profileOf reads that row back through statsOf and joins it with the player's own records,
 * alliance, power and comments. Comments live in a table of their own, but the time of a player's
 * last one sits in the commenter's player_stats row. The request handlers are reached through
 * addProfileRules, which enters them in the rules' action table.
 */
#include "sandbox/rules/AllRules.h"
#include "sandbox/rules/Alliances.h"
#include "sandbox/rules/CityRules.h"
#include "sandbox/rules/PlayerNames.h"
#include "sandbox/rules/ProfileStats.h"
#include "sandbox/rules/TextBounds.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <vector>

namespace veldrane::sandbox {

namespace {

// One row per player, keyed by the user id as text. Counts, traded resources, the last raider and
// the time of the last comment share it, so a new field needs a name that none of them uses.
constexpr const char* kTable = "player_stats";

/// The counts that the sandbox keeps. Of the other statistics of a profile, some are worked out when it is asked for
/// (power, heroes); the resources traded are counted by resource; the rest belong to features that the kingdom lacks
/// (vassals, heroic monsters) and show 0.
constexpr const char* kCounted[] = {"battles_won",
                                    "battles_lost",
                                    "attacks_won",
                                    "attacks_lost",
                                    "defenses_won",
                                    "defenses_lost",
                                    "troops_killed",
                                    "troops_lost",
                                    "traps_killed",
                                    "traps_lost",
                                    "players_scouted",
                                    "troops_hospitalized",
                                    "enemies_hospitalized",
                                    "cities_destroyed",
                                    "my_cities_destroyed",
                                    "monsters_killed",
                                    "alliance_research_donation_count",
                                    "alliance_research_donation_amounts_total",
                                    "alliance_territory_donation_count",
                                    "alliance_territory_donation_amounts_total"};
/// The ending of the count of a resource traded, after the resource's internal name.
constexpr const char* kTraded = "_traded";
/// Kept beside the counts, and never shown.
constexpr const char* kLastRaider = "last_raider_id";

// A player without a row gets an empty map, so callers can look up a name and fall back to 0
// without testing for the row first.
Value statsOf(Kingdom& kingdom, int userId) {
    const Value stored = kingdom.record(kTable, std::to_string(userId));
    return stored ? stored : Value::map();
}

// Adds to the stored counts instead of replacing them. User id 0 stands for no player, which lets
// callers pass an unknown foe or raider without a check of their own.
void add(Kingdom& kingdom, int userId, const Value& counts) {
    if (userId == 0)
        return;
    Value stats = statsOf(kingdom, userId);
    // Holds only the names being raised, each with its new sum: a stored 7 and a count of 3 give
    // 10. Writing just these relies on set keeping the row's other fields, such as the last
    // raider.
    Value changed = Value::map();
    for (const auto& [name, count] : counts.fields())
        changed.set(name, stats[name].number(0) + count.number());
    kingdom.set(kTable, std::to_string(userId), changed);
}

// Traps are kept apart from troops because they feed counts of their own, traps_killed and
// traps_lost.
struct Losses {
    double troops = 0;
    double traps = 0;
};

/// What one side lost, from the report's `{"troops": {unit: {sent, lost, survived}}}`.
Losses lostBy(const Call& call, const Value& side) {
    // Both sums stay 0 when the side is no table or carries no troops table, so such a side still
    // takes part in the count with no losses.
    Losses lost;
    if (const Value troops = side.isTable() ? side["troops"] : Value(); troops.isTable())
        for (const auto& [unitId, unitTroops] : troops.fields()) {
            if (!unitTroops.isTable())
                continue;
            // The report keys its units by id as text, while the Unit sheet is searched by a
            // number, hence the conversion. A unit whose row has any other deployment group counts
            // as troops.
            const bool trap =
                call.findRow("Unit", "id", Value(std::string(unitId)).integer())["deployment_group"] == "trap";
            (trap ? lost.traps : lost.troops) += unitTroops["lost"].number(0);
        }
    return lost;
}

// Sums over the units, whatever their ids; an empty map gives 0, which countWounded takes as
// nothing to record.
double total(const Value& counts) {
    double sum = 0;
    for (const auto& [key, count] : counts.fields())
        sum += count.number(0);
    return sum;
}

// Rounds to two decimals: 7 won and 3 lost give 2.33. With no losses there is nothing to divide
// by, so 5 won and 0 lost give 5.
double ratio(double won, double lost) {
    return lost > 0 ? std::round(won / lost * 100) / 100 : won;
}

/// Comments that other players leave on a profile: the newest are kept, each of a bounded length, and a player may
/// leave one at a time only after a pause.
constexpr const char* kComments = "profile_comment";
// Counts the new comment too, so addComment keeps at most 19 of the older ones beside it.
constexpr std::size_t kCommentsKept = 20;
// In seconds, the unit of call.now. It is measured from the commenter's last comment on any
// profile, not on this one alone.
constexpr double kCommentPause = 5;

// Text of nothing but white space becomes empty, which addComment then refuses. That case is split
// off because substr throws when its start is npos.
std::string trimmed(const std::string& text) {
    const std::size_t first = text.find_first_not_of(" \t\r\n");
    return first == std::string::npos ? std::string()
                                      : text.substr(first, text.find_last_not_of(" \t\r\n") - first + 1);
}

/// The profile's comments, newest first.
std::vector<Value> commentsOf(Kingdom& kingdom, int userId) {
    // The dot closes the user id in the key prefix, so that player 1 does not also match the
    // comments of player 12.
    std::vector<Value> comments = kingdom.records(kComments, std::to_string(userId) + ".");
    // Sorts by the id as a number, since as text 9 would come before 10 in descending order.
    // addComment depends on this order both for the next id and for choosing which comments go.
    std::ranges::sort(comments, std::greater<>(), [](const Value& comment) { return comment["comment_id"].number(); });
    return comments;
}

// Gives 0 when no player bears the name, which getProfile turns into a refusal.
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
    // An empire without a home province of its own is shown in the province where its city stands.
    const int province = empire["home_province_id"].integer(city["map"]["province_id"].integer());
    // Stays 0 when no hero is active, and the answer then has no hero_id at all. Should several be
    // active, the last one in the records wins.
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
                    {"alliance_id", alliance ? alliance["id"].integer() : 0},
                    {"alliance_tag", alliance ? alliance["tag"].text() : std::string()},
                    {"alliance_name", alliance ? alliance["name"].text() : std::string()}};
    // Every name in kCounted gets a value, 0 included, so a new player's profile has the same keys
    // as an old one's.
    const Value stats = statsOf(call.kingdom, userId);
    for (const char* name : kCounted)
        answer.set(name, stats[name].number(0));
    for (const Value& currency : call.content.sheet("Currency").items())
        if (const std::string traded = currency["internal_name"].text() + kTraded;
            !currency["internal_name"].text().empty())
            answer.set(traded, stats[traded].number(0));
    if (heroId != 0)
        answer.set("hero_id", heroId);
    // Built around the profile's player, not the caller, because powerParts works from the call's
    // player; passing the caller's own call would show the viewer's power on someone else's
    // profile.
    const Call theirs{.player = *player, .kingdom = call.kingdom, .content = call.content, .now = call.now};
    const PowerParts power = powerParts(theirs);
    answer.set("building_power", power.buildings);
    answer.set("research_power", power.research);
    answer.set("quests_power", power.quests);
    answer.set("trap_power", power.traps);
    // Heroes that were executed for good stay in the records but no longer count as owned.
    double heroes = 0;
    for (const auto& [key, hero] : player->records("hero").fields())
        heroes += hero["executed_for_good"].truthy() ? 0 : 1;
    answer.set("heroes_owned", heroes);
    Value comments = Value::list();
    for (const Value& comment : commentsOf(call.kingdom, userId))
        comments.push({{"comment_id", comment["comment_id"]},
                       {"commenter",
                        {{"user_id", comment["commenter_id"]},
                         {"empire_id", 1},
                         {"name", Alliances::nameOf(call, comment["commenter_id"].integer())}}},
                       {"comment", comment["comment"]},
                       {"timestamp", comment["timestamp"]}});
    answer.set("comments", comments);
    answer.set("win_lose_ratio", ratio(stats["battles_won"].number(0), stats["battles_lost"].number(0)));
    answer.set("troops_ratio", ratio(stats["troops_killed"].number(0), stats["troops_lost"].number(0)));
    return answer;
}

// A user_id in the request wins over a player_name, and with neither the caller sees their own
// profile.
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

/// Leaves a comment on another player's profile; the oldest beyond the kept number go.
Value addComment(Call& call) {
    // Every check comes before the first write, so a refused comment neither changes the profile
    // nor restarts the commenter's pause.
    const int userId = call.integer("user_id");
    require(userId != call.player.id(), "profile_comment_own");
    require(Alliances::playerOf(call, userId) != nullptr, "profile_player_not_found");
    const std::string text = trimmed(call.params["comment"].text());
    require(!text.empty(), "profile_comment_empty");
    // Bounded after trimming, so that spaces around the text do not use up its allowed length.
    const std::string comment = TextBounds::bounded(TextBounds::kProfileComment, text);
    const Value last = call.kingdom.record("player_stats", std::to_string(call.player.id()))["last_comment_ts"];
    // A player who has never commented has no number stored and passes at once. Otherwise a gap of
    // 4 seconds is refused and one of 5 is let through.
    require(!last.isNumber() || call.now - last.number() >= kCommentPause, "profile_comment_too_fast");
    std::vector<Value> comments = commentsOf(call.kingdom, userId);
    // One above the newest id. The newest comment is never among those removed below, so removing
    // old ones does not free an id for reuse.
    const std::int64_t id = comments.empty() ? 1 : comments.front()["comment_id"].integer64() + 1;
    call.kingdom.set(
        kComments, std::to_string(userId) + "." + std::to_string(id),
        {{"comment_id", id}, {"commenter_id", call.player.id()}, {"comment", comment}, {"timestamp", call.now}});
    // The list was read before the new comment was stored, hence the 1 taken off. With 20 older
    // comments, the one at index 19, the oldest, is removed, which leaves 19 and the new one.
    for (std::size_t old = kCommentsKept - 1; old < comments.size(); ++old)
        call.kingdom.remove(kComments, std::to_string(userId) + "." + comments[old]["comment_id"].text());
    // Goes into the commenter's own statistics row, not the profile owner's, and is what the pause
    // check reads next time.
    call.kingdom.set("player_stats", std::to_string(call.player.id()), {{"last_comment_ts", call.now}});
    return {{"comment_id", id}};
}

/// At most this many empires are told of in one call.
constexpr std::size_t kMostEmpiresAsked = 50;

/// What anyone may know of another player's empire, by its key "user_id.empire_id"; a key that names no empire is left
/// out of the answer.
Value otherEmpiresInfo(Call& call) {
    const Value keys = call.json("empire_keys");
    // The whole request is refused when the list is too long, whereas a single bad key further
    // down is merely skipped.
    require(keys.isList() && keys.size() <= kMostEmpiresAsked, "error_request_failed");
    Value answer = Value::map();
    for (const Value& key : keys.items()) {
        const std::string text = key.text();
        const std::size_t dot = text.find('.');
        if (dot == std::string::npos)
            continue;
        // The key "12.1" splits into user 12 and empire 1. An id of 0 or less is not looked up.
        const int userId = Value(text.substr(0, dot)).integer();
        Player* player = userId > 0 ? Alliances::playerOf(call, userId) : nullptr;
        const Value empire = player ? player->record("empire", "1") : Value();
        // Also covers a player who was not found, since the empire is then empty; past this line
        // player can be dereferenced. An empire record without an id of its own is taken as empire
        // 1.
        if (!empire || empire["empire_id"].integer(1) != Value(text.substr(dot + 1)).integer())
            continue;
        const Value alliance = Alliances::allianceOf(call, userId);
        // Filed under the key exactly as it was asked for, so the caller can match each answer to
        // its request.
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

// Reads any name in the row, including those that profileOf leaves out, such as monsters_hunted.
double ProfileStats::count(Kingdom& kingdom, int userId, const std::string& name) {
    return statsOf(kingdom, userId)[name].number(0);
}

// If the attacker wins, losing 40 troops against 100 troops and 5 traps, the attacker gains a
// battle and an attack won, 100 troops and 5 traps killed and 40 troops lost. The defender gains a
// battle and a defense lost, 40 troops killed, 100 troops lost and 5 traps lost.
void ProfileStats::countBattle(const Call& call, const BattleReport& report) {
    // A draw leaves the whole row alone: its fallen troops and traps are not counted either.
    if (report.result == BattleResult::Draw)
        return;
    const bool attackerWon = report.result == BattleResult::AttackerWon;
    const Losses attackerLost = lostBy(call, report.attacker);
    const Losses defenderLost = lostBy(call, report.defender);
    add(call.kingdom, report.attackerId,
        {{attackerWon ? "battles_won" : "battles_lost", 1},
         {attackerWon ? "attacks_won" : "attacks_lost", 1},
         {"troops_killed", defenderLost.troops},
         {"traps_killed", defenderLost.traps},
         {"troops_lost", attackerLost.troops}});
    add(call.kingdom, report.defenderId,
        {{attackerWon ? "battles_lost" : "battles_won", 1},
         {attackerWon ? "defenses_lost" : "defenses_won", 1},
         {"troops_killed", attackerLost.troops},
         {"troops_lost", defenderLost.troops},
         {"traps_lost", defenderLost.traps}});
}

void ProfileStats::countWounded(Kingdom& kingdom, int ownerId, int foeId, const Value& wounded) {
    const double count = total(wounded);
    // Returns before any write, so a battle that sent nobody to hospital does not create rows of
    // zeros.
    if (count <= 0)
        return;
    add(kingdom, ownerId, {{"troops_hospitalized", count}});
    add(kingdom, foeId, {{"enemies_hospitalized", count}});
}

void ProfileStats::countMonsterKilled(Kingdom& kingdom, int userId) {
    add(kingdom, userId, {{"monsters_killed", 1}});
}

void ProfileStats::countMonsterHunted(Kingdom& kingdom, int userId) {
    add(kingdom, userId, {{"monsters_hunted", 1}});
}

void ProfileStats::countBuildingBuilt(Kingdom& kingdom, int userId) {
    add(kingdom, userId, {{"buildings_built", 1}});
}

// Each new raid replaces the raider noted before. Unknown players and raids on oneself are ignored
// and leave the earlier raider in place.
void ProfileStats::noteRaider(Kingdom& kingdom, int ownerId, int raiderId) {
    if (ownerId != 0 && raiderId != 0 && ownerId != raiderId)
        kingdom.set(kTable, std::to_string(ownerId), {{kLastRaider, raiderId}});
}

void ProfileStats::countCityDestroyed(Kingdom& kingdom, int ownerId) {
    add(kingdom, ownerId, {{"my_cities_destroyed", 1}});
    // Has to be read before the field is cleared below. With no raider noted it is 0, and add then
    // credits nobody.
    const int raider = statsOf(kingdom, ownerId)[kLastRaider].integer(0);
    add(kingdom, raider, {{"cities_destroyed", 1}});
    // Without this, one raid would be credited again when the same owner loses another city.
    kingdom.set(kTable, std::to_string(ownerId), {{kLastRaider, false}});
}

void ProfileStats::countScouting(Kingdom& kingdom, int scoutId) {
    add(kingdom, scoutId, {{"players_scouted", 1}});
}

// Each call is one donation whatever its size: amounts of 50 and 30 raise the count by 2 and the
// total by 80.
void ProfileStats::countDonation(Kingdom& kingdom, int userId, bool territory, double amount) {
    if (territory)
        add(kingdom, userId,
            {{"alliance_territory_donation_count", 1}, {"alliance_territory_donation_amounts_total", amount}});
    else
        add(kingdom, userId,
            {{"alliance_research_donation_count", 1}, {"alliance_research_donation_amounts_total", amount}});
}

// The name is joined with the same ending that profileOf uses to look it up, so both must change
// together. An internal name missing from the Currency sheet would be counted but not shown.
void ProfileStats::countTraded(Kingdom& kingdom, int userId, const std::string& internalName, double amount) {
    add(kingdom, userId, {{internalName + kTraded, amount}});
}

void addProfileRules(Rules& rules) {
    rules.actions["profile/get_player_info"] = getProfile;
    rules.actions["profile/add_comment"] = addComment;
    rules.actions["empire/get_other_empires_info"] = otherEmpiresInfo;
}

} // namespace veldrane::sandbox
