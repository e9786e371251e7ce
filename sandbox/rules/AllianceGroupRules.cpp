#include "base/Json.h"
#include "base/Strings.h"
#include "sandbox/rules/AllRules.h"
#include "sandbox/rules/Alliances.h"
#include "sandbox/rules/MailRules.h"
#include "sandbox/rules/Quotas.h"
#include "sandbox/rules/TextBounds.h"

#include <algorithm>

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
/// The languages that an alliance may name as its own.
constexpr std::string_view kLanguages[] = {"en", "de", "fr", "es"};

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
            {"motto", group["motto"].text()},
            {"description", group["description"].text()},
            {"emblem_id", group["emblem_id"].integer(1)},
            {"open_recruitment", group["open_recruitment"].truthy()},
            {"members", members}};
}

/// Every player of the group's alliances holds the group and its memberships as records of their own; `gone` takes
/// them from the players of an alliance that leaves.
void shareGroup(Call& call, const Value& group, const Value& gone = {}) {
    const std::string groupKey = group["id"].text();
    const std::vector<Value> alliances = groupAlliancesOf(call, group);
    for (const Value& alliance : alliances)
        eachMember(call, alliance, [&](Player& player) {
            player.set("AllianceGroup", groupKey,
                       {{"group_id", group["id"]},
                        {"name", group["name"]},
                        {"tag", group["tag"]},
                        {"owner_member_id", group["owner_alliance_id"]},
                        {"motto", group["motto"].text()},
                        {"description", group["description"].text()},
                        {"primary_language", group["lang"]},
                        {"emblem_id", group["emblem_id"].integer(1)},
                        {"open_recruitment", group["open_recruitment"].truthy()}});
            for (const Value& other : alliances)
                player.set("AllianceGroupMember", groupKey + "." + other["id"].text(),
                           {{"group_id", group["id"]},
                            {"member_id", other["id"]},
                            {"member_rank_uid", other["id"] == group["owner_alliance_id"] ? kOwnerRank : kMemberRank},
                            {"_status", kActiveStatus}});
            // The remaining members no longer count the alliance that left among them.
            if (gone.isPresent())
                player.remove("AllianceGroupMember", groupKey + "." + gone["id"].text());
        });
    if (gone.isPresent())
        eachMember(call, gone, [&](Player& player) {
            player.remove("AllianceGroup", groupKey);
            std::vector<std::string> memberships;
            for (const auto& [key, record] : player.records("AllianceGroupMember").fields())
                if (std::string_view(key).starts_with(groupKey + "."))
                    memberships.emplace_back(key);
            for (const std::string& key : memberships)
                player.remove("AllianceGroupMember", key);
        });
}

/// A record of an alliance's candidacy for a group, held by the players of the group's founder and of the candidate;
/// an absent record is taken from them.
void shareWithBothSides(Call& call, const Value& group, const Value& alliance, Key classKey, const Value& record) {
    const std::string key = group["id"].text() + "." + alliance["id"].text();
    const Value owner = call.kingdom.record("alliance", group["owner_alliance_id"].text());
    for (const Value& side : {owner, alliance})
        sendToMembers(call, side, classKey, key, record);
}

/// The invitation, as both sides hold it.
void shareInvite(Call& call, const Value& group, const Value& alliance, bool open) {
    shareWithBothSides(call, group, alliance, "AllianceGroupInvite",
                       open ? Value{{"group_id", group["id"]},
                                    {"candidate_id", alliance["id"]},
                                    {"group_name", group["name"]},
                                    {"group_tag", group["tag"]},
                                    {"alliance_name", alliance["name"]},
                                    {"alliance_tag", alliance["tag"]}}
                            : Value());
}

/// The request, as the players of both sides hold it.
void shareRequest(Call& call, const Value& group, const Value& alliance, bool open) {
    shareWithBothSides(call, group, alliance, "AllianceGroupRequest",
                       open ? Value{{"group_id", group["id"]},
                                    {"candidate_id", alliance["id"]},
                                    {"alliance_name", alliance["name"]},
                                    {"alliance_tag", alliance["tag"]}}
                            : Value());
}

/// An alliance that comes into a group is invited to none any longer.
void dropInvitesTo(Call& call, const Value& alliance) {
    std::vector<Value> invites;
    for (const Value& invite : call.kingdom.records("alliance_group_invite"))
        if (invite["alliance_id"] == alliance["id"])
            invites.push_back(invite);
    for (const Value& invite : invites) {
        call.kingdom.remove("alliance_group_invite", invite["group_id"].text() + "." + alliance["id"].text());
        if (const Value group = call.kingdom.record("alliance_group", invite["group_id"].text()); group.isPresent())
            shareInvite(call, group, alliance, false);
    }
}

/// A group that ends takes back the invitations that it sent.
void dropInvitesFrom(Call& call, const Value& group) {
    for (const Value& invite : call.kingdom.records("alliance_group_invite", group["id"].text() + ".")) {
        call.kingdom.remove("alliance_group_invite", group["id"].text() + "." + invite["alliance_id"].text());
        if (const Value alliance = call.kingdom.record("alliance", invite["alliance_id"].text()); alliance.isPresent())
            shareInvite(call, group, alliance, false);
    }
}

void addMember(Call& call, const Value& group, const Value& alliance) {
    call.kingdom.set("alliance_group_member", group["id"].text() + "." + alliance["id"].text(),
                     {{"group_id", group["id"]}, {"alliance_id", alliance["id"]}});
    call.kingdom.set("alliance_group_of", alliance["id"].text(), {{"group_id", group["id"]}});
    dropInvitesTo(call, alliance);
}

void removeMember(Call& call, const Value& group, const Value& alliance) {
    call.kingdom.remove("alliance_group_member", group["id"].text() + "." + alliance["id"].text());
    call.kingdom.remove("alliance_group_of", alliance["id"].text());
}

/// A tag is one whatever its case, as an alliance's is: "ABC" and "abc" are the same group's.
bool tagTaken(Call& call, const std::string& tag, const Value& except) {
    for (const Value& other : call.kingdom.records("alliance_group"))
        if (strings::upper(other["tag"].text()) == strings::upper(tag) && other["id"] != except["id"])
            return true;
    return false;
}

/// Each group's name is its own, whatever its case, as the name check tells the founding form.
bool nameTaken(Call& call, const std::string& name, const Value& except) {
    for (const Value& other : call.kingdom.records("alliance_group"))
        if (TextBounds::nameKey(other["name"].text()) == TextBounds::nameKey(name) && other["id"] != except["id"])
            return true;
    return false;
}

/// The name and tag of a group that is founded or renamed, each within its bound and free: the pair to store.
std::pair<std::string, std::string> freeGroupIdentity(Call& call, const Value& except) {
    const std::string name = TextBounds::bounded(TextBounds::kGroupName, call.text("name"));
    const std::string tag = strings::upper(TextBounds::bounded(TextBounds::kGroupTag, call.text("tag")));
    require(!tagTaken(call, tag, except), "alliancegroup_error_tag_taken");
    require(!nameTaken(call, name, except), "alliancegroup_error_name_taken");
    return {name, tag};
}

std::string languageParam(Call& call, const std::string& name) {
    const std::string language = call.text(name);
    require(std::ranges::find(kLanguages, language) != std::end(kLanguages), "alliancegroup_error_bad_language");
    return language;
}

/// The emblem that a group is founded with or given, which must be one of the content's built-in emblems.
int builtInEmblem(Call& call, int id) {
    require(call.findRow("AllianceGroupStaticEmblem", "id"_k, id).isPresent(), "alliancegroup_error_bad_emblem");
    return id;
}

Value create(Call& call) {
    const Value alliance = ledAlliance(call);
    require(!groupOf(call, alliance).isPresent(), "alliancegroup_error_already_member");
    const auto [name, tag] = freeGroupIdentity(call, Value());
    // Founding sends the player's own language, unasked: one that the groups do not name founds an English one.
    const std::string given = call.params["lang"].text();
    const std::string language = std::ranges::find(kLanguages, given) != std::end(kLanguages) ? given : "en";
    // Founding without an emblem takes the first.
    const std::optional<Value> emblem = json::decode(call.params["emblem"].text());
    const int emblemId = builtInEmblem(call, emblem ? (*emblem)["id"].integer(1) : 1);
    Value counter = call.kingdom.record("counter", "alliance_group");
    const int id = counter["next"].integer(1);
    call.kingdom.set("counter", "alliance_group", {{"next", id + 1}});
    const Value group = call.kingdom.set("alliance_group", std::to_string(id),
                                         {{"id", id},
                                          {"name", name},
                                          {"tag", tag},
                                          {"owner_alliance_id", alliance["id"]},
                                          {"emblem_id", emblemId},
                                          {"lang", language}});
    addMember(call, group, alliance);
    shareGroup(call, group);
    return groupEntry(call, group);
}

/// A member's lookup of its own group sends it the group's record again, as a client that has let it go needs.
Value lookup(Call& call) {
    const Value group = groupById(call, call.text("group_id"));
    if (groupOf(call, allianceOf(call, call.player.id()))["id"] == group["id"])
        call.player.sendClass("AllianceGroup");
    return groupEntry(call, group);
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
    return {{"page", call.integer("page", 0)}, {"list", list}};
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
    dropInvitesFrom(call, group);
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

/// The caller's group, which the caller's alliance owns.
Value ownedGroup(Call& call) {
    const Value alliance = ledAlliance(call);
    const Value group = groupOf(call, alliance);
    require(group.isPresent() && group["id"].text() == call.text("group_id") &&
                group["owner_alliance_id"] == alliance["id"],
            "alliancegroup_error_not_owner");
    return group;
}

/// The caller's group, for the leader of any of its alliances.
Value ledGroup(Call& call) {
    const Value group = groupOf(call, ledAlliance(call));
    require(group.isPresent() && group["id"].text() == call.text("group_id"), "alliancegroup_error_not_member");
    return group;
}

/// The caller's group, of which the caller is a member of any rank.
Value ownGroup(Call& call) {
    const Value alliance = allianceOf(call, call.player.id());
    require(alliance.isPresent(), "alliance_error_not_member");
    const Value group = groupOf(call, alliance);
    require(group.isPresent() && group["id"].text() == call.text("group_id"), "alliancegroup_error_not_member");
    return group;
}

/// The caller's group, for a member whose ranks allow the act that the group's access sheet names: the caller's own in
/// the alliance and the alliance's in the group (its owner's or a member's), each at least the row's.
Value permittedGroup(Call& call, std::string_view permission) {
    const Value alliance = allianceOf(call, call.player.id());
    const Value group = ownGroup(call);
    const Value row = call.findRow("AllianceGroupAcl", "uid"_k, permission);
    const std::string_view groupRankUid = alliance["id"] == group["owner_alliance_id"] ? kOwnerRank : kMemberRank;
    const int groupRank = call.findRow("AllianceGroupMemberRank", "uid"_k, groupRankUid)["rank"].integer();
    require(row.isPresent() &&
                memberOf(call, alliance, call.player.id())["rank"].integer() >= row["min_alliance_rank"].integer() &&
                groupRank >= row["min_group_rank"].integer(),
            "alliance_error_rank_not_allowed");
    return group;
}

bool matches(const std::string& text, const std::string& term) {
    const auto lower = [](std::string value) {
        std::ranges::transform(value, value.begin(), [](unsigned char c) { return std::tolower(c); });
        return value;
    };
    return !term.empty() && lower(text).find(lower(term)) != std::string::npos;
}

Value allianceEntry(Call& call, const Value& alliance) {
    return {{"alliance_id", alliance["id"]},
            {"name", alliance["name"]},
            {"tag", alliance["tag"]},
            {"size", static_cast<int>(membersOf(call, alliance).size())}};
}

Value checkName(Call& call) {
    const std::string name = call.text("new_name");
    const bool taken = name.empty() || (name != call.params["current_name"].text() && nameTaken(call, name, Value()));
    return {{"result", !taken}};
}

Value checkTag(Call& call) {
    const std::string tag = strings::upper(call.text("new_tag"));
    return {
        {"result", tag.size() >= 2 && tag.size() <= 4 &&
                       (tag == strings::upper(call.params["current_tag"].text()) || !tagTaken(call, tag, Value()))}};
}

/// A new name and tag for the group, for every member to see.
Value setIdentity(Call& call) {
    Value group = ownedGroup(call);
    const auto [name, tag] = freeGroupIdentity(call, group);
    group.set("name", name);
    group.set("tag", tag);
    call.kingdom.set("alliance_group", group["id"].text(), group);
    shareGroup(call, group);
    return groupEntry(call, group);
}

Value setMotto(Call& call) {
    Value group = ledGroup(call);
    group.set("motto", TextBounds::bounded(TextBounds::kGroupMotto, call.params["motto"].text()));
    call.kingdom.set("alliance_group", group["id"].text(), group);
    shareGroup(call, group);
    return groupEntry(call, group);
}

Value setDescription(Call& call) {
    Value group = ledGroup(call);
    const std::string description =
        TextBounds::bounded(TextBounds::kGroupDescription, call.params["description"].text());
    group.set("description", description);
    call.kingdom.set("alliance_group", group["id"].text(), group);
    shareGroup(call, group);
    return groupEntry(call, group);
}

Value setPrimaryLanguage(Call& call) {
    Value group = ledGroup(call);
    group.set("lang", languageParam(call, "lang_code"));
    call.kingdom.set("alliance_group", group["id"].text(), group);
    shareGroup(call, group);
    return groupEntry(call, group);
}

/// One of the built-in emblems of the content's sheet.
Value setEmblemId(Call& call) {
    Value group = ledGroup(call);
    const int emblem = builtInEmblem(call, call.integer("emblem_id"));
    group.set("emblem_id", emblem);
    call.kingdom.set("alliance_group", group["id"].text(), group);
    shareGroup(call, group);
    return groupEntry(call, group);
}

/// An open group takes in, without asking its founder, an alliance that asks to join.
Value setOpenRecruitment(Call& call) {
    Value group = ledGroup(call);
    group.set("open_recruitment", call.flag("enabled"));
    call.kingdom.set("alliance_group", group["id"].text(), group);
    shareGroup(call, group);
    return groupEntry(call, group);
}

/// The groups whose name or tag holds the term, none of them the caller's.
Value search(Call& call) {
    const std::string term = call.text("search_term");
    const Value own = groupOf(call, allianceOf(call, call.player.id()));
    Value list = Value::list();
    for (const Value& group : call.kingdom.records("alliance_group"))
        if (group["id"] != own["id"] && (matches(group["name"].text(), term) || matches(group["tag"].text(), term)))
            list.push(groupEntry(call, group));
    return list;
}

Value stats(Call& call) {
    const Value group = ownGroup(call);
    double power = 0;
    int members = 0;
    const std::vector<Value> alliances = groupAlliancesOf(call, group);
    for (const Value& alliance : alliances)
        for (const Value& member : membersOf(call, alliance)) {
            power += empireOf(call, member["user_id"].integer())["power"].number();
            ++members;
        }
    return {{"group_id", group["id"]},
            {"power", power},
            {"member_count", members},
            {"alliance_count", static_cast<int>(alliances.size())}};
}

/// At most this many alliances are told of in one call.
constexpr std::size_t kMostAlliancesAsked = 50;

/// What anyone may know of each alliance that the ids name, in their order; an id that names none is left out.
Value individuals(Call& call) {
    const Value ids = call.json("alliance_ids");
    require(ids.isList() && ids.size() <= kMostAlliancesAsked, kRequestFailed);
    Value list = Value::list();
    for (const Value& id : ids.items()) {
        const Value alliance = call.kingdom.record("alliance", id.text());
        if (!alliance.isPresent())
            continue;
        double power = 0;
        const std::vector<Value> members = membersOf(call, alliance);
        for (const Value& member : members)
            power += empireOf(call, member["user_id"].integer())["power"].number();
        list.push({{"alliance_id", alliance["id"]},
                   {"name", alliance["name"]},
                   {"tag", alliance["tag"]},
                   {"member_count", static_cast<int>(members.size())},
                   {"power", power}});
    }
    return {{"alliances", list}};
}

/// A letter from the caller to every member of every alliance of the group.
/// A letter to every member of the group's alliances but the sender, each as one of the sender's own letters goes:
/// not to a member who blocks the sender or whom the sender blocks, nor into a full inbox. The whole mailing counts
/// as one letter against the sender's store of them.
Value emailAll(Call& call) {
    const Value group = permittedGroup(call, "alliancegroup_mail");
    const Value mail = call.json("email_json");
    require(mail.isTable() && !mail["subject"].text().empty(), "alliancegroup_error_bad_mail");
    Quotas::spend(call, Quotas::kLetters);
    for (const Value& alliance : groupAlliancesOf(call, group))
        for (const Value& member : membersOf(call, alliance))
            if (const int userId = member["user_id"].integer();
                userId != call.player.id() && !letterRefused(call, userId))
                sendLetter(call, userId, mail["subject"].text(), mail["body"].text());
    return Value::map();
}

std::string blockKey(const Value& group, std::string_view kind, const std::string& id) {
    return group["id"].text() + "." + std::string(kind) + "." + id;
}

bool isBlocked(Call& call, const Value& group, std::string_view kind, const std::string& id) {
    return call.kingdom.record("alliance_group_block", blockKey(group, kind, id)).isPresent();
}

Value searchAllianceBlock(Call& call) {
    const Value group = ownedGroup(call);
    Value found = Value::list();
    for (const Value& alliance : call.kingdom.records("alliance"))
        if (!groupOf(call, alliance).isPresent() || groupOf(call, alliance)["id"] != group["id"])
            if (matches(alliance["name"].text(), call.text("name")) ||
                matches(alliance["tag"].text(), call.text("name")))
                found.push(allianceEntry(call, alliance));
    return {{"alliances", found}};
}

Value searchEmpireBlock(Call& call) {
    ownedGroup(call);
    Value found = Value::list();
    for (const int id : call.kingdom.playerIds())
        if (id != call.player.id() && matches(nameOf(call, id), call.text("name")))
            found.push(Value{{"user_id", id}, {"empire_id", 1}, {"name", nameOf(call, id)}});
    return {{"empires", found}};
}

/// Puts the group's block on an alliance or a player (`kind` "alliance" or "empire", by its id), holding what the
/// block lists of it, or lifts the block when `block` is absent; answers the action's empty reply.
Value setBlock(Call& call, const Value& group, std::string_view kind, const std::string& id, const Value& block = {}) {
    if (block.isPresent())
        call.kingdom.set("alliance_group_block", blockKey(group, kind, id), block);
    else
        call.kingdom.remove("alliance_group_block", blockKey(group, kind, id));
    return Value::map();
}

Value blockAlliance(Call& call) {
    const Value group = ownedGroup(call);
    const Value alliance = call.kingdom.record("alliance", call.text("blocked_alliance_id"));
    require(alliance.isPresent(), "alliance_error_not_found");
    require(groupOf(call, alliance)["id"] != group["id"], "alliancegroup_error_block_member");
    // The block turns down the alliance's request to join and takes back the group's invitation to it, so that the
    // alliance comes in by neither; both sides see them go.
    const std::string key = group["id"].text() + "." + alliance["id"].text();
    if (call.kingdom.record("alliance_group_request", key).isPresent()) {
        call.kingdom.remove("alliance_group_request", key);
        shareRequest(call, group, alliance, false);
    }
    if (call.kingdom.record("alliance_group_invite", key).isPresent()) {
        call.kingdom.remove("alliance_group_invite", key);
        shareInvite(call, group, alliance, false);
    }
    return setBlock(call, group, "alliance", alliance["id"].text(), {{"alliance_id", alliance["id"]}});
}

Value unblockAlliance(Call& call) {
    return setBlock(call, ownedGroup(call), "alliance", call.text("blocked_alliance_id"));
}

Value blockEmpire(Call& call) {
    const Value group = ownedGroup(call);
    const int user = call.integer("blocked_user_id");
    require(user != call.player.id() && playerOf(call, user), "alliancegroup_error_bad_empire");
    return setBlock(call, group, "empire", std::to_string(user),
                    {{"user_id", user}, {"empire_id", call.integer("blocked_empire_id")}});
}

Value unblockEmpire(Call& call) {
    return setBlock(call, ownedGroup(call), "empire", call.text("blocked_user_id"));
}

Value blockedAlliances(Call& call) {
    const Value group = ownGroup(call);
    Value list = Value::list();
    for (const Value& block : call.kingdom.records("alliance_group_block", group["id"].text() + ".alliance."))
        if (const Value alliance = call.kingdom.record("alliance", block["alliance_id"].text()); alliance.isPresent())
            list.push(allianceEntry(call, alliance));
    return {{"alliances", list}};
}

Value blockedEmpires(Call& call) {
    const Value group = ownGroup(call);
    Value list = Value::list();
    for (const Value& block : call.kingdom.records("alliance_group_block", group["id"].text() + ".empire."))
        list.push(Value{{"user_id", block["user_id"]},
                        {"empire_id", block["empire_id"]},
                        {"name", nameOf(call, block["user_id"].integer())}});
    return {{"empires", list}};
}

/// Alliances outside any group that the group might take in.
Value searchForCandidates(Call& call) {
    const std::string term = call.params["search_term"].text();
    Value candidates = Value::list();
    for (const Value& alliance : call.kingdom.records("alliance"))
        if (!groupOf(call, alliance).isPresent() &&
            (term.empty() || matches(alliance["name"].text(), term) || matches(alliance["tag"].text(), term)))
            candidates.push(allianceEntry(call, alliance));
    return {{"candidates", candidates}};
}

Value requestToJoin(Call& call) {
    const Value alliance = ledAlliance(call);
    require(!groupOf(call, alliance).isPresent(), "alliancegroup_error_already_member");
    const Value group = groupById(call, call.text("group_id"));
    require(std::ssize(groupAlliancesOf(call, group)) < kMaxMembers, "alliancegroup_error_full");
    require(!isBlocked(call, group, "alliance", alliance["id"].text()), "alliancegroup_error_blocked");
    if (group["open_recruitment"].truthy()) {
        addMember(call, group, alliance);
        shareGroup(call, group);
        return {{"joined", true}};
    }
    call.kingdom.set("alliance_group_request", group["id"].text() + "." + alliance["id"].text(),
                     {{"group_id", group["id"]}, {"alliance_id", alliance["id"]}});
    shareRequest(call, group, alliance, true);
    return {{"joined", false}};
}

/// The asking alliance's leader takes its request back.
Value cancelRequest(Call& call) {
    const Value alliance = ledAlliance(call);
    const Value group = groupById(call, call.text("group_id"));
    const std::string key = group["id"].text() + "." + alliance["id"].text();
    require(call.kingdom.record("alliance_group_request", key).isPresent(), "alliancegroup_error_no_request");
    call.kingdom.remove("alliance_group_request", key);
    shareRequest(call, group, alliance, false);
    return Value::map();
}

/// At most this many groups are told of in one call.
constexpr std::size_t kMostGroupsAsked = 50;

/// The groups that the ids name, by id; an id that names none is left out.
Value groupsById(Call& call) {
    const Value ids = call.json("alliance_group_ids");
    require(ids.isList() && ids.size() <= kMostGroupsAsked, kRequestFailed);
    Value groups = Value::map();
    for (const Value& id : ids.items())
        if (const Value group = call.kingdom.record("alliance_group", id.text()); group.isPresent())
            groups.set(Key(group["id"].text()), groupEntry(call, group));
    return groups;
}

Value answerRequest(Call& call, bool accept) {
    const Value group = ownedGroup(call);
    const std::string key = group["id"].text() + "." + call.text("alliance_id");
    require(call.kingdom.record("alliance_group_request", key).isPresent(), "alliancegroup_error_no_request");
    const Value alliance = call.kingdom.record("alliance", call.text("alliance_id"));
    call.kingdom.remove("alliance_group_request", key);
    if (!alliance.isPresent())
        return Value::map();
    shareRequest(call, group, alliance, false);
    if (accept) {
        require(std::ssize(groupAlliancesOf(call, group)) < kMaxMembers, "alliancegroup_error_full");
        require(!groupOf(call, alliance).isPresent(), "alliancegroup_error_already_member");
        addMember(call, group, alliance);
        shareGroup(call, group);
    }
    return Value::map();
}

/// The founding alliance invites an alliance outside any group, which its leader may take or turn down.
Value invite(Call& call) {
    const Value group = ownedGroup(call);
    const Value alliance = call.kingdom.record("alliance", call.text("alliance_id"));
    require(alliance.isPresent(), "alliance_error_not_found");
    require(!groupOf(call, alliance).isPresent(), "alliancegroup_error_already_member");
    require(std::ssize(groupAlliancesOf(call, group)) < kMaxMembers, "alliancegroup_error_full");
    require(!isBlocked(call, group, "alliance", alliance["id"].text()), "alliancegroup_error_invite_blocked");
    call.kingdom.set("alliance_group_invite", group["id"].text() + "." + alliance["id"].text(),
                     {{"group_id", group["id"]}, {"alliance_id", alliance["id"]}});
    shareInvite(call, group, alliance, true);
    return Value::map();
}

Value cancelInvite(Call& call) {
    const Value group = ownedGroup(call);
    const std::string key = group["id"].text() + "." + call.text("alliance_id");
    require(call.kingdom.record("alliance_group_invite", key).isPresent(), "alliancegroup_error_no_invite");
    call.kingdom.remove("alliance_group_invite", key);
    if (const Value alliance = call.kingdom.record("alliance", call.text("alliance_id")); alliance.isPresent())
        shareInvite(call, group, alliance, false);
    return Value::map();
}

/// The invited alliance's leader answers; taking it brings the alliance in, if the group still has room.
Value answerInvite(Call& call, bool accept) {
    const Value alliance = ledAlliance(call);
    const Value group = groupById(call, call.text("group_id"));
    const std::string key = group["id"].text() + "." + alliance["id"].text();
    require(call.kingdom.record("alliance_group_invite", key).isPresent(), "alliancegroup_error_no_invite");
    if (accept) {
        require(!groupOf(call, alliance).isPresent(), "alliancegroup_error_already_member");
        require(std::ssize(groupAlliancesOf(call, group)) < kMaxMembers, "alliancegroup_error_full");
    }
    call.kingdom.remove("alliance_group_invite", key);
    shareInvite(call, group, alliance, false);
    if (accept) {
        addMember(call, group, alliance);
        shareGroup(call, group);
    }
    return Value::map();
}

} // namespace

namespace Alliances {

void shareGroupWith(Call& call, const Value& alliance) {
    if (const Value group = groupOf(call, alliance); group.isPresent())
        shareGroup(call, group);
}

void takeGroupFrom(Call& call, const Value& alliance, Player& player) {
    const Value group = groupOf(call, alliance);
    if (!group.isPresent())
        return;
    const std::string groupKey = group["id"].text();
    player.remove("AllianceGroup", groupKey);
    std::vector<std::string> memberships;
    for (const auto& [key, record] : player.records("AllianceGroupMember").fields())
        if (std::string_view(key).starts_with(groupKey + "."))
            memberships.emplace_back(key);
    for (const std::string& key : memberships)
        player.remove("AllianceGroupMember", key);
}

} // namespace Alliances

void addAllianceGroupRules(Rules& rules) {
    rules.actions["alliancegroup/create"] = create;
    rules.actions["alliance/get_alliances"] = individuals;
    rules.actions["alliancegroup/lookup"] = lookup;
    rules.actions["alliancegroup/lookup_by_alliance"] = lookupByAlliance;
    rules.actions["alliancegroup/list_in_same_province"] = listInSameProvince;
    rules.actions["alliancegroup/leave"] = leave;
    rules.actions["alliancegroup/disband"] = disband;
    rules.actions["alliancegroup/check_name_availability"] = checkName;
    rules.actions["alliancegroup/check_tag_availability"] = checkTag;
    rules.actions["alliancegroup/set_identity"] = setIdentity;
    rules.actions["alliancegroup/set_motto"] = setMotto;
    rules.actions["alliancegroup/set_description"] = setDescription;
    rules.actions["alliancegroup/set_primary_language"] = setPrimaryLanguage;
    rules.actions["alliancegroup/set_group_emblem_id"] = setEmblemId;
    rules.actions["alliancegroup/set_open_recruitment"] = setOpenRecruitment;
    rules.actions["alliancegroup/search"] = search;
    rules.actions["alliancegroup/get_alliance_group_stats"] = stats;
    rules.actions["alliancegroup/email_all"] = emailAll;
    rules.actions["alliancegroup/search_alliance_block"] = searchAllianceBlock;
    rules.actions["alliancegroup/search_empire_block"] = searchEmpireBlock;
    rules.actions["alliancegroup/block_alliance"] = blockAlliance;
    rules.actions["alliancegroup/unblock_alliance"] = unblockAlliance;
    rules.actions["alliancegroup/block_empire"] = blockEmpire;
    rules.actions["alliancegroup/unblock_empire"] = unblockEmpire;
    rules.actions["alliancegroup/get_blocked_alliances"] = blockedAlliances;
    rules.actions["alliancegroup/get_blocked_empires"] = blockedEmpires;
    rules.actions["alliancegroup/search_for_candidates"] = searchForCandidates;
    rules.actions["alliancegroup/invite"] = invite;
    rules.actions["alliancegroup/cancel_invite"] = cancelInvite;
    rules.actions["alliancegroup/accept_invite"] = [](Call& call) { return answerInvite(call, true); };
    rules.actions["alliancegroup/reject_invite"] = [](Call& call) { return answerInvite(call, false); };
    rules.actions["alliancegroup/request"] = requestToJoin;
    rules.actions["alliancegroup/cancel_request"] = cancelRequest;
    rules.actions["alliancegroup/get_alliance_groups"] = groupsById;
    rules.actions["alliancegroup/accept_request"] = [](Call& call) { return answerRequest(call, true); };
    rules.actions["alliancegroup/decline_request"] = [](Call& call) { return answerRequest(call, false); };
    rules.botMoves.push_back({"join_group", 0.1, joinGroup});
}

} // namespace veldrane::sandbox
