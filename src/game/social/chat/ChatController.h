#pragma once

#include "base/Runtime.h"
#include "base/Signal.h"

#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace veldrane {

namespace ChatConstants {
inline constexpr std::string_view CHAT_ROOM_TYPE_ALLIANCE = "alliance";
} // namespace ChatConstants

/// One room that the chat has joined.
struct ChatRoom {
    std::string roomJid;
    std::string roomType;
    /// Added to the badge of the room's tab.
    int extra_badge_count = 0;
    bool isSilenced = false;
};

/// The game's chat as the rest of the game reaches it: what it does as the player sends, what waits for its rooms,
/// and the rooms themselves.
class ChatController final : public Singleton<ChatController> {
public:
    using Callback = std::function<void()>;

    /// The listener runs each time the player sends from the chat input, before the message goes; the connection
    /// ends it.
    Connection onChat(Callback listener) { return _sendListeners.connect(std::move(listener)); }
    void offChat(Connection& listener) { listener.disconnect(); }
    /// Called by the chat input as the player sends.
    void willSend() { _sendListeners.emit(); }

    /// Runs once the chat has joined its rooms. Gives the entry's id, for taking it out again.
    int queueRequest(Callback callback) {
        requestQueue.push_back({++_lastRequestId, std::move(callback)});
        return _lastRequestId;
    }
    /// Takes out the first entry of that id; false when there is none.
    bool unqueueRequest(int id) {
        for (auto entry = requestQueue.begin(); entry != requestQueue.end(); ++entry)
            if (entry->first == id) {
                requestQueue.erase(entry);
                return true;
            }
        return false;
    }
    /// Called by the chat once its rooms are joined.
    void runRequestQueue() {
        const auto queued = requestQueue;
        for (const auto& [id, callback] : queued)
            callback();
    }
    /// Called by the chat as the player leaves the alliance.
    void clearRequestQueue() { requestQueue.clear(); }

    /// The chat's connection and its rooms are not built yet: until they are, the player is never connected, so
    /// whatever wants to post says why it cannot.
    bool isChatConnected() const;
    /// The room shown, empty when none.
    const std::string& currentRoomJid() const { return _currentRoomJid; }
    /// The alliance's room, empty when the player has none.
    const std::string& allianceTabJid() const { return _allianceTabJid; }
    const ChatRoom* getRoomByJid(std::string_view jid) const;
    bool hasEnteredCurrentRoom() const;
    void sendMsg(std::string_view text, bool dont_send, bool block_non_kingdom_chat);
    /// Blocks another player's chat and mail; `on_done` runs once the server has it.
    void addBlockedUser(const std::string& name, Callback on_done);

    /// Callbacks that wait for the rooms to be joined.
    std::vector<std::pair<int, Callback>> requestQueue;
    /// By jid.
    std::map<std::string, ChatRoom, std::less<>> rooms;

private:
    Signal<> _sendListeners;
    int _lastRequestId = 0;
    std::string _currentRoomJid;
    std::string _allianceTabJid;
};

namespace UlvChatUtils {
/// The name of the alliance's tab.
inline constexpr std::string_view AllianceChatRoomName = "alliance";
} // namespace UlvChatUtils

/// The chat's scene while it is shown.
class ChatScene : public Object {
public:
    /// Empty while the chat is not shown.
    static Ref<ChatScene> GetChatScene() { return Runtime::get<Shown>().scene.lock(); }
    /// The chat scene calls this as it shows and hides.
    static void SetChatScene(const Ref<ChatScene>& scene) { Runtime::get<Shown>().scene = scene; }

    /// Shows the tab that is current again.
    void loadCurrentTab();
    /// Selects a tab of the top chat bar by position, from 1, without telling the player.
    void selectTabQuietly(int position);

    /// The name of the tab that is shown.
    std::string current_tab;

private:
    struct Shown {
        Weak<ChatScene> scene;
    };
};

/// The chat bar of the HUD.
class UIChatBar : public Object {
public:
    /// Empty while the HUD shows none.
    static Ref<UIChatBar> GetInstance() { return Runtime::get<Shown>().bar.lock(); }
    static void SetInstance(const Ref<UIChatBar>& bar) { Runtime::get<Shown>().bar = bar; }

    /// Shows the rooms' badges again.
    void updateBadges() { onUpdateBadges.emit(); }
    Signal<> onUpdateBadges;

private:
    struct Shown {
        Weak<UIChatBar> bar;
    };
};

} // namespace veldrane
