#pragma once

#include "framework/chat/ChatTypes.h"

#include <string_view>

/// The names that the chat's rooms, messages and sender details share.
namespace veldrane::ChatConstants {

// Rooms, by type.
inline constexpr std::string_view CHAT_ROOM_TYPE_GAME = "kingdom";
inline constexpr std::string_view CHAT_ROOM_TYPE_ALLIANCE = "alliance";
inline constexpr std::string_view CHAT_ROOM_TYPE_ALLIANCE_GROUP = "alliance_group";
inline constexpr std::string_view CHAT_ROOM_TYPE_CUSTOM = "custom";

// The standings in a room that let a member run it.
inline constexpr chat::Affiliation PHP_ROOM_AFFILIATION_OWNER = chat::Affiliation::Owner;
inline constexpr chat::Affiliation PHP_ROOM_AFFILIATION_ADMIN = chat::Affiliation::Admin;

// The parts of the sender details that every chat has; the game's own follow them.
inline constexpr std::string_view CHAT_RESOURCE_NAME = "NAME";
inline constexpr std::string_view CHAT_RESOURCE_CHATID = "CHATID";
inline constexpr std::string_view CHAT_RESOURCE_ACCOUNT = "ACCOUNT";
inline constexpr std::string_view CHAT_RESOURCE_IMAGE = "IMAGE";

/// The sender details of what the chat itself says.
inline constexpr std::string_view CHAT_SYSTEM_RESOURCE = "system";
/// The id of the room's warning, which shows like a welcome message.
inline constexpr std::string_view CHAT_MESSAGE_SYSTEM_WARNING = "system_warning";
/// Begins the body of a report shared into a room: "#report:ID TITLE", the shared copy's id, a blank and the title
/// that the sharer's report screen gave it.
inline constexpr std::string_view SHARED_MESSAGE_STR = "#report:";

} // namespace veldrane::ChatConstants

namespace veldrane::UlvChatConstants {

inline constexpr std::string_view CHAT_RESOURCE_VIP = "VIP";
inline constexpr std::string_view CHAT_RESOURCE_ALLIANCE = "ALLIANCE";
inline constexpr std::string_view CHAT_RESOURCE_TITLE = "TITLE";
inline constexpr std::string_view CHAT_RESOURCE_KING = "KING";
inline constexpr std::string_view CHAT_RESOURCE_PROVINCE_ID = "PROVINCE_ID";
inline constexpr std::string_view CHAT_RESOURCE_SPECIAL_FRAME = "SPECIAL_FRAME";
inline constexpr std::string_view CHAT_TOURNAMENT_TITLE = "TOURNAMENT_TITLE";
inline constexpr std::string_view ADORNMENT = "ADORNMENT";
inline constexpr std::string_view CHAT_RESOURCE_ISOLATION_ID = "ISOLATION_ID";
inline constexpr std::string_view CHAT_RESOURCE_ICONS = "ICONS";

} // namespace veldrane::UlvChatConstants
