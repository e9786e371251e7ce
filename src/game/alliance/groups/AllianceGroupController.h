#pragma once

#include "game/alliance/groups/NamedGroupController.h"

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace veldrane {

class AllianceGroup;

/// The server's controller of alliance groups, whose members are whole alliances.
struct AllianceGroupController : NamedGroupController<AllianceGroupController> {
    static constexpr const char* CONTROLLER = "alliancegroup";
    using MODEL = AllianceGroup;

    static constexpr std::string_view kAllianceGroupJoinedNotification = "AllianceGroupJoined";
    static constexpr std::string_view kAllianceGroupLeaveNotification = "AllianceGroupLeft";
    static constexpr std::string_view kAllianceGroupDisbandedNotification = "AllianceGroupDisbanded";

    /// The text keys of the shared group screens' slots.
    static TextMap TEXT_MAP();

    // Hooks

    static SyncedClass* GetGroupClass();
    static SyncedClass* GetMemberClass();
    static StaticClass* GetStaticEmblemClass();
    static SyncedClass* GetInviteClass();
    static SyncedClass* GetRequestClass();
    static std::span<const PermissionName> GetPermissionClass();
    static StaticClass* GetMemberRankClass();
    static CandidateFactory GetCandidateClass();
    /// Whether the player's alliance owns the player's group.
    static bool IsCurrentOwner();
    static std::int64_t GetSelfCandidateId();
    static bool HasWars() { return true; }
    static TextMap GetTextMap() { return TEXT_MAP(); }
    static void ShowIndividualProfile(std::int64_t allianceId);
    /// The alliances of those ids.
    static Promise<> GetIndividuals(const std::vector<std::int64_t>& allianceIds, Owner owner = {});
    static Promise<> GetJoinList(int page, Owner owner = {}) { return ListInSameProvince(page, std::move(owner)); }
    static Promise<> GetGroups(const std::vector<std::int64_t>& groupIds, Owner owner = {}) {
        return GetAllianceGroups(groupIds, std::move(owner));
    }

    // Requests

    /// Fulfilled when the name is free, rejected with nothing when it is taken, and with the error when the request
    /// fails.
    static Promise<> CheckNameAvailability(const std::string& currentName, const std::string& newName,
                                           Owner owner = {});
    static Promise<> CheckTagAvailability(const std::string& currentTag, const std::string& newTag, Owner owner = {});
    /// Fulfilled with the group, which is not the player's.
    static Promise<> Lookup(std::int64_t groupId, Owner owner = {});
    /// Looks the group up and makes it the player's, behind the loading screen; rejected, with the screen taken
    /// down, when the lookup fails.
    static Promise<> LookupAndSetCurrent(std::int64_t groupId, Owner owner = {});
    static Promise<> LookupByAlliance(std::int64_t allianceId, Owner owner = {});
    /// Fulfilled with the groups by id.
    static Promise<> GetAllianceGroups(const std::vector<std::int64_t>& groupIds, Owner owner = {});
    /// Fulfilled with the answer, its `list` made of groups.
    static Promise<> ListInSameProvince(int page = 0, Owner owner = {});
    static Promise<> SetMotto(std::int64_t groupId, const std::string& motto, Owner owner = {});
    static Promise<> SearchEmpireBlock(std::int64_t groupId, const std::string& name, Owner owner = {});
    static Promise<> SearchAllianceBlock(std::int64_t groupId, const std::string& name, Owner owner = {});
    static Promise<> BlockEmpire(std::int64_t groupId, std::int64_t userId, int empireId, Owner owner = {});
    static Promise<> BlockAlliance(std::int64_t groupId, std::int64_t allianceId, Owner owner = {});
    static Promise<> GetBlockedEmpires(std::int64_t groupId, Owner owner = {});
    static Promise<> GetBlockedAlliances(std::int64_t groupId, Owner owner = {});
    static Promise<> UnblockEmpire(std::int64_t groupId, std::int64_t userId, int empireId, Owner owner = {});
    static Promise<> UnblockAlliance(std::int64_t groupId, std::int64_t allianceId, Owner owner = {});
    static Promise<> GetAllianceGroupStats(std::int64_t groupId, Owner owner = {});
    static Promise<> EmailAll(std::int64_t groupId, const Value& email, Owner owner = {});
    /// The player's alliance asks to join the group; the group's owner answers.
    static Promise<> RequestToJoin(std::int64_t groupId, Owner owner = {});
    static Promise<> CancelRequest(std::int64_t groupId, Owner owner = {});
    static Promise<> AcceptRequest(std::int64_t groupId, std::int64_t allianceId, Owner owner = {});
    static Promise<> DeclineRequest(std::int64_t groupId, std::int64_t allianceId, Owner owner = {});
    /// The group invites an alliance outside any group; the alliance's leader takes the invitation or turns it down.
    static Promise<> Invite(std::int64_t groupId, std::int64_t allianceId, Owner owner = {});
    static Promise<> CancelInvite(std::int64_t groupId, std::int64_t allianceId, Owner owner = {});
    static Promise<> AcceptInvite(std::int64_t groupId, Owner owner = {});
    static Promise<> RejectInvite(std::int64_t groupId, Owner owner = {});
    /// The player's alliance leaves its group, or its owner ends the group.
    static Promise<> Leave(std::int64_t groupId, Owner owner = {});
    static Promise<> Disband(std::int64_t groupId, Owner owner = {});

    static Value WrapData(const Value& data);
};

/// The pages that the shared group views open.
namespace AllianceGroupRoutes {

/// The public profile of the player's own alliance within the group views.
void OpenPublicProfile();

} // namespace AllianceGroupRoutes

} // namespace veldrane
