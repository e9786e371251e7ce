#pragma once

#include "base/Ref.h"
#include "base/Signal.h"
#include "framework/chat/ChatTypes.h"
#include "platform/app/ZRTimer.h"

#include <deque>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace veldrane {

namespace rml {
class Document;
class Event;
} // namespace rml

class UlvMsgCellData;
class UlvMsgTableView;
struct ChatRoom;

/// What one chat tab's document knows of its room: the room, the row data of its messages (oldest first) and the
/// list that shows them, and the ids of each row's elements. Row ids are built from a number that the interface
/// counts, never from a message's own id, which another client chose.
class ChatRMLInterface final : public Object {
public:
    explicit ChatRMLInterface(std::string tab, std::string roomJid = {});

    const std::string& tab() const { return _tab; }
    std::string roomJid;
    Ref<rml::Document> document;
    std::vector<Ref<UlvMsgCellData>> g_msg_cells;
    Ref<UlvMsgTableView> tableView;

    /// Fills the rows from the room's messages, leaving out those of blocked senders, and builds the list.
    void attach(const Ref<rml::Document>& document);
    /// The same with these messages, oldest first.
    void show(const Ref<rml::Document>& document, const std::deque<chat::ChatMessage>& messages);
    void detach();
    /// A message arrived in the room or changed: its row is made anew, or added at the end.
    void messageChanged(const std::string& messageId);
    /// Every row is made anew, as after a block.
    void rebuild();

    /// The colour of a command's text; nothing for an ordinary message.
    std::optional<std::string> getColorForCommand(const chat::ChatMessage& message) const;
    int numberOf(const std::string& messageId);
    std::string getMsgCellOnClickId(const chat::ChatMessage& message);
    std::string getMsgCellTranslateId(const std::string& messageId);
    std::string getMsgCellTimeStampId(const std::string& messageId);
    std::string getMsgBodyId(const std::string& messageId);
    /// The message whose row's element that is, from the number in its id.
    std::string messageIdOfElement(std::string_view elementId) const;

    /// The player tapped a message: the action menu opens for its sender.
    void messageMenu(const std::string& senderName, const std::string& messageId);
    /// The translation toggle of a row was tapped.
    void getOriginalMessage(const std::string& messageId);
    /// The list's first rows are formatted.
    void tableLoaded();
    /// Each row's elapsed time, told again from the chat's clock, in its row and in the time text that shows it.
    void refreshTimes();

private:
    Ref<UlvMsgCellData> makeCell(const chat::ChatMessage& message);
    bool hidden(const chat::ChatMessage& message) const;
    /// The list shows its newest line, and keeps it in view as its page gives it less room.
    void followNewest();

    std::string _tab;
    Connections _listListeners;
    platform::ScopedTimer _timeRefresh;
    /// The list's height when it last changed, to tell whether it showed its newest line before.
    double _listHeight = 0;
    std::map<std::string, int, std::less<>> _numbers;
    std::vector<std::string> _idsByNumber;
};

/// The chat documents' interfaces, one per tab.
class ChatRMLInterfaceManager final : public Object {
public:
    void addRMLInterface(const std::string& tab, Ref<ChatRMLInterface> rmlInterface);
    Ref<ChatRMLInterface> getInterface(std::string_view tab) const;
    const std::map<std::string, Ref<ChatRMLInterface>, std::less<>>& all() const { return _interfaces; }

private:
    std::map<std::string, Ref<ChatRMLInterface>, std::less<>> _interfaces;
};

ChatRMLInterfaceManager& g_rmlInterfaceManager();

} // namespace veldrane
