#include "base/Strings.h"
#include "sandbox/rules/AllRules.h"
#include "sandbox/rules/Alliances.h"
#include "sandbox/rules/CityJobs.h"
#include "sandbox/rules/CityRules.h"
#include "sandbox/rules/DueIndex.h"
#include "sandbox/rules/MapRules.h"
#include "sandbox/rules/TextBounds.h"
#include "sandbox/rules/Wonders.h"
#include "sandbox/rules/WorldLayout.h"

#include <algorithm>
#include <cctype>
#include <string>
#include <vector>

namespace veldrane::sandbox {

namespace Alliances {

std::string topicOf(const Value& allianceId) {
    return "alliance." + allianceId.text();
}

Value constant(Call& call, const std::string& key) {
    return call.content.sheet("AllianceSheetConstants")[Key(key)];
}

Value allianceOf(Call& call, int userId) {
    const Value membership = call.kingdom.record("membership", std::to_string(userId));
    const int id = membership["alliance_id"].integer();
    return id > 0 ? call.kingdom.record("alliance", std::to_string(id)) : Value();
}

std::string chatbotNameOf(const Value& alliance) {
    const std::string name = alliance["chatbot_name"].text();
    return name.empty() ? "Herald of " + alliance["tag"].text() : name;
}

std::string welcomeMessageOf(const Value& alliance) {
    const std::string message = alliance["welcome_message"].text();
    return message.empty() ? "Welcome to " + alliance["name"].text() + "! Help each other, and ask in here." : message;
}

Value memberOf(Call& call, const Value& alliance, int userId) {
    return call.kingdom.record("alliance_member", alliance["id"].text() + "." + std::to_string(userId));
}

std::vector<Value> membersOf(Call& call, const Value& alliance) {
    return call.kingdom.records("alliance_member", alliance["id"].text() + ".");
}

void eachMember(Call& call, const Value& alliance, const std::function<void(Player&)>& apply) {
    for (const Value& member : membersOf(call, alliance))
        if (Player* player = playerOf(call, member["user_id"].integer()))
            apply(*player);
}

void sendToMembers(Call& call, const Value& alliance, Key classKey, Key recordKey, const Value& record) {
    eachMember(call, alliance, [&](Player& player) {
        if (record.isPresent())
            player.set(classKey, recordKey, record);
        else
            player.remove(classKey, recordKey);
    });
}

Value empireOf(Call& call, int userId) {
    Player* player = userId == call.player.id() ? &call.player : call.kingdom.player(userId);
    return player ? player->record("empire", "1") : Value();
}

std::string nameOf(Call& call, int userId) {
    return empireOf(call, userId)["name"].text();
}

std::pair<std::string, std::string> freeIdentity(Call& call, std::string_view name, std::string_view tag,
                                                 const Value& except) {
    const std::string kept = TextBounds::bounded(TextBounds::kAllianceName, name);
    const std::string upperTag = strings::upper(TextBounds::bounded(TextBounds::kAllianceTag, tag));
    for (const Value& other : call.kingdom.records("alliance")) {
        if (except && other["id"] == except["id"])
            continue;
        require(TextBounds::nameKey(other["tag"].text()) != TextBounds::nameKey(upperTag), "alliance_error_tag_taken");
        require(TextBounds::nameKey(other["name"].text()) != TextBounds::nameKey(kept), "alliance_error_name_taken");
    }
    return {kept, upperTag};
}

int provinceOf(Call& call, const Value& alliance) {
    return empireOf(call, alliance["leader_id"].integer())["home_province_id"].integer(WorldLayout::kHomeProvince);
}

Player* playerOf(Call& call, int userId) {
    return userId == call.player.id() ? &call.player : call.kingdom.player(userId);
}

void tellPlayer(Call& call, int userId, const std::string& event, const Value& payload) {
    if (Player* player = playerOf(call, userId))
        player->pushEvent(event, payload);
}

} // namespace Alliances

namespace {

using namespace Alliances;

constexpr int kLowestRank = 1;
constexpr int kLeaderRank = 5;
constexpr int kMaxMembers = 100;
constexpr int kDefaultHelpMax = 5;
constexpr double kDefaultHelpSeconds = 60;
constexpr double kDefaultHelpLoyalty = 10;
constexpr double kHelpCurrencyTimeSpan = 86400;
constexpr int kJoinListLength = 10;

const std::string kNotMember = "alliance_error_not_member";
/// A player's application to a closed alliance, by the player's id and the alliance's.
constexpr const char* kApplication = "alliance_application";

std::string applicationKey(int userId, const Value& allianceId) {
    return std::to_string(userId) + "." + allianceId.text();
}
constexpr const char* kAllianceStats = "AllianceStats";
/// The alliance and power with which the player last shared its alliance's statistics.
constexpr const char* kStatsSeen = "alliance_stats_seen";

/// The alliance as its member sees it: the pushed record of the client.
Value recordFor(Call& call, const Value& alliance, int userId) {
    if (!alliance)
        return Value::map();
    double power = 0;
    const std::vector<Value> members = membersOf(call, alliance);
    for (const Value& member : members)
        power += empireOf(call, member["user_id"].integer())["power"].number();
    const int leader = alliance["leader_id"].integer();
    return {{"alliance_id", alliance["id"]},
            {"name", alliance["name"]},
            {"tag", alliance["tag"]},
            {"description", alliance["description"].text()},
            {"chatbot_name", chatbotNameOf(alliance)},
            {"welcome_message", welcomeMessageOf(alliance)},
            {"language", alliance["language"]},
            {"emblem", {{"image", "emblem_" + std::to_string(alliance["emblem_id"].integer(1)) + ".svg"}}},
            {"color", alliance["emblem_id"].integer(1)},
            {"size", static_cast<int>(members.size())},
            {"owner_member_id", leader},
            {"owner_name", nameOf(call, leader)},
            {"province_id", provinceOf(call, alliance)},
            {"is_premade", false},
            {"member_rank", memberOf(call, alliance, userId)["rank"]},
            {"last_battlemark_access_ts", memberOf(call, alliance, userId)["last_battlemark_access_ts"].number()},
            {"power", power},
            {"gift_level", alliance["gift_level"].integer(1)},
            {"gift_level_start", 0},
            {"gift_level_progress", alliance["gift_points"].integer()},
            {"gift_level_end", constant(call, "GIFT_LEVEL_POINTS").integer(1000)},
            {"loyalty_chat_count", alliance["loyalty_chat_stash"].integer(0)},
            {"last_loyalty_chat_time", alliance["last_loyalty_chat_time"].number(0)},
            {"wonders_owned", Wonders::ownedBy(call, alliance["id"].integer())}};
}

/// Another member's open help, as the member list shows it.
std::string descriptionOf(int helpType) {
    switch (helpType) {
    case kResearchHelp: return "alliance_help_description_research";
    case kHospitalHelp: return "alliance_help_description_healing";
    default: return "alliance_help_description_building";
    }
}

Value helpEntry(Call& call, const Value& help) {
    const int owner = help["user_id"].integer();
    return {{"help_id", help["help_id"].text()},
            {"user_id", owner},
            {"help_type", help["help_type"]},
            {"item_id", help["item_id"]},
            {"help_count", help["help_count"]},
            {"help_max", help["help_max"]},
            {"help_name", nameOf(call, owner)},
            {"rank", memberOf(call, allianceOf(call, owner), owner)["rank"]},
            {"description",
             {{"key", descriptionOf(help["help_type"].integer())}, {"dict", {{"name", nameOf(call, owner)}}}}}};
}

/// The running timer that a help is for: a building's work in its slot, a research or the city's healing.
struct Job {
    Player* owner = nullptr;
    std::string table;
    std::string key;
    Value record;
};

Job jobOf(Call& call, const Value& help) {
    const int userId = help["user_id"].integer();
    Player* owner = userId == call.player.id() ? &call.player : call.kingdom.player(userId);
    if (!owner)
        return {};
    Job job{.owner = owner};
    switch (help["help_type"].integer()) {
    case kBuildingHelp:
        job.table = "building";
        job.key = kCityKey + "." + help["item_id"].text();
        break;
    case kResearchHelp:
        job.table = "research";
        job.key = help["item_id"].text();
        break;
    case kHospitalHelp:
        job.table = "healing";
        job.key = kCityKey;
        break;
    default: return {};
    }
    job.record = owner->record(job.table, job.key);
    // The city heals at one place at a time, which the help names.
    if (job.table == "healing" && job.record["location"].integer() != help["item_id"].integer())
        return {};
    if (!job.record["ends"] || job.record["ends"].number() <= call.now)
        return {};
    // A help names the job that it was asked for; the next job in the same slot, research or place is another.
    if (help["job_id"].isPresent() && help["job_id"] != job.record["job_id"])
        return {};
    return job;
}

/// Takes the seconds off the job's end, and off its completion where the record keeps one; answers the new end.
double shortenJob(Call& call, const Job& job, double seconds) {
    const double ends = std::max(call.now, job.record["ends"].number() - seconds);
    Value change = {{"ends", ends}};
    if (job.record["completion_time"])
        change.set("completion_time", ends);
    job.owner->set(job.table, job.key, change);
    return ends;
}

/// The open helps, filed by the end of the job that each is for, so that a help ends with its job even while its
/// owner is away and nobody lists the alliance's helps.
const DueIndex& helpsDue() {
    static const DueIndex index("alliance_help", "ends", "alliance_help_due", [](const Value& help) {
        return help["alliance_id"].text() + "." + help["help_id"].text();
    });
    return index;
}

/// Ends a help: it leaves every list, and its owner may ask again for the next job.
void finishHelp(Call& call, const Value& help) {
    const std::string allianceId = help["alliance_id"].text();
    helpsDue().unfile(call.kingdom, help);
    call.kingdom.remove("alliance_help", allianceId + "." + help["help_id"].text());
    call.kingdom.publish(topicOf(help["alliance_id"]), "EVENT_ALLIANCE_HELP_FINISHED",
                         {{"help_id", help["help_id"].text()}});
    tellPlayer(call, help["user_id"].integer(), "EVENT_ALLIANCE_HELP_OWNER_COMPLETE",
               {{"help_id", help["help_id"].text()}, {"item_id", help["item_id"]}, {"help_type", help["help_type"]}});
}

} // namespace

/// Ends the helps whose jobs have ended, finished or cancelled: they leave the alliance's lists at once, and the
/// player may ask for the next job in the same place. The player's notes keep the number of each job that asked, by
/// the help's id ("user_type_item"). A help whose job a speed-up has brought forward is filed anew under the job's
/// new end, so that it leaves the lists with its job while the owner is away.
void Alliances::settleOwnHelps(Call& call) {
    Value asked = call.player.notes()["help_asked"];
    if (!asked.isTable() || asked.empty())
        return;
    std::vector<std::string> ended;
    for (const auto& [helpId, jobId] : asked.fields()) {
        const std::vector<std::string> parts = strings::split(helpId, "_");
        if (parts.size() != 3)
            continue;
        const Value help = {{"user_id", call.player.id()},
                            {"help_type", Value(parts[1]).integer()},
                            {"item_id", Value(parts[2]).integer()},
                            {"job_id", jobId}};
        const Job job = jobOf(call, help);
        if (!job.owner) {
            ended.emplace_back(helpId);
            continue;
        }
        const Value alliance = allianceOf(call, call.player.id());
        Value held = alliance ? call.kingdom.record("alliance_help", alliance["id"].text() + "." + helpId) : Value();
        if (held && held["ends"].number() != job.record["ends"].number()) {
            held.set("ends", job.record["ends"]);
            helpsDue().file(call.kingdom, held);
        }
    }
    const Value alliance = ended.empty() ? Value() : allianceOf(call, call.player.id());
    for (const std::string& helpId : ended) {
        asked.set(Key(helpId), {});
        if (!alliance)
            continue;
        if (const Value held = call.kingdom.record("alliance_help", alliance["id"].text() + "." + helpId))
            finishHelp(call, held);
    }
}

namespace {

void endHelpsOfEndedJobs(Call& call) {
    Alliances::settleOwnHelps(call);
}

/// Ends the helps whose jobs have come to their end, whoever's they are and whether their owners play or not.
void endHelpsOfDueJobs(Kingdom& kingdom, ContentServer& content, const Rules& rules, double now) {
    for (Value help : helpsDue().due(kingdom, now)) {
        Player* owner = kingdom.player(help["user_id"].integer());
        if (!owner) {
            // An owner that is no more has no job: the help only leaves the lists.
            helpsDue().unfile(kingdom, help);
            kingdom.remove("alliance_help", help["alliance_id"].text() + "." + help["help_id"].text());
            kingdom.publish(topicOf(help["alliance_id"]), "EVENT_ALLIANCE_HELP_FINISHED",
                            {{"help_id", help["help_id"].text()}});
            continue;
        }
        Call call{.player = *owner, .kingdom = kingdom, .content = content, .now = now, .rules = &rules};
        const Job job = jobOf(call, help);
        if (!job.owner) {
            finishHelp(call, help);
            continue;
        }
        // The job runs on past the time filed, as a help kept from before the filing may: it is filed anew.
        help.set("ends", job.record["ends"]);
        helpsDue().file(kingdom, help);
    }
}

/// The alliance's helps whose jobs are still running; the others are finished on the way.
std::vector<Value> runningHelps(Call& call, const Value& alliance) {
    std::vector<Value> running;
    for (const Value& help : call.kingdom.records("alliance_help", alliance["id"].text() + ".")) {
        if (jobOf(call, help).owner)
            running.push_back(help);
        else
            finishHelp(call, help);
    }
    return running;
}

Value helpLists(Call& call, const Value& alliance) {
    Value own = Value::map();
    Value others = Value::map();
    if (alliance) {
        for (const Value& help : runningHelps(call, alliance)) {
            const bool mine = help["user_id"].integer() == call.player.id();
            const bool helped = help["helpers"][Key(std::to_string(call.player.id()))].truthy();
            if (mine)
                own.set(Key(help["help_id"].text()), helpEntry(call, help));
            else if (!helped)
                others.set(Key(help["help_id"].text()), helpEntry(call, help));
        }
    }
    return {{"user_helps", own}, {"help_requests", others}, {"currencies", Value::map()}};
}

/// A city's tile names its lord's alliance: every map that shows the city hears that it changed.
void republishCity(Call& call) {
    if (const std::optional<WorldLayout::Place> city = WorldLayout::cityPlace(call))
        publishTile(call.kingdom, *city, call.now);
}

void enter(Call& call, Value alliance, int rank, bool firstAlliance) {
    const std::string userId = std::to_string(call.player.id());
    call.kingdom.set(
        "alliance_member", alliance["id"].text() + "." + userId,
        {{"alliance_id", alliance["id"]}, {"user_id", call.player.id()}, {"rank", rank}, {"joined_ts", call.now}});
    call.kingdom.set("membership", userId, {{"alliance_id", alliance["id"]}});
    dropInvitesTo(call, call.player.id());
    for (const Value& application : call.kingdom.records(kApplication, userId + "."))
        call.kingdom.remove(kApplication, applicationKey(call.player.id(), application["alliance_id"]));
    if (call.player.record("stats", "1")["first_alliance_id"].integer(0) == 0)
        call.player.set("stats", "1", {{"first_alliance_id", alliance["id"]}});
    republishCity(call);
    call.kingdom.watch(call.player.id(), topicOf(alliance["id"]), true);
    call.kingdom.publish(
        topicOf(alliance["id"]), "EVENT_ALLIANCE_MEMBER_UPDATE",
        {{"event", "join"}, {"member_id", call.player.id()}, {"member_name", nameOf(call, call.player.id())}});
    // What the alliance already holds reaches a newcomer as it reached those before.
    shareMarksWith(call, alliance, call.player, true);
    shareTerritoryWith(call, alliance, call.player, true);
    shareResearchWith(call, alliance, call.player, true);
    shareGroupWith(call, alliance);
    // The joined popup promises the reward of a first alliance; it is paid with the join.
    if (firstAlliance)
        if (const double reward = constant(call, "FIRST_ALLIANCE_FAVOR_REWARD").number(0); reward > 0)
            credit(call, {{"cur_favor", reward}});
    Value record = recordFor(call, alliance, call.player.id());
    record.set("first_alliance", firstAlliance ? 1 : 0);
    call.player.pushEvent(rank == kLeaderRank && alliance["leader_id"].integer() == call.player.id()
                              ? "EVENT_ALLIANCE_CREATED"
                              : "EVENT_ALLIANCE_JOINED",
                          record);
}

bool isFirstAlliance(Call& call) {
    Value notes = call.player.notes();
    const bool first = !notes["joined_an_alliance"].truthy();
    notes.set("joined_an_alliance", true);
    return first;
}

Value createAlliance(Call& call) {
    require(!allianceOf(call, call.player.id()), "alliance_error_already_member");
    const auto [name, tag] = freeIdentity(call, call.text("name"), call.text("tag"), Value());
    const std::string language = TextBounds::bounded(TextBounds::kAllianceLanguage, call.params["language"].text("en"));
    const std::string description =
        TextBounds::bounded(TextBounds::kAllianceDescription, call.params["description"].text());
    const Value freeLevel = constant(call, "ALLIANCE_FREE_CREATION_SH_LEVEL");
    if (!freeLevel || strongholdLevel(call, call.player) < freeLevel.number()) {
        const double cost = constant(call, "ALLIANCE_START_COST").number();
        if (cost > 0)
            charge(call, {{"cur_favor", cost}});
    }
    Value counter = call.kingdom.record("counter", "alliance");
    int id = counter["next"].integer();
    for (const Value& other : call.kingdom.records("alliance"))
        id = std::max(id, other["id"].integer() + 1);
    call.kingdom.set("counter", "alliance", {{"next", id + 1}});
    const Value alliance = call.kingdom.set("alliance", std::to_string(id),
                                            {{"id", id},
                                             {"name", name},
                                             {"tag", tag},
                                             {"leader_id", call.player.id()},
                                             {"language", language},
                                             {"description", description},
                                             {"emblem_id", call.integer("emblem_id", 1)},
                                             // A new alliance is there to be joined; the kingdom's own may not be.
                                             {"open_to_new_players", true}});
    isFirstAlliance(call);
    enter(call, alliance, kLeaderRank, false);
    return {{"alliance_id", id}};
}

/// An alliance open to new players takes whoever comes by its tag; one that is closed only hears that the player
/// applied, once however often the player asks, and the player joins it only by its invitation.
Value joinByTag(Call& call) {
    require(!allianceOf(call, call.player.id()), "alliance_error_already_member");
    // The chat's action menu names the tag `alliance_tag`, the alliance pages `tag`.
    const std::string tag =
        strings::upper(call.params["alliance_tag"].isPresent() ? call.text("alliance_tag") : call.text("tag"));
    for (const Value& alliance : call.kingdom.records("alliance")) {
        if (strings::upper(alliance["tag"].text()) != tag)
            continue;
        if (!alliance["open_to_new_players"].truthy()) {
            require(static_cast<int>(membersOf(call, alliance).size()) < kMaxMembers, "alliance_error_full");
            const std::string key = applicationKey(call.player.id(), alliance["id"]);
            if (!call.kingdom.record(kApplication, key))
                call.kingdom.set(kApplication, key,
                                 {{"alliance_id", alliance["id"]}, {"user_id", call.player.id()}, {"ts", call.now}});
            return {{"alliance_id", alliance["id"]}, {"applied", 1}, {"name", alliance["name"]}};
        }
        joinAsMember(call, alliance);
        return {{"alliance_id", alliance["id"]}};
    }
    throw Refusal("alliance_error_tag_not_found");
}

/// Hands the leadership to the most senior member who stays, or ends the alliance when none does.
void handOver(Call& call, Value alliance) {
    std::vector<Value> members = membersOf(call, alliance);
    if (members.empty()) {
        call.kingdom.remove("alliance", alliance["id"].text());
        return;
    }
    const auto senior = std::ranges::max_element(members, {}, [](const Value& member) {
        return std::pair(member["rank"].integer(), -member["joined_ts"].number());
    });
    Value heir = *senior;
    heir.set("rank", kLeaderRank);
    alliance.set("leader_id", heir["user_id"]);
    tellPlayer(call, heir["user_id"].integer(), "EVENT_ALLIANCE_RECEIVED_OWNERSHIP", Value::map());
}

/// Takes the call's player out of the alliance: helps, marks, territory, research, group and rallies go with the
/// membership, the others hear of it as `event`, and the player is told by `pushed`.
void depart(Call& call, Value alliance, std::string_view event, const std::string& pushed) {
    const std::string userId = std::to_string(call.player.id());
    for (const Value& help : call.kingdom.records("alliance_help", alliance["id"].text() + "."))
        if (help["user_id"].integer() == call.player.id())
            finishHelp(call, help);
    shareMarksWith(call, alliance, call.player, false);
    shareTerritoryWith(call, alliance, call.player, false);
    shareResearchWith(call, alliance, call.player, false);
    takeGroupFrom(call, alliance, call.player);
    leaveRallies(call, alliance);
    call.kingdom.remove("alliance_member", alliance["id"].text() + "." + userId);
    call.kingdom.remove("membership", userId);
    republishCity(call);
    call.kingdom.watch(call.player.id(), topicOf(alliance["id"]), false);
    if (alliance["leader_id"].integer() == call.player.id())
        handOver(call, alliance);
    call.kingdom.publish(
        topicOf(alliance["id"]), "EVENT_ALLIANCE_MEMBER_UPDATE",
        {{"event", event}, {"member_id", call.player.id()}, {"member_name", nameOf(call, call.player.id())}});
    call.player.pushEvent(pushed, {{"alliance_id", alliance["id"]}});
    if (call.rules)
        for (const Rules::Step& step : call.rules->onLeaveAlliance)
            step(call);
}

/// Another member departs, within the call's transaction, as if that member had called.
void departAs(Call& call, Player& player, const Value& alliance, std::string_view event, const std::string& pushed) {
    Call departing{.player = player,
                   .kingdom = call.kingdom,
                   .content = call.content,
                   .now = call.now,
                   .params = Value::map(),
                   .rules = call.rules,
                   .performed = call.performed};
    depart(departing, alliance, event, pushed);
}

Value leaveAlliance(Call& call) {
    const Value alliance = allianceOf(call, call.player.id());
    require(alliance.isPresent(), kNotMember);
    depart(call, alliance, "leave", "EVENT_ALLIANCE_LEFT");
    return {};
}

/// Whether a rank may do what the sheet's column says: from the lowest rank that has a "Y" upwards.
bool rankMay(Call& call, int rank, const std::string& column) {
    int required = 0;
    for (const Value& row : call.content.sheet("AllianceRank").items())
        if (row[Key(column)] == "Y" && (required == 0 || row["rank"].integer() < required))
            required = row["rank"].integer();
    return rank >= (required == 0 ? kLeaderRank : required);
}

Value changeRank(Call& call) {
    const Value alliance = allianceOf(call, call.player.id());
    require(alliance.isPresent(), kNotMember);
    const int ownRank = memberOf(call, alliance, call.player.id())["rank"].integer();
    Value member = memberOf(call, alliance, call.integer("member_id"));
    require(member.isPresent(), "alliance_error_member_not_found");
    const int from = member["rank"].integer();
    const int to = call.integer("rank");
    const bool promote = to > from;
    require(to != from && to >= kLowestRank && to < ownRank && from < ownRank, "alliance_error_rank_not_allowed");
    require(rankMay(call, ownRank, promote ? "promote" : "demote"), "alliance_error_no_permission");
    member.set("rank", to);
    const Value rankRow = call.findRow("AllianceRank", "rank", to);
    tellPlayer(call, member["user_id"].integer(), promote ? "EVENT_ALLIANCE_PROMOTED" : "EVENT_ALLIANCE_DEMOTED",
               {{"rank_index", to}, {"rank_name", rankRow["name"].text()}});
    call.kingdom.publish(topicOf(alliance["id"]), "EVENT_ALLIANCE_MEMBER_UPDATE",
                         {{"event", promote ? "promote" : "demote"},
                          {"member_id", member["user_id"]},
                          {"member_name", nameOf(call, member["user_id"].integer())}});
    return {};
}

/// A member of a lower rank is sent out of the alliance by one whose rank may kick.
Value kickMember(Call& call) {
    const Value alliance = allianceOf(call, call.player.id());
    require(alliance.isPresent(), kNotMember);
    const int ownRank = memberOf(call, alliance, call.player.id())["rank"].integer();
    const int memberId = call.integer("member_id");
    const Value member = memberOf(call, alliance, memberId);
    Player* player = memberId == call.player.id() ? nullptr : call.kingdom.player(memberId);
    require(member.isPresent() && player != nullptr, "alliance_error_member_not_found");
    require(member["rank"].integer() < ownRank, "alliance_error_rank_not_allowed");
    require(rankMay(call, ownRank, "kick"), "alliance_error_no_permission");
    departAs(call, *player, alliance, "kick", "EVENT_ALLIANCE_KICKED");
    return {};
}

/// The leader, or a rank that may disband, ends the alliance: every other member is taken out of it first, each told
/// that it is gone, and the one who disbanded last, whose leaving removes the alliance itself.
Value disbandAlliance(Call& call) {
    const Value alliance = allianceOf(call, call.player.id());
    require(alliance.isPresent(), kNotMember);
    const int ownRank = memberOf(call, alliance, call.player.id())["rank"].integer();
    require(rankMay(call, ownRank, "disband"), "alliance_error_no_permission");
    for (const Value& member : membersOf(call, alliance)) {
        const int memberId = static_cast<int>(member["user_id"].integer());
        if (memberId == call.player.id())
            continue;
        Player* player = call.kingdom.player(memberId);
        if (player == nullptr) {
            // A membership without its player: nothing to tell, but it must not inherit the alliance.
            call.kingdom.remove("alliance_member", alliance["id"].text() + "." + std::to_string(memberId));
            call.kingdom.remove("membership", std::to_string(memberId));
            continue;
        }
        departAs(call, *player, alliance, "disband", "EVENT_ALLIANCE_DISBANDED");
    }
    depart(call, alliance, "disband", "EVENT_ALLIANCE_DISBANDED");
    return {};
}

Value syncAlliance(Call& call) {
    const Value alliance = allianceOf(call, call.player.id());
    call.player.pushMessage("alliance", recordFor(call, alliance, call.player.id()));
    return {};
}

Value members(Call& call) {
    const Value alliance = allianceOf(call, call.player.id());
    require(alliance.isPresent(), kNotMember);
    Value list = Value::list();
    for (const Value& member : membersOf(call, alliance)) {
        const int userId = member["user_id"].integer();
        const Value empire = empireOf(call, userId);
        list.push({{"user_id", userId},
                   {"name", empire["name"]},
                   {"avatar_id", empire["avatar_id"]},
                   {"image_index", empire["profile_image_idx"].integer(1)},
                   {"adornment_index", empire["adornment_index"].integer(0)},
                   {"power", empire["power"]},
                   {"rank", member["rank"]},
                   {"joined_ts", member["joined_ts"]}});
    }
    return {{"members", list}};
}

Value joinList(Call& call) {
    Value list = Value::list();
    for (const Value& alliance : call.kingdom.records("alliance")) {
        if (static_cast<int>(list.size()) >= kJoinListLength)
            break;
        list.push({{"alliance_id", alliance["id"]},
                   {"name", alliance["name"]},
                   {"tag", alliance["tag"]},
                   {"size", static_cast<int>(membersOf(call, alliance).size())},
                   {"open_to_new_players", alliance["open_to_new_players"].truthy()},
                   {"requested", static_cast<bool>(call.kingdom.record(
                                     kApplication, applicationKey(call.player.id(), alliance["id"])))}});
    }
    return {{"alliances", list}};
}

Value helpList(Call& call) {
    return helpLists(call, allianceOf(call, call.player.id()));
}

Value requestHelp(Call& call) {
    const Value alliance = allianceOf(call, call.player.id());
    require(alliance.isPresent(), kNotMember);
    const int type = call.integer("help_type");
    const int itemId = call.integer("item_id");
    const std::string helpId =
        std::to_string(call.player.id()) + "_" + std::to_string(type) + "_" + std::to_string(itemId);
    Value help = {{"help_id", helpId},
                  {"alliance_id", alliance["id"]},
                  {"user_id", call.player.id()},
                  {"help_type", type},
                  {"item_id", itemId}};
    const Job job = jobOf(call, help);
    require(job.owner != nullptr, "alliance_help_error_not_running");
    const std::string key = alliance["id"].text() + "." + helpId;
    // One job is helped once, even after its help has been used up or sped up.
    const Value jobId = CityJobs::idOf(call, job.record);
    Value asked = call.player.notes()["help_asked"];
    // A help still held for the same slot, research or place was asked for a job that has ended since: the new job
    // asks afresh.
    if (const Value held = call.kingdom.record("alliance_help", key); held && held["job_id"] != jobId)
        finishHelp(call, held);
    require(!call.kingdom.record("alliance_help", key), "alliance_help_error_already_requested");
    require(asked[Key(helpId)] != jobId, "alliance_help_error_already_requested");
    if (!asked.isTable()) {
        asked = Value::map();
        call.player.notes().set("help_asked", asked);
    }
    asked.set(Key(helpId), jobId);
    help.set("job_id", jobId);
    help.set("help_count", 0);
    help.set("help_max", constant(call, "HELP_MAX").integer(kDefaultHelpMax));
    help.set("helpers", Value::map());
    help.set("ts", call.now);
    help.set("ends", job.record["ends"]);
    help = call.kingdom.set("alliance_help", key, help);
    helpsDue().file(call.kingdom, help);
    const Value entry = helpEntry(call, help);
    call.player.pushEvent("EVENT_ALLIANCE_HELP_OWNER_REQUEST_HELP", entry);
    for (const Value& member : membersOf(call, alliance))
        if (member["user_id"].integer() != call.player.id())
            tellPlayer(call, member["user_id"].integer(), "EVENT_ALLIANCE_HELP_REQUESTED", entry);
    return {{"help_id", helpId}};
}

/// The player helps with every help of the alliance that the player has not helped with yet.
Value helpAll(Call& call) {
    const Value alliance = allianceOf(call, call.player.id());
    require(alliance.isPresent(), kNotMember);
    const std::string selfId = std::to_string(call.player.id());
    const Key self(selfId);
    const double seconds = constant(call, "HELP_SECONDS").number(kDefaultHelpSeconds);
    int helped = 0;
    for (Value help : runningHelps(call, alliance)) {
        if (help["user_id"].integer() == call.player.id() || help["helpers"][self].truthy())
            continue;
        const Job job = jobOf(call, help);
        help.set("ends", shortenJob(call, job, seconds));
        helpsDue().file(call.kingdom, help);
        Value helpers = help["helpers"].isTable() ? help["helpers"] : Value::map();
        helpers.set(self, true);
        help.set("helpers", helpers);
        const int count = help["help_count"].integer() + 1;
        help.set("help_count", count);
        ++helped;
        call.kingdom.publish(
            topicOf(alliance["id"]), "EVENT_ALLIANCE_HELPED",
            {{"help_data", {{help["help_id"].text(), {{"help_count", count}, {"helper_user_id", call.player.id()}}}}}});
        if (count >= help["help_max"].integer())
            finishHelp(call, help);
    }
    // Each help earns the helper loyalty, which the alliance's store takes.
    if (const double loyalty = constant(call, "HELP_LOYALTY").number(kDefaultHelpLoyalty); helped > 0 && loyalty > 0)
        credit(call, {{"cur_loyalty", helped * loyalty}});
    return {{"helped", helped}};
}

/// A new period of help currency begins once a day has passed since the last.
Value checkHelpCurrencyTime(Call& call) {
    const Value period = call.player.record("helpcurrencytime", "1");
    if (period["timestamp"].number() + kHelpCurrencyTimeSpan <= call.now)
        call.player.set("helpcurrencytime", "1", {{"timestamp", call.now}});
    return {};
}

void startHelpCurrencyPeriod(Call& call) {
    if (!call.player.record("helpcurrencytime", "1"))
        call.player.set("helpcurrencytime", "1", {{"timestamp", call.now}});
}

/// Gives every member of the alliance that plays from a client its copy of the alliance's statistics, anew.
void shareAllianceStats(Call& call, const Value& alliance) {
    const std::vector<Value> members = membersOf(call, alliance);
    double power = 0;
    for (const Value& member : members)
        power += empireOf(call, member["user_id"].integer())["power"].number();
    const std::string id = alliance["id"].text();
    const Key key(id);
    for (const Value& member : members) {
        Player* player = playerOf(call, member["user_id"].integer());
        // The kingdom has no vassals to hold, so the alliance owns none.
        if (player && !player->isBot() && player->record(kAllianceStats, key)["power"] != power)
            player->set(kAllianceStats, key, {{"power", power}, {"vassal_owned", 0}});
    }
}

/// The members' copies of their alliance's statistics follow the members' power, which grows and falls as they play.
/// A member's turn shares them anew only once its own power or alliance has changed since it last did; a player
/// outside any alliance keeps none, and the alliance that it left counts it no more.
void keepAllianceStats(Call& call) {
    const Value alliance = allianceOf(call, call.player.id());
    const std::string own = alliance ? alliance["id"].text() : std::string();
    const double power = empireOf(call, call.player.id())["power"].number();
    const Value seen = call.player.notes()[kStatsSeen];
    if (seen["alliance_id"].text() == own && seen["power"] == power)
        return;
    if (const std::string former = seen["alliance_id"].text(); !former.empty() && former != own)
        shareAllianceStats(call, {{"id", former}});
    std::vector<std::string> others;
    for (const auto& [key, stats] : call.player.records(kAllianceStats).fields())
        if (key != own)
            others.emplace_back(key);
    for (const std::string& key : others)
        call.player.remove(kAllianceStats, Key(key));
    if (alliance)
        shareAllianceStats(call, alliance);
    call.player.notes().set(kStatsSeen, {{"alliance_id", own}, {"power", power}});
}

/// The player's session hears the alliance's events, and the client gets its record with the login.
void logIn(Call& call, Value&) {
    startHelpCurrencyPeriod(call);
    // The alliance's store sells for loyalty from the item store's own tab.
    constexpr const char* kStoreFeature = "LoyaltyStoreFeature";
    if (!call.player.isBot() && !call.player.record("GameFeatureCohort", "Global")[kStoreFeature].truthy())
        call.player.set("GameFeatureCohort", "Global", {{kStoreFeature, call.now}});
    const Value alliance = allianceOf(call, call.player.id());
    if (alliance)
        call.kingdom.watch(call.player.id(), topicOf(alliance["id"]), true);
    call.player.pushMessage("alliance", recordFor(call, alliance, call.player.id()));
}

// Bots

/// A bot in an alliance asks it for help with one of its running jobs that it has not asked for yet: a building's
/// work, a research or the hospital's healing, as a player may.
void askForHelp(Call& call, Dice& dice) {
    const Value alliance = allianceOf(call, call.player.id());
    require(alliance.isPresent(), kNotMember);
    const Value asked = call.player.notes()["help_asked"];
    std::vector<std::pair<int, int>> unasked;
    const auto consider = [&](int type, int itemId) {
        const Value help = {{"user_id", call.player.id()}, {"help_type", type}, {"item_id", itemId}};
        const Job job = jobOf(call, help);
        const std::string helpId =
            std::to_string(call.player.id()) + "_" + std::to_string(type) + "_" + std::to_string(itemId);
        if (job.owner && asked[Key(helpId)] != CityJobs::idOf(call, job.record))
            unasked.emplace_back(type, itemId);
    };
    for (const auto& [key, building] : call.player.records("building").fields())
        if (building["ends"].number() > call.now && key.starts_with(kCityKey + "."))
            consider(kBuildingHelp, Value(std::string_view(key).substr(kCityKey.size() + 1)).integer());
    for (const auto& [key, research] : call.player.records("research").fields())
        if (research["ends"].number() > call.now)
            consider(kResearchHelp, Value(std::string_view(key)).integer());
    if (const Value healing = call.player.record("healing", kCityKey); healing["ends"].number() > call.now)
        consider(kHospitalHelp, healing["location"].integer());
    require(!unasked.empty(), "alliance_help_error_not_running");
    const auto [type, itemId] = unasked[static_cast<std::size_t>(dice.integer(0, std::ssize(unasked) - 1))];
    call.perform("alliance/help_request", {{"help_type", type}, {"item_id", itemId}});
}

void helpMembers(Call& call, Dice&) {
    call.perform("alliance/help_all");
}

} // namespace

bool Alliances::giveFreeHelp(Call& call, int helpType, const std::string& itemId) {
    const Job job = jobOf(call, {{"user_id", call.player.id()}, {"help_type", helpType}, {"item_id", itemId}});
    if (!job.owner)
        return false;
    shortenJob(call, job, constant(call, "HELP_SECONDS").number(kDefaultHelpSeconds));
    settleOwnHelps(call);
    return true;
}

void Alliances::askAllianceToHelp(Call& call, int helpType, int itemId) {
    if (!allianceOf(call, call.player.id()))
        return;
    if (jobOf(call, {{"user_id", call.player.id()}, {"help_type", helpType}, {"item_id", itemId}}).owner)
        call.perform("alliance/help_request", {{"help_type", helpType}, {"item_id", itemId}});
}

void Alliances::joinAsMember(Call& call, const Value& alliance) {
    require(!allianceOf(call, call.player.id()), "alliance_error_already_member");
    require(static_cast<int>(membersOf(call, alliance).size()) < kMaxMembers, "alliance_error_full");
    enter(call, alliance, kLowestRank, isFirstAlliance(call));
}

void addAllianceRules(Rules& rules) {
    rules.actions["alliance/create_alliance"] = createAlliance;
    rules.actions["alliance/join_or_apply_alliance_by_tag"] = joinByTag;
    rules.actions["alliance/leave_alliance"] = leaveAlliance;
    rules.actions["alliance/change_rank"] = changeRank;
    rules.actions["alliance/kick_member"] = kickMember;
    rules.actions["alliance/disband_alliance"] = disbandAlliance;
    rules.actions["alliance/sync_alliance"] = syncAlliance;
    rules.actions["alliance/get_members"] = members;
    rules.actions["alliance/get_join_list"] = joinList;
    rules.onTick.push_back(endHelpsOfEndedJobs);
    rules.onKingdomTick.push_back(endHelpsOfDueJobs);
    rules.actions["alliance/get_alliance_help_list"] = helpList;
    rules.actions["alliance/help_request"] = requestHelp;
    rules.actions["alliance/help_all"] = helpAll;
    rules.actions["alliance/check_help_currency_time"] = checkHelpCurrencyTime;
    rules.actions["empire/unsubscribe_from_alliance"] = [](Call& call) {
        if (allianceOf(call, call.player.id())["id"].text() != call.text("alliance_id"))
            call.kingdom.watch(call.player.id(), "alliance." + call.text("alliance_id"), false);
        return Value::map();
    };
    rules.onNewPlayer.push_back(startHelpCurrencyPeriod);
    rules.onLogin.push_back(logIn);
    rules.onTick.push_back(keepAllianceStats);
    rules.botMoves.push_back({"ask_for_help", 1, askForHelp});
    rules.botMoves.push_back({"help_members", 2, helpMembers});
}

bool Alliances::rankAllows(Call& call, int rank, const std::string& column) {
    return rankMay(call, rank, column);
}

} // namespace veldrane::sandbox
