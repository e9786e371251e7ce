/*
 * Sends the alliance groups' requests to the server, turns the groups in its answers into objects,
 * and gives the shared base the classes, permissions and texts of this kind of group. Most
 * requests pass an action and its parameters to WaitRequest and hand its promise to the caller,
 * some after converting the answer. LookupAndSetCurrent instead talks to NetController directly,
 * because it replaces the current group and may have to wait for the record after the answer.
 * Leave and Disband tell the model only once the server has agreed.
 */
#include "game/alliance/groups/AllianceGroupController.h"

#include "framework/data/StaticData.h"
#include "framework/data/SyncedClass.h"
#include "framework/engine/LanguageMapping.h"
#include "framework/net/NetController.h"
#include "framework/scene/navigation/DocumentStack.h"
#include "framework/ui/views/PageView.h"
#include "game/alliance/AllianceController.h"
#include "game/alliance/AllianceGroup.h"
#include "game/alliance/groups/AllianceGroupModels.h"
#include "game/app/loading/LoadingScreenManager.h"
#include "platform/app/ZRTimer.h"

namespace veldrane {

namespace {

using Permission = AllianceGroupController::PermissionName;

// Pairs each permission's name with the uid of its access-control row. GetPermissionClass hands
// out a view of this array, so it has to stay in static storage; a permission missing here is
// missing for the users of that view too.
constexpr Permission kPermissions[] = {
    {"CREATE", AllianceGroupPermission::CREATE},
    {"JOIN", AllianceGroupPermission::JOIN},
    {"DISBAND", AllianceGroupPermission::DISBAND},
    {"LEAVE", AllianceGroupPermission::LEAVE},
    {"INVITE", AllianceGroupPermission::INVITE},
    {"ACCEPT_INVITE", AllianceGroupPermission::ACCEPT_INVITE},
    {"REJECT_INVITE", AllianceGroupPermission::REJECT_INVITE},
    {"MANAGE_INVITES", AllianceGroupPermission::MANAGE_INVITES},
    {"SET_NAME_TAG", AllianceGroupPermission::SET_NAME_TAG},
    {"REQUEST", AllianceGroupPermission::REQUEST},
    {"CANCEL_REQUEST", AllianceGroupPermission::CANCEL_REQUEST},
    {"MANAGE_REQEUSTS", AllianceGroupPermission::MANAGE_REQEUSTS},
    {"OPEN_RECRUITMENT", AllianceGroupPermission::OPEN_RECRUITMENT},
    {"TRANSFER_OWNERSHIP", AllianceGroupPermission::TRANSFER_OWNERSHIP},
    {"SET_MEMBER_RANK", AllianceGroupPermission::SET_MEMBER_RANK},
    {"MANAGE_ALLIANCE_BLOCKS", AllianceGroupPermission::MANAGE_ALLIANCE_BLOCKS},
    {"SET_DESCRIPTION", AllianceGroupPermission::SET_DESCRIPTION},
    {"SET_MOTTO", AllianceGroupPermission::SET_MOTTO},
    {"SET_PRIMARY_LANGUAGE", AllianceGroupPermission::SET_PRIMARY_LANGUAGE},
    {"SET_EMBLEM", AllianceGroupPermission::SET_EMBLEM},
    {"KICK", AllianceGroupPermission::KICK},
    {"MAIL", AllianceGroupPermission::MAIL},
};

/// What waits for the group's record once its lookup has been answered.
struct PendingLookup {
    // Kept in the Runtime so that both the create listener and the timer of LookupAndSetCurrent
    // can reach the connection and disconnect it.
    Connection creation;
};

void hideLoading() {
    LoadingScreenManager::HideLoadingScreen(true);
}

// Keeps the order and any duplicates of the ids; an empty vector gives an empty list, not a
// missing parameter.
Value idList(const std::vector<std::int64_t>& ids) {
    Value list = Value::list();
    for (const std::int64_t id : ids)
        list.push(id);
    return list;
}

/// Someone else's group, with its members made alliances.
Value wrapGroup(const Value& entry) {
    return AllianceGroup::Wrap(entry);
}

/// The answer's groups, each made an object, by the same keys.
Value wrapEach(const Value& response) {
    Value groups = Value::map();
    // The keys are carried over unchanged, so a caller finds each group under the id the server
    // filed it by: an answer with the keys 12 and 30 gives a map with the keys 12 and 30.
    for (const auto& [key, entry] : response.fields())
        groups.set(Key(key), wrapGroup(entry));
    return groups;
}

} // namespace

// The left-hand names are what the shared screens ask for and must match them; the right-hand text
// keys can be changed for this kind of group alone.
AllianceGroupController::TextMap AllianceGroupController::TEXT_MAP() {
    return {{"group_symbols_instructions", "alliancesymbols_instructions"},
            {"group_symbols_accept_button_text", "alliancesymbols_accept_button"},
            {"group_change_symbol_confirm_title", "alliancechangesymbolpreview_confirm_change_title"},
            {"group_change_symbol_confirm_desc", "alliancechangesymbolpreview_confirm_change"}};
}

// This hook and those after it are static. The base is a template that receives this struct as its
// argument, so it can reach them without virtual calls, and their names and signatures have to fit
// what it expects.
SyncedClass* AllianceGroupController::GetGroupClass() {
    return &AllianceGroup::Class();
}

SyncedClass* AllianceGroupController::GetMemberClass() {
    return &AllianceGroupMember::Class();
}

StaticClass* AllianceGroupController::GetStaticEmblemClass() {
    return &AllianceGroupStaticEmblem::Class();
}

SyncedClass* AllianceGroupController::GetInviteClass() {
    return &AllianceGroupInvite::Class();
}

SyncedClass* AllianceGroupController::GetRequestClass() {
    return &AllianceGroupRequest::Class();
}

// The array converts to a span without a copy; the view stays valid because the array lives as
// long as the program.
std::span<const Permission> AllianceGroupController::GetPermissionClass() {
    return kPermissions;
}

StaticClass* AllianceGroupController::GetMemberRankClass() {
    return &AllianceGroupMemberRank::Class();
}

// The factory captures nothing, so it can be kept and called at any time. Each call makes a new
// candidate from one raw entry and returns it as the base type; the candidate's constructor takes
// its id from `alliance_id`.
AllianceGroupController::CandidateFactory AllianceGroupController::GetCandidateClass() {
    return [](const Value& entry) -> Ref<GroupCandidate> { return make<AllianceGroupCandidate>(entry); };
}

// Members are alliances, so the owner's member id is compared with the player's alliance id, not
// with a player's id. It is therefore true for every player of the owning alliance, whatever their
// standing in it, and false without a current group.
bool AllianceGroupController::IsCurrentOwner() {
    const Ref<AllianceGroup> group = AllianceGroup::Current();
    return group && group->getOwnerMemberId() == AllianceController::GetInstance().getAllianceId();
}

// An alliance is what joins a group, so the player's alliance stands as the candidate;
// IsCurrentOwner compares the same id.
std::int64_t AllianceGroupController::GetSelfCandidateId() {
    return AllianceController::GetInstance().getAllianceId();
}

void AllianceGroupController::ShowIndividualProfile(std::int64_t allianceId) {
    pushDocument("alliance_public_profile.rml", {{"alliance_id", allianceId}, {"context", "profile"}});
}

Promise<> AllianceGroupController::GetIndividuals(const std::vector<std::int64_t>& allianceIds, Owner owner) {
    // Names the `alliance` controller itself, since this action is not one of the group
    // controller's; the ids travel as a list under `alliance_ids`.
    return promiseRequest({.controller = "alliance",
                           .action = "get_alliances",
                           .params = {{"alliance_ids", idList(allianceIds)}},
                           ._owner = std::move(owner)});
}

Promise<> AllianceGroupController::CheckNameAvailability(const std::string& currentName, const std::string& newName,
                                                         Owner owner) {
    // The base's promise tells whether the request worked, so a taken name still arrives here as a
    // fulfilled answer. The handler returns a promise of its own, whose outcome the chain takes
    // over: a true `result` fulfils it, a false one rejects it with nothing. A failed request
    // bypasses the handler and keeps its error.
    return NamedGroupController::CheckNameAvailability(currentName, newName, std::move(owner))
        .next([](const Value& response) {
            return response["result"_k].truthy() ? Promise<>::Fulfill() : Promise<>::Reject();
        });
}

Promise<> AllianceGroupController::CheckTagAvailability(const std::string& currentTag, const std::string& newTag,
                                                        Owner owner) {
    // Converted in the same way as the name check, so one caller can treat both alike: a rejection
    // with nothing means taken, one with a payload means that the request failed.
    return NamedGroupController::CheckTagAvailability(currentTag, newTag, std::move(owner))
        .next([](const Value& response) {
            return response["result"_k].truthy() ? Promise<>::Fulfill() : Promise<>::Reject();
        });
}

Promise<> AllianceGroupController::Lookup(std::int64_t groupId, Owner owner) {
    // Only wraps the answer; nothing here touches the current group, unlike LookupAndSetCurrent.
    return NamedGroupController::Lookup(groupId, std::move(owner)).next(wrapGroup);
}

Promise<> AllianceGroupController::LookupAndSetCurrent(std::int64_t groupId, Owner owner) {
    // Each callback below captures a copy of this promise. They rely on copies sharing one state,
    // so that settling any of them settles the one returned.
    Promise<> done;
    LoadingScreenManager::ShowLoadingScreen({.persist = true});
    // Cleared before the request goes out; otherwise the callback's check for a current group
    // could find the previous one and report success too early. If the lookup fails, nothing here
    // puts the old group back.
    AllianceGroup::ClearCurrent();
    NetController::GetInstance().netRequest(
        {.controller = CONTROLLER,
         .action = "lookup",
         .params = {{"group_id", groupId}},
         // The answer's records are applied after this runs, so the group may arrive only then.
         .callback =
             [done](const Value&) {
                 // The group may already be current when the answer is handled; then no listener
                 // or timer is needed.
                 if (AllianceGroup::Current()) {
                     hideLoading();
                     done.fulfill();
                     return;
                 }
                 PendingLookup& pending = Runtime::get<PendingLookup>();
                 // Shared between the listener and the timer, which both outlive this callback.
                 // The listener sets it, and the timer then does nothing, so a lookup that
                 // succeeded is not rejected afterwards.
                 const auto settled = std::make_shared<bool>(false);
                 pending.creation = AllianceGroup::_addCreateListener([done, settled](AllianceGroup& group) {
                     *settled = true;
                     // Made current before the promise is fulfilled, so that whoever waits on it
                     // finds the group in place.
                     AllianceGroup::setCurrent(Ref<AllianceGroup>(&group));
                     hideLoading();
                     done.fulfill();
                     Runtime::get<PendingLookup>().creation.disconnect();
                 });
                 // An answer whose records bring no group would leave the persistent screen up for good.
                 make<ZRTimer>([done, settled] {
                     if (*settled)
                         return;
                     // Disconnected before the rejection, so that a group created later is not
                     // made current by a lookup already reported as failed.
                     Runtime::get<PendingLookup>().creation.disconnect();
                     hideLoading();
                     done.reject("group_not_found");
                 });
             },
         // The persistent screen must not stay up for good.
         ._onError =
             [done](const NetError& error) {
                 // The listener and the timer are set up only in the success callback, so on an
                 // error nothing else would take the screen down. The rejection carries the
                 // server's payload, which tells it from `group_not_found`.
                 hideLoading();
                 done.reject(error.payload);
             },
         ._owner = std::move(owner)});
    return done;
}

Promise<> AllianceGroupController::LookupByAlliance(std::int64_t allianceId, Owner owner) {
    // Finds the group through one of its member alliances rather than by its own id, and wraps the
    // answer as Lookup does.
    return WaitRequest("lookup_by_alliance", {{"alliance_id", allianceId}}, std::move(owner)).next(wrapGroup);
}

Promise<> AllianceGroupController::GetAllianceGroups(const std::vector<std::int64_t>& groupIds, Owner owner) {
    // GetGroups forwards here. The parameter is `alliance_group_ids`, not the `group_id` of the
    // requests for a single group.
    return WaitRequest("get_alliance_groups", {{"alliance_group_ids", idList(groupIds)}}, std::move(owner))
        .next(wrapEach);
}

Promise<> AllianceGroupController::ListInSameProvince(int page, Owner owner) {
    return WaitRequest("list_in_same_province", {{"page", page}, {"lang", LanguageMapping::GetAllianceCode()}},
                       std::move(owner))
        .next([](const Value& response) {
            // Works on a deep copy, so the response itself is not altered and the answer's other
            // fields reach the caller. An answer that is not a table starts from an empty map, so
            // `list` is set either way. With a list of two raw entries, the caller gets the same
            // fields and a list of two groups in the same order.
            Value answer = response.isTable() ? deepCopy(response) : Value::map();
            Value list = Value::list();
            for (const Value& entry : response["list"_k].items())
                list.push(wrapGroup(entry));
            answer.set("list", list);
            return answer;
        });
}

Promise<> AllianceGroupController::SetMotto(std::int64_t groupId, const std::string& motto, Owner owner) {
    return WaitRequest("set_motto", {{"group_id", groupId}, {"motto", motto}}, std::move(owner));
}

Promise<> AllianceGroupController::SearchEmpireBlock(std::int64_t groupId, const std::string& name, Owner owner) {
    // Both searches and the block and unblock requests send a fixed `province_id` of 0; callers
    // have no say in it. The found entries are returned as the server sent them, not wrapped.
    return WaitRequest("search_empire_block", {{"group_id", groupId}, {"name", name}, {"province_id", 0}},
                       std::move(owner));
}

Promise<> AllianceGroupController::SearchAllianceBlock(std::int64_t groupId, const std::string& name, Owner owner) {
    return WaitRequest("search_alliance_block", {{"group_id", groupId}, {"name", name}, {"province_id", 0}},
                       std::move(owner));
}

Promise<> AllianceGroupController::BlockEmpire(std::int64_t groupId, std::int64_t userId, int empireId, Owner owner) {
    // An empire is named by its user id and empire id together, while BlockAlliance needs just one
    // id.
    return WaitRequest(
        "block_empire",
        {{"group_id", groupId}, {"blocked_user_id", userId}, {"blocked_empire_id", empireId}, {"province_id", 0}},
        std::move(owner));
}

Promise<> AllianceGroupController::BlockAlliance(std::int64_t groupId, std::int64_t allianceId, Owner owner) {
    return WaitRequest("block_alliance",
                       {{"group_id", groupId}, {"blocked_alliance_id", allianceId}, {"province_id", 0}},
                       std::move(owner));
}

Promise<> AllianceGroupController::GetBlockedEmpires(std::int64_t groupId, Owner owner) {
    return WaitRequest("get_blocked_empires", {{"group_id", groupId}}, std::move(owner));
}

Promise<> AllianceGroupController::GetBlockedAlliances(std::int64_t groupId, Owner owner) {
    return WaitRequest("get_blocked_alliances", {{"group_id", groupId}}, std::move(owner));
}

Promise<> AllianceGroupController::UnblockEmpire(std::int64_t groupId, std::int64_t userId, int empireId, Owner owner) {
    // Sends the same fields as BlockEmpire, so that it names the same block; change the two
    // together.
    return WaitRequest(
        "unblock_empire",
        {{"group_id", groupId}, {"blocked_user_id", userId}, {"blocked_empire_id", empireId}, {"province_id", 0}},
        std::move(owner));
}

Promise<> AllianceGroupController::UnblockAlliance(std::int64_t groupId, std::int64_t allianceId, Owner owner) {
    return WaitRequest("unblock_alliance",
                       {{"group_id", groupId}, {"blocked_alliance_id", allianceId}, {"province_id", 0}},
                       std::move(owner));
}

Promise<> AllianceGroupController::GetAllianceGroupStats(std::int64_t groupId, Owner owner) {
    // Sets `_noqueue`, which no other request in this controller does.
    return WaitRequest("get_alliance_group_stats", {{"group_id", groupId}}, std::move(owner), {._noqueue = true});
}

Promise<> AllianceGroupController::EmailAll(std::int64_t groupId, const Value& email, Owner owner) {
    // The mail is handed over as a Value under `email_json`; nothing here checks it or turns it
    // into text.
    return WaitRequest("email_all", {{"group_id", groupId}, {"email_json", email}}, std::move(owner));
}

Promise<> AllianceGroupController::RequestToJoin(std::int64_t groupId, Owner owner) {
    // Sends no alliance id, because the asking alliance is the player's own. AcceptRequest and
    // DeclineRequest have to name the alliance, since they answer someone else's request.
    return WaitRequest("request", {{"group_id", groupId}}, std::move(owner));
}

Promise<> AllianceGroupController::CancelRequest(std::int64_t groupId, Owner owner) {
    return WaitRequest("cancel_request", {{"group_id", groupId}}, std::move(owner));
}

Promise<> AllianceGroupController::AcceptRequest(std::int64_t groupId, std::int64_t allianceId, Owner owner) {
    return WaitRequest("accept_request", {{"group_id", groupId}, {"alliance_id", allianceId}}, std::move(owner));
}

Promise<> AllianceGroupController::DeclineRequest(std::int64_t groupId, std::int64_t allianceId, Owner owner) {
    return WaitRequest("decline_request", {{"group_id", groupId}, {"alliance_id", allianceId}}, std::move(owner));
}

Promise<> AllianceGroupController::Invite(std::int64_t groupId, std::int64_t allianceId, Owner owner) {
    // The inviting side names both the group and the alliance, here and in CancelInvite; the
    // invited side answers with the group's id alone.
    return WaitRequest("invite", {{"group_id", groupId}, {"alliance_id", allianceId}}, std::move(owner));
}

Promise<> AllianceGroupController::CancelInvite(std::int64_t groupId, std::int64_t allianceId, Owner owner) {
    return WaitRequest("cancel_invite", {{"group_id", groupId}, {"alliance_id", allianceId}}, std::move(owner));
}

Promise<> AllianceGroupController::AcceptInvite(std::int64_t groupId, Owner owner) {
    return WaitRequest("accept_invite", {{"group_id", groupId}}, std::move(owner));
}

Promise<> AllianceGroupController::RejectInvite(std::int64_t groupId, Owner owner) {
    return WaitRequest("reject_invite", {{"group_id", groupId}}, std::move(owner));
}

Promise<> AllianceGroupController::Leave(std::int64_t groupId, Owner owner) {
    // The model's callback runs only after the server has accepted. If the request is rejected,
    // the handler is skipped and the player's group stays as it was.
    return WaitRequest("leave", {{"group_id", groupId}}, std::move(owner)).next([](const Value&) {
        AllianceGroup::OnLeaveCallback();
    });
}

Promise<> AllianceGroupController::Disband(std::int64_t groupId, Owner owner) {
    // Follows the same order as Leave but ends in the model's own callback for a disbanded group,
    // so the two cases stay distinct.
    return WaitRequest("disband", {{"group_id", groupId}}, std::move(owner)).next([](const Value&) {
        AllianceGroup::OnDisbandCallback();
    });
}

Value AllianceGroupController::WrapData(const Value& data) {
    // Passes false as Wrap's second argument, which wrapGroup leaves out, so the two are not
    // interchangeable.
    return AllianceGroup::Wrap(data, false);
}

namespace AllianceGroupRoutes {

void OpenPublicProfile() {
    // Passes the controller by its name, not as an object, along with the id of the player's own
    // alliance.
    PageView::Push("alliancegroup_menu_title", "alliance_public_profile_variant",
                   {{"profile_alliance_id", AllianceGroupController::GetSelfCandidateId()},
                    {"group_controller", AllianceGroupController::CONTROLLER}},
                   "v_alliance_public_profile.rml");
}

} // namespace AllianceGroupRoutes

} // namespace veldrane
