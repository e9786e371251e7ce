/*
 * Keeps the message rows of one chat tab in step with its page. `g_msg_cells` holds a cell for
 * each message shown, and the table view is built over them. `attach` fills both from the room's
 * history, `messageChanged` then replaces or appends a single row, and `detach` lets go of the
 * page and all that hangs on it. Page elements are named by small numbers that stand for message
 * ids, and those numbers outlast a detach. A manager keeps one interface per tab name.
 */
#include "game/social/chat/ChatRMLInterface.h"

#include "framework/chat/ChatRoom.h"
#include "framework/core/format/NumberFormatter.h"
#include "game/social/chat/ChatController.h"
#include "game/social/chat/ChatUtils.h"
#include "game/social/chat/rows/UlvMsgCellData.h"
#include "game/social/chat/rows/UlvMsgTableView.h"
#include "game/social/chat/screens/UlvUIChatAdminMenu.h"
#include "platform/rml/Document.h"
#include "platform/rml/Element.h"
#include "platform/rml/Event.h"

#include <string_view>
#include <unordered_map>

namespace veldrane {

namespace {

/// How often the rows' elapsed times are told again: as often as their finest unit changes.
constexpr double kTimeRefreshSeconds = 1;
/// How far above its end, in pixels, a list still counts as having shown its newest line.
constexpr double kNewestSlack = 2;

// The manager is made along with its holder, so the accessor below dereferences it without a
// check.
struct Interfaces {
    Ref<ChatRMLInterfaceManager> manager = make<ChatRMLInterfaceManager>();
};

/// The number in an id made by the interface: the digits after its last underscore.
std::optional<int> trailingNumber(std::string_view id) {
    const std::size_t underscore = id.rfind('_');
    const std::string_view digits = underscore == std::string_view::npos ? id : id.substr(underscore + 1);
    // Nine digits at most keep the value within an int, so `stoi` cannot throw. "msg_click_12"
    // gives 12, and "msg_click_" gives nothing.
    if (digits.empty() || digits.size() > 9 || digits.find_first_not_of("0123456789") != std::string_view::npos)
        return std::nullopt;
    return std::stoi(std::string(digits));
}

} // namespace

ChatRMLInterfaceManager& g_rmlInterfaceManager() {
    return *Runtime::get<Interfaces>().manager;
}

// A tab that already has an interface gets the new one in its place.
void ChatRMLInterfaceManager::addRMLInterface(const std::string& tab, Ref<ChatRMLInterface> rmlInterface) {
    _interfaces[tab] = std::move(rmlInterface);
}

Ref<ChatRMLInterface> ChatRMLInterfaceManager::getInterface(std::string_view tab) const {
    const auto found = _interfaces.find(tab);
    return found == _interfaces.end() ? nullptr : found->second;
}

ChatRMLInterface::ChatRMLInterface(std::string tab, std::string jid) : roomJid(std::move(jid)), _tab(std::move(tab)) {}

// The player's own messages show whatever the block list says.
bool ChatRMLInterface::hidden(const chat::ChatMessage& message) const {
    return !message.own && ChatController::GetInstance().isBlocked(message.senderJid);
}

Ref<UlvMsgCellData> ChatRMLInterface::makeCell(const chat::ChatMessage& message) {
    ChatRoom* room = ChatController::GetInstance().getRoomByJid(roomJid);
    return UlvChatUtils::BuildMsgCellData(*this, room, message);
}

// A room that the chat does not have, or one without its source, still gets a table, only without
// rows.
void ChatRMLInterface::attach(const Ref<rml::Document>& shown) {
    const ChatRoom* room = ChatController::GetInstance().getRoomByJid(roomJid);
    show(shown, room && room->source ? room->source->messages() : std::deque<chat::ChatMessage>());
}

// Also runs on a page already shown, through `rebuild`, so the former cells, table and resize
// listener go first. The cells must be complete before the table view is built from this
// interface.
void ChatRMLInterface::show(const Ref<rml::Document>& shown, const std::deque<chat::ChatMessage>& messages) {
    document = shown;
    g_msg_cells.clear();
    tableView.reset();
    _listListeners.clear();
    for (const chat::ChatMessage& message : messages)
        if (!hidden(message))
            g_msg_cells.push_back(makeCell(message));
    tableView = UlvChatUtils::BuildMsgTableView(*this);
    if (tableView)
        followNewest();
    _timeRefresh = make<ZRTimer>(kTimeRefreshSeconds, true, guard([this] { refreshTimes(); }));
}

// Needs `document` and `tableView` to be set already.
void ChatRMLInterface::followNewest() {
    const Ref<rml::Element> list = document->GetElementById(UlvMsgTableView::kContainer);
    tableView->scrollToBottom();
    if (!list)
        return;
    // A list that showed its newest line goes on showing it when its page gives it less room, as the welcome message
    // over it comes or grows; one that the player scrolled up stays where it is.
    _listHeight = list->GetClientHeight();
    _listListeners += list->AddEventListener("resize", guard([this](rml::Event& event) {
                                                 const Ref<rml::Element> resized = event.GetCurrentElement();
                                                 if (!resized)
                                                     return;
                                                 // Measured with the height from before the resize.
                                                 // With 1000 px of content, a list 400 px high at its
                                                 // end stands at 600; cut to 300 px, the new height
                                                 // would give 900 and look scrolled up, while the old
                                                 // one gives 1000 and counts as the end.
                                                 const bool showedNewest = resized->GetScrollTop() + _listHeight >=
                                                                           resized->GetScrollHeight() - kNewestSlack;
                                                 // Stored even when the list stays put, since the
                                                 // next resize compares against it.
                                                 _listHeight = resized->GetClientHeight();
                                                 if (showedNewest && tableView)
                                                     tableView->scrollToBottom();
                                             }));
}

void ChatRMLInterface::refreshTimes() {
    if (!document)
        return;
    const double now = UlvChatUtils::ChatTime();
    // One walk over the page finds the time of every row drawn, where a search by id for each row walked it once a
    // row, so that the refresh grew with the square of the history. A row out of view tells its time when drawn.
    std::unordered_map<std::string_view, UlvMsgCellData*> byTimeId;
    byTimeId.reserve(g_msg_cells.size());
    // The keys are views into the cells' own `timeId`, so the map must not outlive this call or a
    // change to the rows.
    for (const Ref<UlvMsgCellData>& row : g_msg_cells)
        byTimeId.emplace(row->timeId, row.get());
    document->findDescendant([&](rml::Element& element) {
        if (element.GetId().empty())
            return false;
        if (const auto found = byTimeId.find(element.GetId()); found != byTimeId.end()) {
            found->second->timeval = NumberFormatter::timeSince(found->second->timestamp, now);
            element.SetInnerText(found->second->timeval);
        }
        // False keeps the walk going, so that it reaches every row and not just the first match.
        return false;
    });
}

// With `document` empty, `refreshTimes`, `rebuild` and `messageChanged` do nothing until the next
// attach, which reads the whole history again.
void ChatRMLInterface::detach() {
    _timeRefresh.cancel();
    _listListeners.clear();
    tableView.reset();
    document.reset();
    g_msg_cells.clear();
}

void ChatRMLInterface::rebuild() {
    if (document)
        attach(document);
}

// Serves new and changed messages alike. One from a blocked sender is passed over, and a row it
// already has stays until `rebuild`.
void ChatRMLInterface::messageChanged(const std::string& messageId) {
    if (!document || !tableView)
        return;
    const ChatRoom* room = ChatController::GetInstance().getRoomByJid(roomJid);
    const chat::ChatMessage* message = room ? room->getMsgById(messageId) : nullptr;
    if (!message || hidden(*message))
        return;
    for (Ref<UlvMsgCellData>& row : g_msg_cells)
        if (row->msg_id == messageId) {
            // Replaced in place, so the row keeps its position and the list is not scrolled.
            row = makeCell(*message);
            tableView->reloadData(static_cast<int>(g_msg_cells.size()));
            tableView->measureAll();
            return;
        }
    // No row carries this id yet, so it goes last; the list scrolls only after the new row is
    // loaded and measured.
    g_msg_cells.push_back(makeCell(*message));
    tableView->reloadData(static_cast<int>(g_msg_cells.size()));
    tableView->measureAll();
    tableView->scrollToBottom();
}

std::optional<std::string> ChatRMLInterface::getColorForCommand(const chat::ChatMessage& /*message*/) const {
    // This game's rooms know no commands.
    return std::nullopt;
}

// A number is the message's index in `_idsByNumber`, so both containers must grow together and no
// entry may be taken out. The first message asked for gets 0, the next 1, and asking again gives
// the same number.
int ChatRMLInterface::numberOf(const std::string& messageId) {
    const auto found = _numbers.find(messageId);
    if (found != _numbers.end())
        return found->second;
    const int number = static_cast<int>(_idsByNumber.size());
    _numbers.emplace(messageId, number);
    _idsByNumber.push_back(messageId);
    return number;
}

std::string ChatRMLInterface::getMsgCellOnClickId(const chat::ChatMessage& message) {
    return "msg_click_" + std::to_string(numberOf(message.id));
}

std::string ChatRMLInterface::getMsgCellTranslateId(const std::string& messageId) {
    return "msg_translate_" + std::to_string(numberOf(messageId));
}

std::string ChatRMLInterface::getMsgCellTimeStampId(const std::string& messageId) {
    return "msg_time_" + std::to_string(numberOf(messageId));
}

std::string ChatRMLInterface::getMsgBodyId(const std::string& messageId) {
    return "msg_body_" + std::to_string(numberOf(messageId));
}

// Undoes the id makers above whatever the prefix: "msg_time_3" and "msg_body_3" both give the
// fourth message numbered. An id without a known number gives an empty string.
std::string ChatRMLInterface::messageIdOfElement(std::string_view elementId) const {
    const std::optional<int> number = trailingNumber(elementId);
    if (!number || *number >= static_cast<int>(_idsByNumber.size()))
        return {};
    return _idsByNumber[static_cast<std::size_t>(*number)];
}

void ChatRMLInterface::messageMenu(const std::string& senderName, const std::string& messageId) {
    UlvUIChatAdminMenu::Open(*this, senderName, messageId);
}

// Works as a switch: a second call for the same message brings its translation back.
void ChatRMLInterface::getOriginalMessage(const std::string& messageId) {
    ChatController::GetInstance().toggleOriginal(roomJid, messageId);
}

void ChatRMLInterface::tableLoaded() {}

} // namespace veldrane
