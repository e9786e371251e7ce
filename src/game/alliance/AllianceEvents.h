/*
 * Holds the strings by which alliance messages are told apart, in two levels. The outer names are
 * upper case and start with EVENT_ALLIANCE_, while the admin, member and comment values are short
 * lower-case words found inside a message. Comparing string views is exact, so a change of case or
 * spelling here stops a match without any compile error. Some constants share a name across the
 * namespaces, so they need their qualifier.
 */
#pragma once

#include <string_view>

/// The names of the alliance's real-time events and the values of their sub-events, as the server spells them.
namespace veldrane::AllianceEvent {

inline constexpr std::string_view AdminUpdate = "EVENT_ALLIANCE_ADMIN_UPDATE";
inline constexpr std::string_view Update = "EVENT_ALLIANCE_UPDATE";
inline constexpr std::string_view Disbanded = "EVENT_ALLIANCE_DISBANDED";
inline constexpr std::string_view ReceivedOwnership = "EVENT_ALLIANCE_RECEIVED_OWNERSHIP";
inline constexpr std::string_view ReceivedKingship = "EVENT_ALLIANCE_RECEIVED_KINGSHIP";
// AllianceMemberEvent has a Promoted too, with the value "promote". The two are not
// interchangeable.
inline constexpr std::string_view Promoted = "EVENT_ALLIANCE_PROMOTED";
inline constexpr std::string_view Demoted = "EVENT_ALLIANCE_DEMOTED";
inline constexpr std::string_view Joined = "EVENT_ALLIANCE_JOINED";
inline constexpr std::string_view Left = "EVENT_ALLIANCE_LEFT";
inline constexpr std::string_view Created = "EVENT_ALLIANCE_CREATED";
inline constexpr std::string_view Kicked = "EVENT_ALLIANCE_KICKED";
inline constexpr std::string_view MemberUpdate = "EVENT_ALLIANCE_MEMBER_UPDATE";
inline constexpr std::string_view WonderAddNew = "EVENT_ALLIANCE_WONDER_ADD_NEW";
inline constexpr std::string_view WonderRemoveNew = "EVENT_ALLIANCE_WONDER_REMOVE_NEW";
inline constexpr std::string_view WonderProtectionChangedNew = "EVENT_ALLIANCE_WONDER_PROTECTION_CHANGED_NEW";
inline constexpr std::string_view Helped = "EVENT_ALLIANCE_HELPED";
inline constexpr std::string_view HelpRequested = "EVENT_ALLIANCE_HELP_REQUESTED";
inline constexpr std::string_view HelpFinished = "EVENT_ALLIANCE_HELP_FINISHED";
// The constant says Finished but the string ends in COMPLETE, so the text cannot be derived from
// the constant's name.
inline constexpr std::string_view HelpOwnerFinished = "EVENT_ALLIANCE_HELP_OWNER_COMPLETE";
inline constexpr std::string_view HelpOwnerRequestHelp = "EVENT_ALLIANCE_HELP_OWNER_REQUEST_HELP";
// Here too the name and the string differ: Updated in the constant, UPDATE on the wire.
inline constexpr std::string_view AllianceLoyaltyChatUpdated = "EVENT_ALLIANCE_LOYALTY_CHAT_UPDATE";
inline constexpr std::string_view Sync = "EVENT_ALLIANCE_SYNC";

// Lists all 22 names above for code that walks over them. The array's size follows from its
// entries, so a new constant that is not added here compiles but is absent from every such walk.
inline constexpr std::string_view kAll[] = {
    AdminUpdate,
    Update,
    Disbanded,
    ReceivedOwnership,
    ReceivedKingship,
    Promoted,
    Demoted,
    Joined,
    Left,
    Created,
    Kicked,
    MemberUpdate,
    WonderAddNew,
    WonderRemoveNew,
    WonderProtectionChangedNew,
    Helped,
    HelpRequested,
    HelpFinished,
    HelpOwnerFinished,
    HelpOwnerRequestHelp,
    AllianceLoyaltyChatUpdated,
    Sync,
};

} // namespace veldrane::AllianceEvent

/// The `event` of an admin update: invitations and requests to join.
namespace veldrane::AllianceAdminEvent {
// These values stand in the `event` of a message named AdminUpdate, so they are compared only
// after the outer name has matched.
inline constexpr std::string_view InviteSent = "invite_sent";
inline constexpr std::string_view InviteRevoked = "invite_revoked";
inline constexpr std::string_view InviteAccepted = "invite_accepted";
inline constexpr std::string_view InviteDeclined = "invite_declined";
inline constexpr std::string_view RequestReceived = "request_received";
inline constexpr std::string_view RequestCancelled = "request_cancelled";
inline constexpr std::string_view RequestApproved = "request_approved";
inline constexpr std::string_view RequestDenied = "request_denied";
} // namespace veldrane::AllianceAdminEvent

/// The `event` of a member update.
namespace veldrane::AllianceMemberEvent {
// Read in the same way within MemberUpdate. The values are mostly bare verbs, such as "join" and
// "kick", unlike the past forms of the admin values.
inline constexpr std::string_view Join = "join";
inline constexpr std::string_view Leave = "leave";
inline constexpr std::string_view Promoted = "promote";
inline constexpr std::string_view Demote = "demote";
inline constexpr std::string_view Kick = "kick";
inline constexpr std::string_view HelpRequest = "help_request";
inline constexpr std::string_view HelpFinish = "help_finish";
inline constexpr std::string_view HelpOwnerFinish = "help_owner_finish";
} // namespace veldrane::AllianceMemberEvent

/// The comments on the alliance's wall: the player's own, and those the player sent to another alliance.
namespace veldrane::AllianceCommentEvent {
// Neither value appears in AllianceEvent::kAll, which holds outer names only.
inline constexpr std::string_view SelfComment = "self_comment";
inline constexpr std::string_view SentComment = "sent_comment";
} // namespace veldrane::AllianceCommentEvent
