/*
 * Answers calls that show an alliance or change its description, identity or leader. The two that
 * read start from the alliance the call names, or the caller's own, so an outsider may ask; the
 * three that change something start from the caller's own alliance and its rank check. Power and
 * statistics are summed from the current member list on each call. A change is set on the alliance
 * or member records only after the checks have passed, and is then told on the alliance's topic.
 */
#include "base/Strings.h"
#include "sandbox/rules/AllRules.h"
#include "sandbox/rules/Alliances.h"
#include "sandbox/rules/Inventory.h"
#include "sandbox/rules/MapRules.h"
#include "sandbox/rules/ProfileStats.h"
#include "sandbox/rules/TextBounds.h"
#include "sandbox/rules/WorldLayout.h"

#include <algorithm>
#include <cctype>

namespace veldrane::sandbox {

namespace {

using namespace Alliances;

// The rank that a new leader is given; a leader who steps down gets at most one below it, 4.
constexpr int kLeaderRank = 5;

const std::string kNotMember = "alliance_error_not_member";

/// The alliance's statistics, each the sum of one count over its members.
constexpr std::pair<const char*, const char*> kSummedStats[] = {
    {"alliance_stats_battles_won", "battles_won"},
    {"alliance_stats_battles_lost", "battles_lost"},
    {"alliance_stats_attacks_won", "attacks_won"},
    {"alliance_stats_defenses_won", "defenses_won"},
    {"alliance_stats_enemy_troops_killed", "troops_killed"},
    {"alliance_stats_troops_lost", "troops_lost"},
    {"alliance_stats_traps_killed", "traps_killed"},
    {"alliance_stats_players_scouted", "players_scouted"},
    {"alliance_stats_cities_destroyed", "cities_destroyed"},
    {"alliance_stats_monsters_killed", "monsters_killed"},
    {"alliance_stats_research_donation_count", "alliance_research_donation_count"},
    {"alliance_stats_research_donation_amounts_total", "alliance_research_donation_amounts_total"},
    {"alliance_stats_territory_donation_count", "alliance_territory_donation_count"},
    {"alliance_stats_territory_donation_amounts_total", "alliance_territory_donation_amounts_total"},
};

/// The caller's alliance, refusing the call unless the caller's rank may do what the column says.
Value ownAllianceWhereMay(Call& call, const std::string& column) {
    const Value alliance = allianceOf(call, call.player.id());
    require(alliance.isPresent(), kNotMember);
    // Membership is settled first because the rank is read from the caller's member record in that
    // alliance.
    require(rankAllows(call, memberOf(call, alliance, call.player.id())["rank"].integer(), column),
            "alliance_error_no_permission");
    return alliance;
}

/// An alliance named by the call's `alliance_id`, or the caller's own without one.
Value namedAlliance(Call& call) {
    // The two ways of choosing fail differently: a caller with no alliance who names none is told
    // that it is no member, while an id with no record behind it is not found.
    if (!call.params["alliance_id"].isPresent()) {
        const Value own = allianceOf(call, call.player.id());
        require(own.isPresent(), kNotMember);
        return own;
    }
    const Value alliance = call.kingdom.record("alliance", std::to_string(call.integer("alliance_id")));
    require(alliance.isPresent(), "alliance_error_not_found");
    return alliance;
}

// Takes the list that the caller has already fetched, so that the power and the member count of
// one answer describe the same members. An empty list gives 0.
double powerOf(Call& call, const std::vector<Value>& members) {
    double power = 0;
    for (const Value& member : members)
        power += empireOf(call, member["user_id"].integer())["power"].number();
    return power;
}

/// What anyone may see of an alliance: who leads it, how many stand in it and how strong they are, and its members.
Value profile(Call& call) {
    const Value alliance = namedAlliance(call);
    const std::vector<Value> members = membersOf(call, alliance);
    Value list = Value::list();
    for (const Value& member : members) {
        const int userId = member["user_id"].integer();
        const Value empire = empireOf(call, userId);
        list.push({{"user_id", userId},
                   {"name", empire["name"]},
                   {"image_index", empire["profile_image_idx"].integer(1)},
                   {"adornment_index", empire["adornment_index"].integer(0)},
                   {"rank", member["rank"]},
                   {"power", empire["power"].number(0)},
                   {"kills", ProfileStats::count(call.kingdom, userId, "troops_killed")}});
    }
    // The caller's own alliance is looked up apart from the shown one, as they may differ. A
    // caller without an alliance gets is_own false rather than a refusal.
    const Value own = allianceOf(call, call.player.id());
    return {{"alliance",
             {{"alliance_id", alliance["id"]},
              {"name", alliance["name"]},
              {"tag", alliance["tag"]},
              {"description", alliance["description"].text()},
              {"language", alliance["language"].text("en")},
              {"emblem", {{"image", "emblem_" + std::to_string(alliance["emblem_id"].integer(1)) + ".svg"}}},
              {"owner_name", nameOf(call, alliance["leader_id"].integer())},
              {"member_count", static_cast<int>(members.size())},
              {"power", powerOf(call, members)},
              {"is_own", own.isPresent() && own["id"] == alliance["id"]},
              {"in_group", groupOf(call, alliance).isPresent()}}},
            {"members", list}};
}

// Each statistic walks the whole member list, so the 14 rows of the table cost 700 counts for 50
// members. The sums cover whoever is a member now: someone who leaves takes their counts out of
// the totals.
Value stats(Call& call) {
    const Value alliance = namedAlliance(call);
    const std::vector<Value> members = membersOf(call, alliance);
    Value answer = Value::map();
    for (const auto& [statistic, counted] : kSummedStats) {
        double sum = 0;
        for (const Value& member : members)
            sum += ProfileStats::count(call.kingdom, member["user_id"].integer(), counted);
        answer.set(Key(statistic), sum);
    }
    answer.set("alliance_stats_power", powerOf(call, members));
    answer.set("alliance_stats_member_count", static_cast<int>(members.size()));
    return {{"alliance_id", alliance["id"]}, {"stats", answer}};
}

/// Every member's city shows the alliance's tag on the map.
void republishMembersCities(Call& call, const Value& alliance) {
    for (const Value& member : membersOf(call, alliance)) {
        Player* player = playerOf(call, member["user_id"].integer());
        if (!player)
            continue;
        // The place of a city is found from a call's player, so each member needs a call of their
        // own; with the caller's, the same city would be published over and over. A member without
        // a city is passed over.
        const Call theirs{.player = *player, .kingdom = call.kingdom, .content = call.content, .now = call.now};
        if (const std::optional<WorldLayout::Place> city = WorldLayout::cityPlace(theirs))
            publishTile(call.kingdom, *city, call.now);
    }
}

// Sends only the fields that changed, with the alliance's id added so that a listener can tell
// whose they are.
void tellMembers(Call& call, const Value& alliance, const Value& changed) {
    Value payload = changed;
    payload.set("alliance_id", alliance["id"]);
    call.kingdom.publish(topicOf(alliance["id"]), "EVENT_ALLIANCE_UPDATE", payload);
}

Value editDescription(Call& call) {
    Value alliance = ownAllianceWhereMay(call, "edit_description");
    // The bounded text is both stored and sent, so members see what the record holds and not what
    // was typed.
    const std::string description =
        TextBounds::bounded(TextBounds::kAllianceDescription, call.params["description"].text());
    alliance.set("description", description);
    tellMembers(call, alliance, {{"description", description}});
    return {};
}

/// A new name and tag, paid for with a rename item, or with its price when the caller buys one for it.
Value rename(Call& call) {
    Value alliance = ownAllianceWhereMay(call, "edit_name_tag");
    const auto [name, tag] = freeIdentity(call, call.text("name"), call.text("tag"), alliance);
    // One of the two must differ. The stored tag is put in capitals before it is compared, so a
    // stored "abc" and a new "ABC" count as the same tag, while names are compared letter for
    // letter.
    require(name != alliance["name"].text() || tag != strings::upper(alliance["tag"].text()),
            "alliance_error_name_unchanged");
    // The item is taken after the checks above, so a refused or unchanged name costs nothing.
    consumeItems(call, {"RenameAlliance"});
    alliance.set("name", name);
    alliance.set("tag", tag);
    tellMembers(call, alliance, {{"name", name}, {"tag", tag}});
    republishMembersCities(call, alliance);
    return {{"name", name}, {"tag", tag}};
}

/// The leader hands the alliance to another member, and takes that member's rank in exchange.
Value transferLeadership(Call& call) {
    Value alliance = ownAllianceWhereMay(call, "transfer");
    // The rank sheet's permission is not enough: the caller must also be the one that the alliance
    // names as leader.
    require(alliance["leader_id"].integer() == call.player.id(), "alliance_error_no_permission");
    const int heirId = call.integer("member_id");
    // Naming oneself must be refused here: heir and leader would be the same member, raised to 5
    // and then lowered to 4 while still leading.
    require(heirId != call.player.id(), "alliance_error_member_not_found");
    Value heir = memberOf(call, alliance, heirId);
    require(heir.isPresent() && playerOf(call, heirId) != nullptr, "alliance_error_member_not_found");
    Value leader = memberOf(call, alliance, call.player.id());
    // Read before the heir is raised; afterwards it would be 5 whoever the heir was, and the old
    // leader would end at 4 each time.
    const int heirRank = heir["rank"].integer();
    heir.set("rank", kLeaderRank);
    // Keeps the old leader between 1 and 4: an heir of rank 2 leaves them 2, one of rank 5 leaves
    // them 4, and one with rank 0 leaves them 1.
    leader.set("rank", std::max(1, std::min(heirRank, kLeaderRank - 1)));
    alliance.set("leader_id", heirId);
    tellMembers(call, alliance, {{"owner_member_id", heirId}, {"owner_name", nameOf(call, heirId)}});
    // A member's own rank goes to that player alone, since it differs between the two, while the
    // new owner is told to the whole alliance above.
    tellPlayer(call, heirId, "EVENT_ALLIANCE_UPDATE", {{"alliance_id", alliance["id"]}, {"member_rank", kLeaderRank}});
    tellPlayer(call, heirId, "EVENT_ALLIANCE_RECEIVED_OWNERSHIP", Value::map());
    tellPlayer(call, call.player.id(), "EVENT_ALLIANCE_UPDATE",
               {{"alliance_id", alliance["id"]}, {"member_rank", leader["rank"]}});
    // The alliance hears of the exchange as two member events, the heir's promotion first and then
    // the caller's demotion.
    for (const auto& [userId, event] : {std::pair(heirId, "promote"), std::pair(call.player.id(), "demote")})
        call.kingdom.publish(topicOf(alliance["id"]), "EVENT_ALLIANCE_MEMBER_UPDATE",
                             {{"event", event}, {"member_id", userId}, {"member_name", nameOf(call, userId)}});
    return {};
}

} // namespace

// The handlers have no linkage outside these lines, so other code reaches them through the entries
// made here.
void addAllianceProfileRules(Rules& rules) {
    rules.actions["alliance/get_alliance_profile"] = profile;
    rules.actions["alliance/get_alliance_stats"] = stats;
    rules.actions["alliance/edit_description"] = editDescription;
    rules.actions["alliance/rename_alliance"] = rename;
    rules.actions["alliance/transfer_leadership"] = transferLeadership;
}

} // namespace veldrane::sandbox
