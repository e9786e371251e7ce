#include "base/Sort.h"
#include "sandbox/game/Kingdom.h"
#include "sandbox/game/Player.h"
#include "sandbox/rules/AllRules.h"
#include "sandbox/rules/Alliances.h"
#include "sandbox/rules/PlayerNames.h"

#include <string>
#include <vector>

namespace veldrane::sandbox {

namespace {

using namespace Alliances;

/// The badge by which the client counts the invitations that a player has received.
constexpr std::string_view kReceivedBadge = "alliance_outgoing_invites";

std::string inviteKey(const Value& allianceId, int userId) {
    return allianceId.text() + "." + std::to_string(userId);
}

/// Every invitation that the player holds from an alliance that still stands, in the order they were sent.
std::vector<Value> invitesTo(Call& call, int userId) {
    std::vector<Value> found;
    for (const Value& invite : call.kingdom.records("alliance_invite"))
        if (invite["user_id"].integer() == userId && call.kingdom.record("alliance", invite["alliance_id"].text()))
            found.push_back(invite);
    stableSort(found, [](const Value& a, const Value& b) { return a["timestamp"].number() < b["timestamp"].number(); });
    return found;
}

/// The player's badge follows the invitations it holds.
void countInvites(Call& call, int userId) {
    if (Player* player = playerOf(call, userId))
        player->set("BadgeCounts", "1", {{kReceivedBadge, static_cast<double>(invitesTo(call, userId).size())}});
}

/// The alliance's members hear what became of an invitation, as its officers' pages follow them.
void tellAlliance(Call& call, const Value& allianceId, std::string_view event, int userId) {
    call.kingdom.publish(topicOf(allianceId), "EVENT_ALLIANCE_ADMIN_UPDATE",
                         {{"event", event}, {"user_id", userId}, {"member_name", nameOf(call, userId)}});
}

/// A member whose rank the rank sheet lets invite asks a player of no alliance in, by name.
Value invite(Call& call) {
    const Value alliance = allianceOf(call, call.player.id());
    require(alliance.isPresent(), "alliance_error_not_member");
    require(rankAllows(call, memberOf(call, alliance, call.player.id())["rank"].integer(), "invite"),
            "alliance_error_no_permission");
    const std::string name = call.text("name");
    const int invited = PlayerNames::find(call.kingdom, name);
    require(invited != 0 && invited != call.player.id(), "alliance_error_player_not_found");
    require(!allianceOf(call, invited), "alliance_error_already_member");
    call.kingdom.set("alliance_invite", inviteKey(alliance["id"], invited),
                     {{"alliance_id", alliance["id"]},
                      {"user_id", invited},
                      {"from_id", call.player.id()},
                      {"timestamp", call.now}});
    countInvites(call, invited);
    tellAlliance(call, alliance["id"], "invite_sent", invited);
    return {{"name", nameOf(call, invited)}};
}

/// The invitations that the caller holds, each with what its page shows of the alliance.
Value invites(Call& call) {
    Value list = Value::list();
    for (const Value& invite : invitesTo(call, call.player.id())) {
        const Value alliance = call.kingdom.record("alliance", invite["alliance_id"].text());
        list.push({{"alliance_id", alliance["id"]},
                   {"name", alliance["name"]},
                   {"tag", alliance["tag"]},
                   {"size", static_cast<int>(membersOf(call, alliance).size())},
                   {"from_name", nameOf(call, invite["from_id"].integer())},
                   {"timestamp", invite["timestamp"]}});
    }
    return {{"invites", list}};
}

/// The invitation of the alliance named by the call, which the caller must hold.
Value heldInvite(Call& call) {
    const Value invite =
        call.kingdom.record("alliance_invite", inviteKey(call.params["alliance_id"], call.player.id()));
    require(invite.isPresent(), "alliance_error_invite_not_found");
    return invite;
}

Value acceptInvite(Call& call) {
    const Value invite = heldInvite(call);
    const Value alliance = call.kingdom.record("alliance", invite["alliance_id"].text());
    require(alliance.isPresent(), "alliance_error_invite_not_found");
    joinAsMember(call, alliance);
    tellAlliance(call, alliance["id"], "invite_accepted", call.player.id());
    return {{"alliance_id", alliance["id"]}};
}

Value declineInvite(Call& call) {
    const Value invite = heldInvite(call);
    call.kingdom.remove("alliance_invite", inviteKey(invite["alliance_id"], call.player.id()));
    countInvites(call, call.player.id());
    tellAlliance(call, invite["alliance_id"], "invite_declined", call.player.id());
    return {};
}

} // namespace

void Alliances::dropInvitesTo(Call& call, int userId) {
    bool dropped = false;
    for (const Value& invite : call.kingdom.records("alliance_invite"))
        if (invite["user_id"].integer() == userId) {
            call.kingdom.remove("alliance_invite", inviteKey(invite["alliance_id"], userId));
            dropped = true;
        }
    if (dropped)
        countInvites(call, userId);
}

void addAllianceInviteRules(Rules& rules) {
    rules.actions["alliance/invite"] = invite;
    rules.actions["alliance/get_invites"] = invites;
    rules.actions["alliance/accept_invite"] = acceptInvite;
    rules.actions["alliance/decline_invite"] = declineInvite;
}

} // namespace veldrane::sandbox
