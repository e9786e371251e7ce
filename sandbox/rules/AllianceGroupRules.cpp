#include "base/Json.h"
#include "sandbox/rules/AllRules.h"
#include "sandbox/rules/Alliances.h"

namespace veldrane::sandbox {

namespace Alliances {

Value groupOf(Call& call, const Value& alliance) {
    if (!alliance.isPresent())
        return {};
    const int id = call.kingdom.record("alliance_group_of", alliance["id"].text())["group_id"].integer();
    return id > 0 ? call.kingdom.record("alliance_group", std::to_string(id)) : Value();
}

std::vector<Value> groupAlliancesOf(Call& call, const Value& group) {
    std::vector<Value> alliances;
    for (const Value& member : call.kingdom.records("alliance_group_member", group["id"].text() + "."))
        if (const Value alliance = call.kingdom.record("alliance", member["alliance_id"].text()); alliance.isPresent())
            alliances.insert(alliance["id"] == group["owner_alliance_id"] ? alliances.begin() : alliances.end(),
                             alliance);
    return alliances;
}

} // namespace Alliances

namespace {

using namespace Alliances;

constexpr int kLeaderRank = 5;
constexpr int kMaxMembers = 2;
constexpr std::string_view kOwnerRank = "alliancegroup_rank_owner";
constexpr std::string_view kMemberRank = "alliancegroup_rank_member";
constexpr int kActiveStatus = 1;

/// The caller's alliance, which the caller leads.
Value ledAlliance(Call& call) {
    const Value alliance = allianceOf(call, call.player.id());
    require(alliance.isPresent(), "alliance_error_not_member");
    require(memberOf(call, alliance, call.player.id())["rank"].integer() >= kLeaderRank,
            "alliance_error_rank_not_allowed");
    return alliance;
}

Value groupById(Call& call, const std::string& id) {
    const Value group = call.kingdom.record("alliance_group", id);
    require(group.isPresent(), "alliancegroup_error_not_found");
    return group;
}

/// A group as the client reads it, with its member alliances.
Value groupEntry(Call& call, const Value& group) {
    Value members = Value::list();
    for (const Value& alliance : groupAlliancesOf(call, group))
        members.push(Value{{"alliance_id", alliance["id"]},
                           {"name", alliance["name"]},
                           {"tag", alliance["tag"]},
                           {"size", static_cast<int>(membersOf(call, alliance).size())},
                           {"primary_language", alliance["language"]}});
    return {{"group_id", group["id"]},
            {"name", group["name"]},
            {"tag", group["tag"]},
            {"owner_member_id", group["owner_alliance_id"]},
            {"primary_language", group["lang"]},
            {"members", members}};
}

/// Every player of the group's alliances holds the group and its memberships as records of their own; `gone` takes
/// them from the players of an alliance that leaves.
void shareGroup(Call& call, const Value& group, const Value& gone = {}) {
    const std::string groupKey = group["id"].text();
    const std::vector<Value> alliances = groupAlliancesOf(call, group);
    const auto playersOf = [&](const Value& alliance, const auto& apply) {
        for (const Value& member : membersOf(call, alliance))
            if (Player* player = playerOf(call, member["user_id"].integer()))
                apply(*player);
    };
    for (const Value& alliance : alliances)
        playersOf(alliance, [&](Player& player) {
            player.set("AllianceGroup", groupKey,
                       {{"group_id", group["id"]},
                        {"name", group["name"]},
                        {"tag", group["tag"]},
                        {"owner_member_id", group["owner_alliance_id"]}});
            for (const Value& other : alliances)
                player.set("AllianceGroupMember", groupKey + "." + other["id"].text(),
                           {{"group_id", group["id"]},
                            {"member_id", other["id"]},
                            {"member_rank_uid", other["id"] == group["owner_alliance_id"] ? kOwnerRank : kMemberRank},
                            {"_status", kActiveStatus}});
        });
    if (gone.isPresent())
        playersOf(gone, [&](Player& player) {
            player.remove("AllianceGroup", groupKey);
            std::vector<std::string> memberships;
            for (const auto& [key, record] : player.records("AllianceGroupMember").fields())
                if (std::string_view(key).starts_with(groupKey + "."))
                    memberships.emplace_back(key);
            for (const std::string& key : memberships)
                player.remove("AllianceGroupMember", key);
        });
}

void addMember(Call& call, const Value& group, const Value& alliance) {
    call.kingdom.set("alliance_group_member", group["id"].text() + "." + alliance["id"].text(),
                     {{"group_id", group["id"]}, {"alliance_id", alliance["id"]}});
    call.kingdom.set("alliance_group_of", alliance["id"].text(), {{"group_id", group["id"]}});
}

void removeMember(Call& call, const Value& group, const Value& alliance) {
    call.kingdom.remove("alliance_group_member", group["id"].text() + "." + alliance["id"].text());
    call.kingdom.remove("alliance_group_of", alliance["id"].text());
}

Value create(Call& call) {
    const Value alliance = ledAlliance(call);
    require(!groupOf(call, alliance).isPresent(), "alliancegroup_error_already_member");
    const std::string tag = call.text("tag");
    require(!call.text("name").empty() && tag.size() >= 2 && tag.size() <= 4, "alliancegroup_error_bad_name");
    for (const Value& other : call.kingdom.records("alliance_group"))
        require(other["tag"].text() != tag, "alliancegroup_error_tag_taken");
    const std::optional<Value> emblem = json::decode(call.params["emblem"].text());
    Value counter = call.kingdom.record("counter", "alliance_group");
    const int id = counter["next"].integer(1);
    call.kingdom.set("counter", "alliance_group", {{"next", id + 1}});
    const Value group = call.kingdom.set("alliance_group", std::to_string(id),
                                         {{"id", id},
                                          {"name", call.text("name")},
                                          {"tag", tag},
                                          {"owner_alliance_id", alliance["id"]},
                                          {"emblem_id", emblem ? (*emblem)["id"].integer(1) : 1},
                                          {"lang", call.params["lang"].text()}});
    addMember(call, group, alliance);
    shareGroup(call, group);
    return groupEntry(call, group);
}

Value lookup(Call& call) {
    return groupEntry(call, groupById(call, call.text("group_id")));
}

Value lookupByAlliance(Call& call) {
    const Value group = groupOf(call, call.kingdom.record("alliance", call.text("alliance_id")));
    require(group.isPresent(), "alliancegroup_error_not_found");
    return groupEntry(call, group);
}

Value listInSameProvince(Call& call) {
    Value list = Value::list();
    for (const Value& group : call.kingdom.records("alliance_group"))
        list.push(groupEntry(call, group));
    return {{"page", call.params["page"].integer(0)}, {"list", list}};
}

Value leave(Call& call) {
    const Value alliance = ledAlliance(call);
    const Value group = groupOf(call, alliance);
    require(group.isPresent(), "alliancegroup_error_not_member");
    require(group["owner_alliance_id"] != alliance["id"], "alliancegroup_error_owner_cannot_leave");
    removeMember(call, group, alliance);
    shareGroup(call, group, alliance);
    return Value::map();
}

Value disband(Call& call) {
    const Value alliance = ledAlliance(call);
    const Value group = groupOf(call, alliance);
    require(group.isPresent() && group["owner_alliance_id"] == alliance["id"], "alliancegroup_error_not_owner");
    for (const Value& member : groupAlliancesOf(call, group)) {
        removeMember(call, group, member);
        shareGroup(call, group, member);
    }
    call.kingdom.remove("alliance_group", group["id"].text());
    return Value::map();
}

/// A bot that leads an alliance outside any group brings it into a group that has room.
void joinGroup(Call& call, Dice& dice) {
    const Value alliance = allianceOf(call, call.player.id());
    if (!alliance.isPresent() || groupOf(call, alliance).isPresent() ||
        memberOf(call, alliance, call.player.id())["rank"].integer() < kLeaderRank)
        return;
    std::vector<Value> open;
    for (const Value& group : call.kingdom.records("alliance_group"))
        if (std::ssize(groupAlliancesOf(call, group)) < kMaxMembers)
            open.push_back(group);
    if (open.empty())
        return;
    const Value& group = open[static_cast<std::size_t>(dice.integer(0, std::ssize(open) - 1))];
    addMember(call, group, alliance);
    shareGroup(call, group);
}

} // namespace

void addAllianceGroupRules(Rules& rules) {
    rules.actions["alliancegroup/create"] = create;
    rules.actions["alliancegroup/lookup"] = lookup;
    rules.actions["alliancegroup/lookup_by_alliance"] = lookupByAlliance;
    rules.actions["alliancegroup/list_in_same_province"] = listInSameProvince;
    rules.actions["alliancegroup/leave"] = leave;
    rules.actions["alliancegroup/disband"] = disband;
    rules.botMoves.push_back({"join_group", 0.1, joinGroup});
}

} // namespace veldrane::sandbox
