#pragma once

#include "base/Markup.h"
#include "base/Value.h"
#include "game/social/chat/ChatController.h"

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace veldrane {

class ChatRMLInterface;
class ChatScene;
class UlvMsgCellData;
class UlvMsgTableView;
namespace rml {
class Element;
}

/// What the chat asks of this game: sender details and tagged names, the tabs and their pages, the scene to return
/// to, invitation rows, avatars, room permissions, switches, and the jumps to mail and to profiles.
namespace UlvChatUtils {

inline constexpr std::string_view PrivateChatRoomFeature = "PrivateChatRoomFeature";
inline constexpr std::string_view PublicChatRoomFeature = "PublicChatRoomFeature";
inline constexpr std::string_view kPremadeTagMarker = ".>";
inline constexpr std::string_view kChatSceneName = "Chat";

// Sender details

/// One part's value; with the chat metadata feature on, the player's own and their contacts' parts come from their
/// metadata. Nothing when the part is missing.
std::optional<std::string> GetPartFromResource(std::string_view resource, std::string_view part);
int GetAvatarIDFromResource(std::string_view resource);
std::string CreateResourceForMember(const Value& member);
std::string GetTaggedNameFromResource(std::string_view resource, bool hide_premade_tag_prefix);
std::string FormatTaggedName(std::optional<std::string> tag, std::string_view name);
/// "[TAG] name", or the name alone without a tag.
std::string BaseFormatTaggedName(const std::optional<std::string>& tag, std::string_view name);
std::string HidePremadeTagPrefix(std::string_view tag);

// Messages

bool IsSystem(std::string_view messageId, std::string_view resource);
/// The line under a translated message: the language it was translated from, by the text key of its name.
std::string get_translated_from_msg(std::string_view languageKey);
std::string LocalizeSystemMsg(std::string_view body);
/// The chat's clock, in seconds.
double ChatTime();
struct CustomFormat {
    std::string text;
    /// The shared report's id; nothing for any other message.
    std::optional<std::int64_t> report_id;
};
/// A shared report's body is the marker, the report's id and its title: it shows as a line that says a report was
/// shared, with the title.
CustomFormat ProcessMsgForCustomFormat(std::string_view text);
/// The body that sharing a report posts.
std::string SharedReportBody(std::int64_t reportId, std::string_view title);

// Tabs

struct Tab {
    std::string tab_name;
    std::string tab_title;
};
std::vector<Tab> GetTabList();
std::string GetBaseRoomName();
std::string GetCustomRoomName();
std::optional<std::string> GetTabForJid(std::string_view jid);
/// The room of a tab; empty while the tab has none.
std::string GetJidForTab(std::string_view tab);
std::map<std::string, std::function<void()>, std::less<>> GetTabChangeHandlers();
/// Shows the tab of the current room in the chat's tab bar; false when the current room has no tab.
bool SelectFromCurrentTab(ChatScene& top_chat_bar, bool quietly);
/// The tab of the current room, by name; false when the current room has no tab.
std::optional<std::string> CurrentTabName();
std::optional<int> ChatBarForcePageOnChatWidgetClosed();
bool ChatBarShowNoMessagesForTab(std::string_view tab);
void ChatBarUpdateNoMessageElementsForTab(rml::Element& parent, std::string_view tab);

// The scene

void OnChatBeginScene();
void OnChatEndScene();
void AddInitialRMLInterfaces();
std::optional<std::string> GetLastScene(const std::optional<std::string>& activeScene);
std::string RepairLastSceneIfNeeded(const std::string& lastScene);
std::string GetDefaultSystemImage();
bool CanChatSceneSwipe();
Ref<UlvMsgTableView> BuildMsgTableView(ChatRMLInterface& rmlInterface);
Ref<UlvMsgCellData> BuildMsgCellData(ChatRMLInterface& rmlInterface, ChatRoom* room, const chat::ChatMessage& msg);
void ShowChatUsingCurrentTab();
/// Opens a document in the chat scene.
void PushChatDocument(std::string_view name, const Value& data);

// Rooms, members and switches

bool CanEditWelcomeMessage(const ChatRoom& room);
enum class RoomSection { SectionMembers, SectionAdmins, SectionBanned };
bool ShowSectionForRoom(const ChatRoom& room, RoomSection section);
Markup GetAvatarRML(const Value& member);
bool IsPrivateChatRoomEnabled();
bool IsPublicChatRoomEnabled();
bool IsValidPlayerName(std::string_view username);
void CreateValidName(std::function<void()> callback);
bool IsProvinceChatCapped();

// Invitations

Markup GetReceivedRoomInviteRML(const Value& data);
Markup GetReceivedInviteRML(const Value& data);
Markup GetSentRoomInviteRML(const Value& data);
Markup GetSentInviteRML(const Value& data);

// Jumps

void launchMailCompose(std::string_view name);
void viewProfile(std::string_view name, const Value& isolation_id);

} // namespace UlvChatUtils

} // namespace veldrane
