#include "sandbox/rules/AllRules.h"
#include "sandbox/rules/Alliances.h"
#include "sandbox/rules/CityRules.h"
#include "sandbox/rules/DueIndex.h"
#include "sandbox/rules/Inventory.h"
#include "sandbox/rules/ProfileStats.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace veldrane::sandbox {

using namespace Alliances;

namespace {

constexpr std::string_view kResearchClass = "AllianceResearch";
constexpr std::string_view kBonusClass = "alliancebonus";
const std::string kNotMember = "alliance_error_not_member";
/// Researches of one alliance that may run at once.
constexpr int kResearchMax = 1;

/// The running upgrades, filed by the time that they end.
const DueIndex& researchDue() {
    static const DueIndex index("alliance_research", "ends", "alliance_research_due", [](const Value& record) {
        return record["alliance_id"].text() + "." + record["research_id"].text();
    });
    return index;
}

bool isRunning(const Value& record) {
    return record["ends"].truthy();
}

int runningCount(Call& call, const Value& alliance) {
    int running = 0;
    for (const Value& record : call.kingdom.records("alliance_research", alliance["id"].text() + "."))
        running += isRunning(record);
    return running;
}

/// The donation limit that applies to a research: its category's own, else the one of the member's rank.
Value donationLimitOf(Call& call, const Value& research, const Value& member) {
    const Value byCategory = call.findRow("AllianceResearchCategoryLimit", "category", research["research_category"]);
    std::string uid = byCategory["limit"].text();
    if (uid.empty()) {
        for (const Value& rank : call.content.sheet("AllianceRank").items())
            if (rank["rank"].integer() == member["rank"].integer())
                uid = rank["alliance_research_limit_uid"].text();
    }
    return uid.empty() ? Value() : call.findRow("AllianceResearchLimit", "uid", uid);
}

/// The share of a level's cost that one donation pays: the level's own share, at most all of it, scaled by the bonus
/// of the alliance's province as the donor sees it, the same that the donation button shows.
double donationShare(Call& call, const Value& alliance, const Value& level) {
    const Value sheet = constant(call, "ALLIANCE_RESEARCH_DONATION_PERCENT");
    double share = sheet.isPresent() ? sheet.number() : 1;
    if (level["donation_percent"].number() > 0)
        share = level["donation_percent"].number();
    const Value bonuses = call.player.record("provincebonus", std::to_string(provinceOf(call, alliance)));
    return std::max(0.0,
                    std::clamp(share, 0.0, 1.0) * (1 + bonuses["alliance_donate_multiplier_test_bonus"].number(0)));
}

/// The items that members give toward a level, which the level asks for among its requirements.
std::vector<std::string> donatedItemsOf(Call& call, const Value& level) {
    std::vector<std::string> items;
    for (const auto& [uid, count] : level["requirements"].fields())
        if (count.number() > 0 && call.findRow("FavorItem", "uid", uid).isPresent())
            items.push_back(uid);
    return items;
}

void shareWithMembers(Call& call, const Value& alliance, const std::string& key, const Value& record) {
    sendToMembers(call, alliance, kResearchClass, key, record);
}

/// What the reached levels of the alliance's researches give: each research the benefit of its last level reached.
Value bonusesOf(Call& call, const Value& alliance) {
    Value totals = Value::map();
    for (const Value& record : call.kingdom.records("alliance_research", alliance["id"].text() + ".")) {
        const int level = completedResearchLevel(record);
        const Value research = call.findRow("Research", "id", record["research_id"]);
        const Value entry = level >= 1 ? research["levels"].at(static_cast<std::size_t>(level) - 1) : Value();
        for (const auto& [uid, value] : entry["benefit"].fields())
            totals.set(uid, totals[uid].number() + value.number());
    }
    return totals;
}

/// A member holds the alliance's bonuses under the alliance's id, whole: a table sent replaces the one before.
void giveBonuses(Player& player, const std::string& key, const Value& totals) {
    if (deepEqual(totals, player.record(kBonusClass, key)))
        return;
    player.remove(kBonusClass, key);
    if (!totals.empty())
        player.set(kBonusClass, key, totals);
}

void shareBonusesWithMembers(Call& call, const Value& alliance) {
    const Value totals = bonusesOf(call, alliance);
    eachMember(call, alliance, [&](Player& player) { giveBonuses(player, alliance["id"].text(), totals); });
}

/// One donation of a resource or of items toward the next level of one of the alliance's researches. It counts once
/// against the member's donation limit; when every cost of the level is paid the research reaches that level.
Value donate(Call& call) {
    const Value alliance = allianceOf(call, call.player.id());
    require(alliance.isPresent(), kNotMember);
    const Value member = memberOf(call, alliance, call.player.id());
    const Value research = call.findRow("Research", "id", call.integer("research_id"));
    require(research.isPresent() && research["scope"] == "alliance", "research_error_unknown");
    const std::string key = alliance["id"].text() + "." + research["id"].text();
    Value record = call.kingdom.record("alliance_research", key);
    require(!isRunning(record), "alliance_research_error_busy");
    require(runningCount(call, alliance) < kResearchMax, "research_error_queue_full");
    const int level = record["level"].integer();
    const Value next = research["levels"].at(static_cast<std::size_t>(level));
    require(next.isPresent(), "research_error_max_level");
    const std::string uid = call.text("uid");
    // Resources are the level's costs; items it asks for stand among its requirements.
    const bool isItem = call.findRow("FavorItem", "uid", uid).isPresent();
    const double cost = isItem ? next["requirements"][Key(uid)].number() : next["costs"][Key(uid)].number();
    require(cost > 0, "alliance_research_error_not_donatable");
    const double donated = record["donations"][Key(uid)].number();
    require(donated < cost, "alliance_research_error_already_donated");

    const Value limit = donationLimitOf(call, research, member);
    require(limit.isPresent(), "alliance_research_error_no_limit");
    const Value buff = call.row("Buff", "uid", limit["buff_uid"]);
    const std::string counterKey = kCityKey + "." + buff["id"].text();
    Value counter = call.player.record("citybuff", counterKey);
    if (counter["end_time"].number() <= call.now)
        counter = {{"buff_id", buff["id"]},
                   {"status", 1},
                   {"start_time", call.now},
                   {"end_time", call.now + limit["duration_secs"].number()},
                   {"used", 0}};
    require(counter["used"].integer() < limit["max_limit"].integer(), "alliance_research_error_limit_reached");

    const double amount = std::min(cost - donated, std::ceil(cost * donationShare(call, alliance, next)));
    if (isItem)
        takeItems(call, uid, amount);
    else
        charge(call, {{uid, amount}});
    counter.set("used", counter["used"].integer() + 1);
    call.player.set("citybuff", counterKey, counter);
    ProfileStats::countDonation(call.kingdom, call.player.id(),
                                research["research_category"] == "research_alliance_territory", amount);

    Value donations = record["donations"].isTable() ? record["donations"] : Value::map();
    donations.set(Key(uid), donated + amount);
    bool paid = true;
    for (const auto& [costUid, costAmount] : next["costs"].fields())
        paid = paid && donations[costUid].number() >= costAmount.number();
    for (const std::string& item : donatedItemsOf(call, next))
        paid = paid && donations[Key(item)].number() >= next["requirements"][Key(item)].number();
    const bool marked = record["marked_important"].truthy();
    record = {{"alliance_id", alliance["id"]},
              {"research_id", research["id"]},
              {"level", paid ? level + 1 : level},
              {"donations", paid ? Value::map() : donations},
              {"start_time", record["start_time"].number()},
              {"completion_time", record["completion_time"].number()}};
    if (marked)
        record.set("marked_important", true);
    if (paid) {
        // The level's research starts as its last cost is paid; one that takes no time is reached at once.
        const double seconds = std::max(0.0, next["research_time"].number());
        record.set("start_time", call.now);
        record.set("completion_time", call.now + seconds);
        if (seconds > 0) {
            record.set("starts", call.now);
            record.set("ends", call.now + seconds);
        }
    }
    call.kingdom.set("alliance_research", key, record);
    if (isRunning(record))
        researchDue().file(call.kingdom, record);
    shareWithMembers(call, alliance, key, record);
    shareBonusesWithMembers(call, alliance);
    return Value::map();
}

/// A leader of the alliance marks one of its researches as the one that members should give to first. One research
/// holds the mark at a time: it leaves the one that held it.
Value markImportant(Call& call) {
    const Value alliance = allianceOf(call, call.player.id());
    require(alliance.isPresent(), kNotMember);
    require(rankAllows(call, memberOf(call, alliance, call.player.id())["rank"].integer(), "disband"),
            "alliance_error_no_permission");
    const Value research = call.findRow("Research", "id", call.integer("research_id"));
    require(research.isPresent() && research["scope"] == "alliance", "research_error_unknown");
    const std::string key = alliance["id"].text() + "." + research["id"].text();
    for (Value record : call.kingdom.records("alliance_research", alliance["id"].text() + ".")) {
        const std::string other = alliance["id"].text() + "." + record["research_id"].text();
        if (other == key || !record["marked_important"].truthy())
            continue;
        record.set("marked_important", false);
        // The kingdom keeps no cleared field, while the members must be told that it is cleared.
        const Value told = deepCopy(record);
        call.kingdom.set("alliance_research", other, record);
        shareWithMembers(call, alliance, other, told);
    }
    Value record = call.kingdom.record("alliance_research", key);
    if (!record["research_id"].isPresent())
        record = {{"alliance_id", alliance["id"]}, {"research_id", research["id"]}, {"level", 0}};
    record.set("marked_important", true);
    call.kingdom.set("alliance_research", key, record);
    shareWithMembers(call, alliance, key, record);
    return Value::map();
}

/// Gives the member back the donations of the limit that the rank sets, once some of them are spent.
Value resetDonationLimit(Call& call) {
    const Value alliance = allianceOf(call, call.player.id());
    require(alliance.isPresent(), kNotMember);
    const Value member = memberOf(call, alliance, call.player.id());
    const Value limit = donationLimitOf(call, Value::map(), member);
    require(limit.isPresent(), "alliance_research_error_no_limit");
    const std::string counterKey = kCityKey + "." + call.row("Buff", "uid", limit["buff_uid"])["id"].text();
    const Value counter = call.player.record("citybuff", counterKey);
    require(counter["end_time"].number() > call.now && counter["used"].integer() > 0,
            "alliance_research_donation_reset_empty");
    const Value item = consumeItems(call, {"AllianceResearchDonationLimitReset"});
    call.player.set("citybuff", counterKey, {{"used", 0}});
    return {{"item_id", item["id"]}, {"item_count", 1}};
}

/// The level is reached: the upgrade no longer runs, and its times stay as those of the last one, which no longer
/// holds a place in the queue.
void complete(Call& call, Value record) {
    researchDue().unfile(call.kingdom, record);
    const std::string key = record["alliance_id"].text() + "." + record["research_id"].text();
    record.set("starts", false);
    record.set("ends", false);
    record.set("start_time", record["completion_time"].number());
    // The kingdom keeps no cleared field, while the members must be told that it is cleared.
    const Value told = deepCopy(record);
    call.kingdom.set("alliance_research", key, record);
    const Value alliance = call.kingdom.record("alliance", told["alliance_id"].text());
    shareWithMembers(call, alliance, key, told);
    shareBonusesWithMembers(call, alliance);
}

void finishDueResearch(Kingdom& kingdom, ContentServer& content, const Rules& rules, double now) {
    for (const Value& record : researchDue().due(kingdom, now)) {
        const Value alliance = kingdom.record("alliance", record["alliance_id"].text());
        Player* leader = alliance.isPresent() ? kingdom.player(alliance["leader_id"].integer()) : nullptr;
        if (!leader || !isRunning(record)) {
            researchDue().unfile(kingdom, record);
            continue;
        }
        Call call{.player = *leader, .kingdom = kingdom, .content = content, .now = now, .rules = &rules};
        complete(call, record);
    }
}

/// The bars of the alliance's running researches offer their speed-ups.
void openSpeedups(Call& call, Value&) {
    constexpr const char* kSpeedupFeature = "AllianceResearchSpeedupFeature";
    if (!call.player.isBot() && !call.player.record("GameFeatureCohort", "Global")[kSpeedupFeature].truthy())
        call.player.set("GameFeatureCohort", "Global", {{kSpeedupFeature, call.now}});
}

} // namespace

void Alliances::speedUpAllianceResearch(Call& call, int researchId, double seconds) {
    const Value alliance = allianceOf(call, call.player.id());
    require(alliance.isPresent(), kNotMember);
    const std::string key = alliance["id"].text() + "." + std::to_string(researchId);
    Value record = call.kingdom.record("alliance_research", key);
    require(isRunning(record) && record["ends"].number() > call.now, "research_error_no_work");
    // The upgrade keeps its start, by which its members tell a later word about it from an earlier one.
    for (const Key time : {"ends"_k, "completion_time"_k})
        record.set(time, record[time].number() - seconds);
    if (record["ends"].number() <= call.now) {
        complete(call, record);
        return;
    }
    call.kingdom.set("alliance_research", key, record);
    researchDue().file(call.kingdom, record);
    shareWithMembers(call, alliance, key, record);
}

namespace Alliances {

int completedResearchLevel(const Value& record) {
    return record["level"].integer() - (isRunning(record) ? 1 : 0);
}

void shareResearchWith(Call& call, const Value& alliance, Player& player, bool joined) {
    for (const Value& record : call.kingdom.records("alliance_research", alliance["id"].text() + ".")) {
        const std::string key = alliance["id"].text() + "." + record["research_id"].text();
        if (joined)
            player.set(kResearchClass, key, record);
        else
            player.remove(kResearchClass, key);
    }
    giveBonuses(player, alliance["id"].text(), joined ? bonusesOf(call, alliance) : Value::map());
}

} // namespace Alliances

void addAllianceResearchRules(Rules& rules) {
    rules.actions["allianceresearch/donate"] = donate;
    rules.actions["allianceresearch/mark_important"] = markImportant;
    rules.actions["research_inventory/use_alliance_research_donation_reset_limit"] = resetDonationLimit;
    rules.onKingdomTick.push_back(finishDueResearch);
    rules.onLogin.push_back(openSpeedups);
}

} // namespace veldrane::sandbox
