#pragma once

#include "framework/data/StaticData.h"
#include "game/alliance/groups/GroupFramework.h"

#include <cstdint>
#include <string>
#include <vector>

namespace veldrane {

class AllianceGroup;
struct AllianceGroupController;

/// The uids of the rows of the groups' access-control sheet.
namespace AllianceGroupPermission {
inline constexpr std::string_view CREATE = "alliancegroup_create";
inline constexpr std::string_view JOIN = "alliancegroup_join";
inline constexpr std::string_view DISBAND = "alliancegroup_disband";
inline constexpr std::string_view LEAVE = "alliancegroup_leave";
inline constexpr std::string_view INVITE = "alliancegroup_invite";
inline constexpr std::string_view ACCEPT_INVITE = "alliancegroup_accept_invite";
inline constexpr std::string_view REJECT_INVITE = "alliancegroup_reject_invite";
inline constexpr std::string_view MANAGE_INVITES = "alliancegroup_manage_invites";
inline constexpr std::string_view SET_NAME_TAG = "alliancegroup_set_name_tag";
inline constexpr std::string_view REQUEST = "alliancegroup_request";
inline constexpr std::string_view CANCEL_REQUEST = "alliancegroup_cancel_request";
inline constexpr std::string_view MANAGE_REQEUSTS = "alliancegroup_manage_requests";
inline constexpr std::string_view OPEN_RECRUITMENT = "alliancegroup_open_recruitment";
inline constexpr std::string_view TRANSFER_OWNERSHIP = "alliancegroup_transfer_ownership";
inline constexpr std::string_view SET_MEMBER_RANK = "alliancegroup_set_member_rank";
inline constexpr std::string_view MANAGE_ALLIANCE_BLOCKS = "alliancegroup_manage_alliance_blocks";
inline constexpr std::string_view SET_DESCRIPTION = "alliancegroup_set_description";
inline constexpr std::string_view SET_MOTTO = "alliancegroup_set_motto";
inline constexpr std::string_view SET_PRIMARY_LANGUAGE = "alliancegroup_set_primary_language";
inline constexpr std::string_view SET_EMBLEM = "alliancegroup_set_emblem";
inline constexpr std::string_view KICK = "alliancegroup_kick";
inline constexpr std::string_view MAIL = "alliancegroup_mail";
} // namespace AllianceGroupPermission

/// The server's names of the groups' badge counters.
namespace AllianceGroupBadge {
inline constexpr std::string_view COMMENT = "alliance_group_comments";
inline constexpr std::string_view ALLIANCE_INVITE = "alliance_group_incoming_invites";
inline constexpr std::string_view EMPIRE_INVITE = "alliance_group_outgoing_invites";
inline constexpr std::string_view GIFT = "alliance_group_gifts";
inline constexpr std::string_view WAR_RALLY = "alliance_group_war_attack";
inline constexpr std::string_view WAR_DEFENSE = "alliance_group_war_defense";
} // namespace AllianceGroupBadge

/// One alliance's membership of a group. The second part of its key is the member alliance's id; `current` is the
/// membership of the player's own alliance.
class AllianceGroupMember final : public SyncedRecord<AllianceGroupMember> {
public:
    std::int64_t getGroupId() const { return integer64("group_id"_k); }
    std::int64_t getMemberId() const { return integer64("member_id"_k); }
    std::string getMemberRankUid() const { return text("member_rank_uid"_k); }
    int getStatus() const { return integer("_status"_k); }

    /// The active members of the player's group; none outside a group.
    static std::vector<Ref<AllianceGroupMember>> GetByGroupId();
    /// Whether the alliance is the player's own or one of the player's group.
    static bool IsSameAllianceGroup(const Value& allianceId, std::int64_t selfAllianceId);
    /// Follows the arrival of the player's own alliance's membership.
    /// A deleted one stops being `current` of itself.
    static void WatchCurrent();
};

/// A rank within a group, higher meaning more senior.
class AllianceGroupMemberRank final : public StaticRecord<AllianceGroupMemberRank> {
public:
    int rank() const { return integer("rank"_k); }
    /// The player's alliance's rank in its group; 0 without one.
    static int PlayerRank();

    RequirementAnswer meetsRequirement(double requirement) const override;
};

/// An invitation from a group to an alliance.
class AllianceGroupInvite final : public GroupContract<AllianceGroupInvite> {
public:
    using CONTROLLER_CLASS = AllianceGroupController;
    using GROUP_CLASS = AllianceGroup;
};

/// An alliance's request to join a group.
class AllianceGroupRequest final : public GroupContract<AllianceGroupRequest> {
public:
    using CONTROLLER_CLASS = AllianceGroupController;
    using GROUP_CLASS = AllianceGroup;
};

/// An alliance found by a candidate search.
class AllianceGroupCandidate final : public GroupCandidate {
public:
    explicit AllianceGroupCandidate(const Value& entry) : GroupCandidate(entry) {
        candidate_id = entry["alliance_id"_k];
    }
};

/// The built-in group emblems, numbered from 1.
class AllianceGroupStaticEmblem final : public StaticRecord<AllianceGroupStaticEmblem> {
public:
    /// Any of them; 0 when there are none. They are counted once.
    static int GetRandomStaticEmblemID();
};

} // namespace veldrane
