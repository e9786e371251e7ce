#pragma once

#include "base/Runtime.h"
#include "base/Signal.h"
#include "base/Value.h"
#include "framework/chat/ChatTypes.h"
#include "framework/core/controllers/BaseController.h"
#include "game/social/chat/ChatConstants.h"

#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace veldrane {

namespace chat {
class ChatRoom;
}
namespace platform {
class ZRTimer;
}

/// One room that the chat has joined, as the game sees it.
struct ChatRoom {
    std::string roomJid;
    std::string roomType;
    chat::Affiliation affiliation = chat::Affiliation::None;
    /// The stamp of the message that the player sent last, until the first row made after it takes it; 0 for none.
    double last_sent_msg_time = 0;
    /// Added to the badge of the room's tab.
    int extra_badge_count = 0;
    bool isSilenced = false;
    /// The framework's room: its messages, occupants and standing.
    Ref<chat::ChatRoom> source;
    /// A message as the game server translated it for the player.
    struct Translation {
        std::string text;
        /// The language it was written in.
        std::string sourceLang;
    };
    /// By message id: whether the player asked to see a translated message as it was written.
    std::map<std::string, bool, std::less<>> showingOriginal;
    std::map<std::string, std::string, std::less<>> originals;
    std::map<std::string, Translation, std::less<>> translations;

    /// Nothing when the room holds no translation state for the message.
    std::optional<bool> isShowingOriginal(std::string_view id) const;
    std::string getOriginal(std::string_view id) const;
    const chat::ChatMessage* getMsgById(std::string_view id) const;
};

/// The game's chat: the rooms that the game server put the player in (the kingdom's, the alliance's and the alliance
/// group's) with their tabs, the player's sender details and alliance tag, sending with the young players' restriction,
/// the listeners on the chat input, blocks, and what waits for the rooms to be joined.
class ChatController final : public BaseController<ChatController> {
public:
    using Callback = std::function<void()>;

    /// Empire level up to which a player in a locked home province cannot send.
    static constexpr int CHAT_RESTRICTION_LEVEL = 6;
    static constexpr int kProvinceStatusLocked = 2;
    /// Posted when the rooms, their tabs or their messages change: "room_jid", and "message_id" for a message.
    static constexpr std::string_view kRoomsChangedNotification = "chat.rooms_changed";
    /// Someone came into a room, changed, or went out: `room_jid` names it.
    static constexpr std::string_view kOccupantsChangedNotification = "chat.occupants_changed";
    static constexpr std::string_view kMessageNotification = "chat.message";
    /// The blocked senders changed: rows are made anew without theirs.
    static constexpr std::string_view kBlocksChangedNotification = "chat.blocks_changed";

    void init() override;
    ~ChatController() override;

    // Send listeners

    /// The listener runs each time the player sends from the chat input, before the message goes; the connection
    /// ends it.
    Connection onChat(Callback listener);
    void offChat(Connection& listener) { listener.disconnect(); }

    // What waits for the rooms

    /// Runs once the chat has joined its rooms. Gives the entry's id, for taking it out again.
    int queueRequest(Callback callback);
    /// Takes out the first entry of that id; false when there is none.
    bool unqueueRequest(int id);
    void runRequestQueue();

    // Connection and rooms

    bool isChatConnected() const;
    const std::string& currentRoomJid() const { return _currentRoomJid; }
    const std::string& currentTab() const { return _currentRoomJid; }
    const std::string& baseTabJid() const { return _baseTabJid; }
    const std::string& allianceTabJid() const { return _allianceTabJid; }
    const std::string& allianceGroupTabJid() const { return _allianceGroupTabJid; }
    const std::string& customTabJid() const { return _customTabJid; }
    const ChatRoom* getRoomByJid(std::string_view jid) const;
    ChatRoom* getRoomByJid(std::string_view jid);
    bool hasEnteredCurrentRoom() const;
    /// The game server has put the player in a room of that type that the chat has not entered yet.
    bool awaitsRoom(std::string_view roomType) const;
    /// Makes that room the current one; false when the chat has no such room.
    bool setActiveRoom(std::string_view jid);
    /// The alliance's room, else the group's, else the kingdom's.
    void setActiveRoomToDefault();
    /// Every tab's jid, an empty one for a tab without a room among them.
    std::set<std::string> getJidTabsTable() const;
    /// The rooms in the order of their tabs: the kingdom's, then the alliance's and the group's where there are.
    std::vector<std::string> getDefaultRooms() const;
    /// The name of the tab of a room type; nothing for a type without a tab.
    static std::optional<std::string> GetTabNameForRoomType(std::string_view roomType);

    // Sending

    /// Sends into the current room. A young player in a locked home province, `dont_send`, a room that is not the
    /// kingdom's with `block_non_kingdom_chat`, or a chat that is down send nothing. True when the message went.
    bool sendMsg(std::string_view msg, bool dont_send, bool block_non_kingdom_chat, bool from_chat_input = false);
    /// A young player whose home province is locked sends nothing.
    static bool isSendRestricted();

    // Blocks

    /// Blocks another player's chat and mail; `on_done` runs once the server has it.
    void addBlockedUser(const std::string& name, Callback on_done);
    void requestBlockedUsers(Callback onRequestDone);
    /// Whether the messages of that chat address are hidden.
    bool isBlocked(std::string_view senderJid) const;

    // Sender details

    /// The sender details of a message: the player's own for an own message, else those that the chat server
    /// stamped; empty when it stamped none.
    std::string resourceOf(const chat::ChatMessage& message);
    /// The player's chat id first, then the chat domain.
    std::vector<std::string> getMyJidSeparated() const;
    /// The player's own record as the game server describes it (`game_id` among its fields).
    const Value& getChatUserInfo() const { return _userInfo; }
    /// The player's own parts, by part name.
    Value getChatUserMetadata() const;
    bool isMessageTranslated(const chat::ChatMessage& message) const;
    /// The translation of a message, or none.
    const ChatRoom::Translation* translationOf(const chat::ChatMessage& message) const;
    /// Asks the game server to translate a room's message into the player's language; the row shows it once it comes.
    void translateMessage(const std::string& roomJid, const std::string& messageId);
    /// Shows a translated message as it was written, or its translation again.
    void toggleOriginal(const std::string& roomJid, const std::string& messageId);
    /// Whether a report shared in the alliance's room can be opened: nothing until the game server has said, which it
    /// is asked the first time; the message is then shown anew.
    std::optional<bool> sharedReportOpens(std::int64_t reportId, const std::string& roomJid,
                                          const std::string& messageId);
    /// How the battle of an opened shared report ended, as the report itself tells it (the text key of its outcome),
    /// whatever its poster wrote beside it; empty for a report of another kind or one not yet opened.
    std::string sharedReportOutcome(std::int64_t reportId) const;
    /// The line of an opened shared report: the report's own outcome before the poster's words.
    std::string sharedReportLine(std::int64_t reportId, const std::string& posted) const;
    /// Tells the game server that another player's message breaks the rules.
    void reportMessage(const std::string& roomJid, const std::string& messageId);
    /// A moderator of the room takes from an occupant the right to speak in it, or gives it back.
    bool silence(const std::string& roomJid, const std::string& nick, bool silenced);
    /// The sender details that the chat server last stamped for that address; empty when none was seen.
    std::string resourceOfJid(std::string_view jid) const;
    /// The player's own sender details, as their messages carry them.
    const std::string& ownResource() const { return _myResource; }
    /// The chat address of a sender seen by name; empty when none was seen.
    std::string jidOfName(std::string_view name) const;

    /// Applies the server's answer with the player's sender details, rooms and alliance chat bot.
    void setResource(const Value& data);
    /// Fetches the player's sender details again, then applies them.
    void requestResetNickname();
    void requestResetNicknameAndReconnect();
    void requestResetNicknameWithoutContactRefresh();
    /// Asks the room for its welcome message, which shows as its first line.
    void requestRoomWelcomeMessage(std::string_view jid);
    const std::string& welcomeMessageOf(std::string_view jid) const;
    /// Asks the game server, which keeps the alliance room's welcome message, to change it; an empty text brings back
    /// the one it greets with by default. The room shows the new one as the chat server hands it on.
    void setAllianceWelcomeMessage(const std::string& text);

    // The alliance

    void onAllianceJoined(const Value& values);
    void onAllianceGroupJoined();
    void onAllianceGone();
    void onAllianceGroupGone();
    void onAllianceUpdate(const Value& values);
    static std::string filterAllianceTag(std::string_view tag);
    void setAllianceWelcomeMsg(std::string_view roomType = ChatConstants::CHAT_ROOM_TYPE_ALLIANCE);
    const std::optional<std::string>& getCurrentAllianceTag() const { return allianceTag; }

    // Called by the chat's connection

    void connectListener();
    void disconnectListener(bool finalize);

    /// Callbacks that wait for the rooms to be joined.
    std::vector<std::pair<int, Callback>> requestQueue;
    /// By jid.
    std::map<std::string, ChatRoom, std::less<>> rooms;
    std::optional<std::string> allianceTag;
    std::optional<std::string> allianceGroupTag;
    std::string allianceChatbotName;

private:
    void _requestResetNickname(bool skipContactRefresh, bool reconnect);
    void onStateChanged(chat::ChatState state);
    void syncRooms();
    void addRoom(const std::string& jid, const std::string& type);
    void dropRoom(const std::string& jid);
    void roomJoined(const std::string& jid);
    void roomLeft(const std::string& jid);
    void messageArrived(const std::string& jid, const chat::ChatMessage& message);
    /// The jid of the tab that `GetTabNameForRoomType` gives rooms of that type; null for a type without a tab.
    std::string* tabJidOf(std::string_view roomType);
    void observeAll();

    Signal<> chat_listeners;
    int _lastRequestId = 0;
    std::string _currentRoomJid;
    std::string _baseTabJid, _allianceTabJid, _allianceGroupTabJid, _customTabJid;
    std::string _myResource;
    Value _userInfo = Value::map();
    /// The rooms by kind ("kingdom", "alliance", "alliance_group") that the server named last.
    std::map<std::string, std::string, std::less<>> _namedRooms;
    std::map<std::string, std::string, std::less<>> _welcome;
    std::map<std::string, std::string, std::less<>> _resourceByDetails;
    std::map<std::string, std::string, std::less<>> _jidByName;
    std::map<std::string, std::string, std::less<>> _resourceByJid;
    /// The welcome-message request that waits for the rooms, by room type: a later one replaces it.
    std::map<std::string, int, std::less<>> _welcomeRequests;
    std::map<std::string, std::vector<Connection>, std::less<>> _roomConnections;
    /// By report id: whether the game server opens it, once it has said.
    std::map<std::int64_t, bool> _sharedReports;
    std::map<std::int64_t, std::string> _sharedReportOutcomes;
    /// By report id: the messages, as room and message id, that wait for the game server's word.
    std::map<std::int64_t, std::vector<std::pair<std::string, std::string>>> _reportWaiters;
    std::vector<Connection> _observers;
    std::vector<Connection> _clientConnections;
    bool _connected = false;
    /// A room that refuses the player is entered again after 3 s, then twice as long each time up to a minute.
    static constexpr int kRejoinTriesBeforeWarning = 10;
    static constexpr double kRejoinDelay = 3;
    static constexpr double kLongestRejoinDelay = 60;
    std::map<std::string, int, std::less<>> _rejoinTries;
    Ref<platform::ZRTimer> _rejoinTimer;
};

namespace UlvChatUtils {
/// The name of the alliance's tab.
inline constexpr std::string_view AllianceChatRoomName = "alliance";
inline constexpr std::string_view AllianceGroupChatRoomName = "allianceGroup";
inline constexpr std::string_view BaseChatRoomName = "kingdom";
inline constexpr std::string_view CustomChatRoomName = "custom";
} // namespace UlvChatUtils

} // namespace veldrane
