/*
 * Runs a chat session as an XMPP client over a WebSocket channel, one XML element per message. The
 * channel's signals drive a handshake tracked in _step: open the stream, log in, open it again,
 * bind a resource, then fetch the contact list and blocks and join the rooms. Incoming text goes
 * through _received() and _handle(), which sort it by namespace and element name for handlers that
 * update _rooms, _contacts and _blocked and emit signals. Outgoing calls build elements and pass
 * them to _send(), which drops them while _step is Closed. Rooms outlive a lost link, so _ready()
 * can join them again.
 */
#include "framework/chat/ChatClient.h"

#include "base/Errors.h"
#include "base/Log.h"
#include "platform/app/Clock.h"
#include "platform/device/Digest.h"
#include "platform/net/RealTimeChannel.h"
#include "platform/net/Xml.h"

#include <algorithm>
#include <cstdio>
#include <ctime>

namespace veldrane::chat {
namespace {

using platform::XmlElement;
using platform::xmlElement;

// These strings are sent as they stand and compared whole with the namespace of each received
// element, so a single changed character makes the matching handler ignore what the server sends.
constexpr const char* kFraming = "urn:ietf:params:xml:ns:xmpp-framing";
constexpr const char* kStreams = "http://etherx.jabber.org/streams";
constexpr const char* kSasl = "urn:ietf:params:xml:ns:xmpp-sasl";
constexpr const char* kBind = "urn:ietf:params:xml:ns:xmpp-bind";
constexpr const char* kClient = "jabber:client";
constexpr const char* kRoster = "jabber:iq:roster";
constexpr const char* kBlocking = "urn:xmpp:blocking";
constexpr const char* kMuc = "http://jabber.org/protocol/muc";
constexpr const char* kMucUser = "http://jabber.org/protocol/muc#user";
constexpr const char* kMucAdmin = "http://jabber.org/protocol/muc#admin";
constexpr const char* kDelay = "urn:xmpp:delay";
constexpr const char* kStanzas = "urn:ietf:params:xml:ns:xmpp-stanzas";
/// Where the chat server stamps who really sent a message.
constexpr const char* kSender = "urn:veldrane:chat:sender";
/// The chat server's own reasons for refusing a message ("too-long", "too-fast"), beside the standard condition.
constexpr const char* kPolicy = "urn:veldrane:chat:policy";

// The resource names a device when the address is an account's, and an occupant's nickname when it
// is a room's.
struct Jid {
    std::string bare;
    std::string resource;
};

Jid splitJid(std::string_view jid) {
    const std::size_t slash = jid.find('/');
    if (slash == std::string_view::npos)
        return {std::string(jid), {}};
    return {std::string(jid.substr(0, slash)), std::string(jid.substr(slash + 1))};
}

// An address without '@' is taken to be a domain already and comes back whole, while localOf()
// gives an empty string for it.
std::string domainOf(std::string_view bare) {
    const std::size_t at = bare.find('@');
    return std::string(at == std::string_view::npos ? bare : bare.substr(at + 1));
}

std::string localOf(std::string_view bare) {
    const std::size_t at = bare.find('@');
    return std::string(at == std::string_view::npos ? std::string_view() : bare.substr(0, at));
}

bool isLoopback(std::string_view url) {
    for (const std::string_view host : {"ws://127.0.0.1", "ws://localhost", "ws://[::1]"}) {
        if (url.starts_with(host) &&
            (url.size() == host.size() || std::string_view(":/").find(url[host.size()]) != std::string_view::npos))
            return true;
    }
    return false;
}

// Message times come either from here or from parseStamp(), so both have to count in the same unit
// from the same start.
double wallTime() {
    return platform::Clock::GetInstance().getWallTime();
}

/// An XEP-0082 stamp ("2026-12-29T06:00:00Z", maybe with fractions or an offset) in seconds since 1970.
std::optional<double> parseStamp(const std::string& stamp) {
    std::tm parts{};
    int offsetHours = 0;
    int offsetMinutes = 0;
    char zone = 0;
    double seconds = 0;
    // Seconds are read as a double so that a fraction is kept. The scan stops before the zone,
    // which is read separately below.
    if (std::sscanf(stamp.c_str(), "%4d-%2d-%2dT%2d:%2d:%lf", &parts.tm_year, &parts.tm_mon, &parts.tm_mday,
                    &parts.tm_hour, &parts.tm_min, &seconds) != 6)
        return std::nullopt;
    // Index 19 is the first character after "2026-12-29T06:00:00". Starting any earlier would find
    // the hyphens of the date and take them for an offset's sign.
    const std::size_t zoneAt = stamp.find_first_of("Z+-", 19);
    if (zoneAt != std::string::npos) {
        zone = stamp[zoneAt];
        if (zone != 'Z' && std::sscanf(stamp.c_str() + zoneAt + 1, "%2d:%2d", &offsetHours, &offsetMinutes) != 2)
            return std::nullopt;
    }
    // std::tm counts years from 1900 and months from 0.
    parts.tm_year -= 1900;
    parts.tm_mon -= 1;
    // timegm() reads the fields as UTC, whereas mktime() would shift them by the device's own time
    // zone.
    const double whole = static_cast<double>(timegm(&parts)) + seconds;
    const int offset = (offsetHours * 60 + offsetMinutes) * 60;
    // An offset says how far local time is ahead of UTC, so it is taken away: "06:00:00+02:00" has
    // an offset of 7200 seconds and becomes 04:00 UTC. A stamp without a zone counts as UTC.
    return zone == '-' ? whole + offset : zone == '+' ? whole - offset : whole;
}

// Text that matches none of the names, an empty one included, becomes None. roleOf() and
// subscriptionOf() do the same.
Affiliation affiliationOf(std::string_view text) {
    if (text == "owner")
        return Affiliation::Owner;
    if (text == "admin")
        return Affiliation::Admin;
    if (text == "member")
        return Affiliation::Member;
    return text == "outcast" ? Affiliation::Outcast : Affiliation::None;
}

Role roleOf(std::string_view text) {
    if (text == "moderator")
        return Role::Moderator;
    if (text == "participant")
        return Role::Participant;
    return text == "visitor" ? Role::Visitor : Role::None;
}

Subscription subscriptionOf(std::string_view text) {
    if (text == "both")
        return Subscription::Both;
    if (text == "to")
        return Subscription::To;
    return text == "from" ? Subscription::From : Subscription::None;
}

/// The condition of a stanza's error ("forbidden", "not-allowed" ...), or "error".
std::string errorCondition(const XmlElement& stanza) {
    if (const XmlElement* error = stanza.child("error")) {
        for (const auto& condition : error->children) {
            // The optional human-readable "text" element shares the namespace of the conditions,
            // so it has to be skipped by name.
            if (condition.ns == kStanzas && condition.name != "text")
                return condition.name;
        }
    }
    return "error";
}

/// The chat server's own reason for refusing a stanza when it gave one, else its standard condition.
std::string refusalOf(const XmlElement& stanza) {
    if (const XmlElement* error = stanza.child("error")) {
        for (const auto& reason : error->children) {
            if (reason.ns == kPolicy)
                return reason.name;
        }
    }
    return errorCondition(stanza);
}

// Room presences carry numeric status codes beside the item, and several can come at once, so
// every child is looked at. A null user has no codes.
bool hasStatus(const XmlElement* user, std::string_view code) {
    if (!user)
        return false;
    return std::ranges::any_of(user->children, [&](const XmlElement& child) {
        return child.name == "status" && child.attribute("code") == code;
    });
}

// Empty arguments leave their attribute out. That matters for "to", since a stanza without it is
// addressed to the user's own account and server, and for "type", since a presence without one
// means available.
XmlElement stanza(const char* name, std::string type, std::string to, std::string id) {
    XmlElement element = xmlElement(name, kClient);
    if (!type.empty())
        element.set("type", std::move(type));
    if (!to.empty())
        element.set("to", std::move(to));
    if (!id.empty())
        element.set("id", std::move(id));
    return element;
}

} // namespace

const char* toString(ChatState state) {
    switch (state) {
    case ChatState::NotConnected: return "not connected";
    case ChatState::Connecting: return "connecting";
    case ChatState::Connected: return "connected";
    }
    return "";
}

// setRole() sends these words to the server and roleOf() reads the same ones back, so they are
// part of the protocol and not just display text.
const char* toString(Role role) {
    switch (role) {
    case Role::Moderator: return "moderator";
    case Role::Participant: return "participant";
    case Role::Visitor: return "visitor";
    case Role::None: return "none";
    }
    return "";
}

const char* toString(Affiliation affiliation) {
    switch (affiliation) {
    case Affiliation::Owner: return "owner";
    case Affiliation::Admin: return "admin";
    case Affiliation::Member: return "member";
    case Affiliation::Outcast: return "outcast";
    case Affiliation::None: return "none";
    }
    return "";
}

ChatClient::ChatClient() = default;

ChatClient::~ChatClient() = default;

// Ends any earlier session first, so calling it again switches accounts or links. An account
// without a URL or address leaves the client disconnected with no problem reported. Rooms already
// in _rooms stay there and are joined once the new session is ready.
void ChatClient::connect(ChatAccount account) {
    disconnect();
    _account = std::move(account);
    if (_account.url.empty() || _account.jid.empty())
        return;
    if (!_account.url.starts_with("wss://") && !isLoopback(_account.url)) {
        log::warning("The chat is not connected: its address is neither secure nor local");
        _setState(ChatState::NotConnected, ChatProblem::InsecureLink);
        return;
    }
    _domain = domainOf(_account.jid);
    _channel = make<platform::RealTimeChannel>(
        platform::SocketRequest{.url = _account.url, .perMessageDeflate = false, .subprotocol = "xmpp"});
    // The connections are held in a list so that disconnect() and _giveUp() can detach all three
    // before letting go of the channel.
    _channelConnections.push_back(_channel->connected.connect(guard([this] { _linkUp(); })));
    _channelConnections.push_back(_channel->disconnected.connect(guard([this] { _linkDown(); })));
    _channelConnections.push_back(
        _channel->messageReceived.connect(guard([this](const std::string& text) { _received(text); })));
    // _step is still Closed here. The handshake starts when the channel reports its link in
    // _linkUp().
    _setState(ChatState::Connecting, ChatProblem::None);
}

// The order matters: the close element needs the channel and an open step, and the handlers are
// detached before the reset so that the channel's end cannot reach _linkDown() and turn the state
// back to Connecting.
void ChatClient::disconnect() {
    if (_channel && _step != Step::Closed)
        _send(xmlElement("close", kFraming));
    _channelConnections.clear();
    _channel.reset();
    _clearSession();
    _setState(ChatState::NotConnected, ChatProblem::None);
}

// Ends the session like disconnect() but keeps the reason. Dropping the channel means a refused
// login is not tried again until connect() is called.
void ChatClient::_giveUp(ChatProblem problem) {
    _send(xmlElement("close", kFraming));
    _channelConnections.clear();
    _channel.reset();
    _clearSession();
    _setState(ChatState::NotConnected, problem);
}

// Forgets what was true only of the lost link. Rooms and contacts themselves are kept: rooms are
// told of the loss and joined again later, and contacts count as offline until new presences
// arrive.
void ChatClient::_clearSession() {
    _step = Step::Closed;
    _boundJid.clear();
    for (const auto& [jid, room] : _rooms)
        room->_linkLost();
    for (auto& [jid, contact] : _contacts)
        contact.online = false;
}

// The problem is stored even when the state stays the same, but stateChanged is emitted only for a
// new state. It is stored first, so a listener already sees the problem that belongs to the
// change.
void ChatClient::_setState(ChatState state, ChatProblem problem) {
    _problem = problem;
    if (state == _state)
        return;
    _state = state;
    stateChanged.emit(state);
}

// The step must leave Closed before the first element goes out, or _send() would drop it. This
// runs each time the channel reports a link, so a renewed link goes through the whole handshake
// again.
void ChatClient::_linkUp() {
    _step = Step::Opening;
    _send(xmlElement("open", kFraming).set("to", _domain).set("version", "1.0"));
}

// The channel and its handlers are kept, hence Connecting and not NotConnected: the next connected
// signal leads back to _linkUp().
void ChatClient::_linkDown() {
    _clearSession();
    _setState(ChatState::Connecting, ChatProblem::LinkDown);
}

// Text that does not parse is dropped and the session goes on.
void ChatClient::_received(const std::string& text) {
    const auto parsed = platform::parseXml(text);
    if (!parsed) {
        log::warning("The chat server sent something that is not XML");
        return;
    }
    protect([&] { _handle(*parsed); });
}

void ChatClient::_handle(const XmlElement& element) {
    if (element.ns == kFraming) {
        // A close is only logged here. The session is cleared when the channel itself reports the
        // link down. The server's answering "open" needs no action, since its features set off the
        // next step.
        if (element.name == "close") {
            const std::string elsewhere = element.attribute("see-other-uri");
            log::info("The chat server closed the stream%s", elsewhere.empty() ? "" : " and points elsewhere");
        }
        return;
    }
    if (element.ns == kStreams) {
        if (element.name == "features")
            _handleFeatures(element);
        else if (element.name == "error")
            log::warning("The chat stream failed: %s",
                         element.children.empty() ? std::string("unknown") : element.children.front().name);
        return;
    }
    if (element.ns == kSasl) {
        if (element.name == "success") {
            // XMPP requires a new stream after a successful login. Restarting makes
            // _handleFeatures() look for the bind feature in the next features element, not for
            // login mechanisms.
            _step = Step::Restarting;
            _send(xmlElement("open", kFraming).set("to", _domain).set("version", "1.0"));
        } else if (element.name == "failure") {
            log::warning("The chat server refused the login");
            _giveUp(ChatProblem::LoginRefused);
        }
        return;
    }
    if (element.name == "iq")
        _handleIq(element);
    else if (element.name == "message")
        _handleMessage(element);
    else if (element.name == "presence")
        _handlePresence(element);
}

// Features arrive twice, once for each stream, and _step tells which answer is due: a login on the
// first, a resource binding on the second. In any other step they are ignored.
void ChatClient::_handleFeatures(const XmlElement& features) {
    if (_step == Step::Opening) {
        const XmlElement* mechanisms = features.child("mechanisms", kSasl);
        const bool plain = mechanisms && std::ranges::any_of(mechanisms->children, [](const XmlElement& mechanism) {
                               return mechanism.name == "mechanism" && mechanism.text == "PLAIN";
                           });
        if (!plain) {
            log::warning("The chat server offers no login this client speaks");
            _giveUp(ChatProblem::LoginRefused);
            return;
        }
        _step = Step::Authenticating;
        // The PLAIN response is an empty authorization identity, the user name and the credential,
        // parted by NUL bytes: "ann@host" with credential "pw" gives NUL, "ann", NUL, "pw", 7
        // bytes before base64. The NULs are appended as characters because a C string would end at
        // them.
        std::string response;
        response += '\0';
        response += localOf(_account.jid);
        response += '\0';
        response += _account.credential;
        _send(xmlElement("auth", kSasl).set("mechanism", "PLAIN").setText(platform::base64Encode(response)));
        return;
    }
    if (_step == Step::Restarting && features.child("bind", kBind)) {
        _step = Step::Binding;
        XmlElement bind = xmlElement("bind", kBind);
        // Without a resource the bind request goes out empty, and the server makes up a name.
        if (!_account.resource.empty())
            bind.add(xmlElement("resource", kBind).setText(_account.resource));
        // _handleIq() recognises the answer by this fixed id. The requests for the contact list
        // and the blocks in _ready() work the same way.
        _send(stanza("iq", "set", {}, "bind").add(std::move(bind)));
    }
}

void ChatClient::_handleIq(const XmlElement& iq) {
    const std::string type = iq.attribute("type");
    const std::string id = iq.attribute("id");
    // The bind answer counts only while the step is Binding, and any type but "result" ends the
    // session, since nothing can be sent as a client without a bound address.
    if (id == "bind" && _step == Step::Binding) {
        if (type != "result") {
            log::warning("The chat server would not bind a resource: %s", errorCondition(iq));
            _giveUp(ChatProblem::LoginRefused);
            return;
        }
        const XmlElement* bind = iq.child("bind", kBind);
        _boundJid = bind ? bind->childText("jid") : std::string();
        _ready();
        return;
    }
    // Only the two lists asked for in _ready() are read from results. Results of other requests
    // are dropped, because their effects arrive as pushes or presences.
    if (type == "result") {
        if (const XmlElement* query = iq.child("query", kRoster); query && id == "roster")
            _handleRoster(*query, true);
        else if (const XmlElement* list = iq.child("blocklist", kBlocking); list && id == "blocks")
            _handleBlocks(*list, true, true);
        return;
    }
    if (type == "error") {
        log::info("The chat server refused a request: %s", errorCondition(iq));
        return;
    }
    // Pushes of the contact list and of the blocks come only from the server itself.
    const std::string from = iq.attribute("from");
    // The server may leave "from" out or use the account's bare address. Anyone else's attempt to
    // change the lists falls through to the error answer below.
    const bool fromServer = from.empty() || from == _account.jid || from == _domain;
    if (type == "set" && fromServer) {
        if (const XmlElement* query = iq.child("query", kRoster))
            _handleRoster(*query, false);
        else if (const XmlElement* add = iq.child("block", kBlocking))
            _handleBlocks(*add, false, true);
        else if (const XmlElement* remove = iq.child("unblock", kBlocking))
            _handleBlocks(*remove, false, false);
        _send(stanza("iq", "result", from, id));
        return;
    }
    // XMPP demands an answer to every get and set, so requests this client does not serve are
    // refused by the same id. Other types get no reply, which keeps two clients from answering
    // each other's errors.
    if (type == "get" || type == "set") {
        XmlElement answer = stanza("iq", "error", from, id);
        answer.add(xmlElement("error", kClient).set("type", "cancel").add(xmlElement("service-unavailable", kStanzas)));
        _send(answer);
    }
}

void ChatClient::_ready() {
    // Must come before the joins, because _sendJoin() does nothing in any other step.
    _step = Step::Ready;
    if (!_boundJid.empty() && splitJid(_boundJid).bare != _account.jid)
        log::warning("The chat server bound another address than the account's");
    // The contact list is asked for before the own presence is sent, since that presence makes the
    // server pass on those of the contacts, and _handlePresence() ignores anyone not yet in
    // _contacts.
    _send(stanza("iq", "get", {}, "roster").add(xmlElement("query", kRoster)));
    _send(stanza("iq", "get", {}, "blocks").add(xmlElement("blocklist", kBlocking)));
    _send(stanza("presence", {}, {}, {}));
    _setState(ChatState::Connected, ChatProblem::None);
    for (const auto& [jid, room] : _rooms)
        _sendJoin(*room);
}

// With `whole` the query replaces the list. Otherwise it is a push that holds just the changed
// entries, and the others stay as they are.
void ChatClient::_handleRoster(const XmlElement& query, bool whole) {
    // The list says nothing about who is online, so the flags are saved before the clearing and
    // put back by address.
    std::set<std::string, std::less<>> online;
    if (whole) {
        for (const auto& [jid, contact] : _contacts) {
            if (contact.online)
                online.insert(jid);
        }
        _contacts.clear();
    }
    for (const auto& item : query.children) {
        if (item.name != "item")
            continue;
        const std::string jid = item.attribute("jid");
        if (item.attribute("subscription") == "remove") {
            _contacts.erase(jid);
            continue;
        }
        // Creates the entry or updates the one there. On a push the existing online flag survives
        // through the first half of the condition below, as the saved set is then empty.
        ChatContact& contact = _contacts[jid];
        contact.jid = jid;
        contact.online = contact.online || online.contains(jid);
        contact.name = item.attribute("name");
        contact.subscription = subscriptionOf(item.attribute("subscription"));
        contact.asked = item.attribute("ask") == "subscribe";
        contact.groups.clear();
        for (const auto& group : item.children) {
            if (group.name == "group")
                contact.groups.push_back(group.text);
        }
    }
    contactsChanged.emit();
}

// `whole` replaces the set with the server's list. Without it, `add` chooses between inserting and
// erasing the named addresses.
void ChatClient::_handleBlocks(const XmlElement& element, bool whole, bool add) {
    if (whole)
        _blocked.clear();
    // In the blocking protocol an unblock that names nobody lifts every block.
    if (!whole && !add && element.children.empty())
        _blocked.clear();
    for (const auto& item : element.children) {
        if (item.name != "item")
            continue;
        if (add)
            _blocked.insert(item.attribute("jid"));
        else
            _blocked.erase(item.attribute("jid"));
    }
    blocksChanged.emit();
}

void ChatClient::_handleMessage(const XmlElement& element) {
    const Jid from = splitJid(element.attribute("from"));
    const std::string type = element.attribute("type");
    const std::string id = element.attribute("id");

    // An invitation is looked for before anything else and ends the handling, so a body sent along
    // with it does not also show up as a message. The stanza comes from the room, and the inviter
    // is named inside.
    if (const XmlElement* user = element.child("x", kMucUser)) {
        if (const XmlElement* invite = user->child("invite")) {
            invited.emit({.roomJid = from.bare,
                          .from = splitJid(invite->attribute("from")).bare,
                          .reason = invite->childText("reason"),
                          .password = user->childText("password")});
            return;
        }
    }

    // Only room messages and errors are matched to a room. For the rest roomFound stays empty,
    // which sends them down the private path at the end.
    const Ref<ChatRoom> roomFound = type == "groupchat" || type == "error" ? room(from.bare) : Ref<ChatRoom>();
    if (type == "error") {
        const std::string why = refusalOf(element);
        // The id is the one sendToRoom() or sendPrivate() returned. A room marks its own message
        // as failed. For a private one a second signal goes out with the same id and no body,
        // which a listener can match to the message it already has.
        if (roomFound)
            roomFound->_fail(id, why);
        else
            privateMessage.emit(
                {.id = id, .conversation = from.bare, .time = wallTime(), .own = true, .failed = true, .error = why});
        return;
    }
    if (type == "groupchat" && roomFound) {
        // A subject without a body changes the room's topic, and an empty subject clears it. With
        // a body beside it, it is an ordinary message.
        if (element.child("subject") && !element.child("body")) {
            roomFound->_subject = element.childText("subject");
            roomFound->subjectChanged.emit();
            return;
        }
    }
    if (!element.child("body"))
        return;

    ChatMessage message{.id = id, .conversation = from.bare, .body = element.childText("body"), .time = wallTime()};
    if (const XmlElement* delay = element.child("delay", kDelay)) {
        message.delayed = true;
        // A stamp that cannot be read leaves the time of arrival in place.
        message.time = parseStamp(delay->attribute("stamp")).value_or(message.time);
    }
    if (roomFound) {
        // Only the room stamps this; the sender's client cannot, since the room replaces whatever it wrote there.
        if (const XmlElement* sender = element.child("sender", kSender)) {
            message.senderJid = sender->attribute("jid");
            message.senderDetails = sender->attribute("details");
        }
        message.nick = from.resource;
        // The stamped address decides when there is one, so a message from another device of this
        // account also counts as own, whatever its nickname. Without a stamp the nickname has to
        // do.
        message.own =
            message.senderJid.empty() ? from.resource == roomFound->nick() : message.senderJid == _account.jid;
        // The room sends each message back to its author. sendToRoom() has already added it as
        // pending under the same id, so the echo confirms that entry. If _confirm() finds nothing
        // to confirm, the message goes on to be added like any other.
        if (message.own && roomFound->_confirm(id, message.delayed ? message.time : wallTime()))
            return;
        // A message already held, from the history sent again on joining anew, is not added twice.
        if (message.delayed && !id.empty() && roomFound->message(id))
            return;
        roomFound->_add(std::move(message));
        return;
    }
    // A line from a room that is no longer held, for instance one just left, must not turn into a
    // private message.
    if (type == "groupchat")
        return;
    // A private message: the server sets its address, so that is the sender's.
    message.senderJid = from.bare;
    privateMessage.emit(message);
}

void ChatClient::_handlePresence(const XmlElement& presence) {
    const Jid from = splitJid(presence.attribute("from"));
    const std::string type = presence.attribute("type");
    // Occupants send from the room's address, so rooms are checked before contacts.
    if (const Ref<ChatRoom> found = room(from.bare)) {
        _handleRoomPresence(*found, presence);
        return;
    }
    if (type == "subscribe") {
        subscriptionRequested.emit(from.bare);
        return;
    }
    const auto contact = _contacts.find(from.bare);
    if (contact == _contacts.end())
        return;
    // Answers such as "subscribed" change nothing here. The server reports their effect as a
    // contact list push.
    if (type.empty() || type == "unavailable") {
        contact->second.online = type.empty();
        contactsChanged.emit();
    }
}

void ChatClient::_handleRoomPresence(ChatRoom& room, const XmlElement& presence) {
    // _rooms.erase() below may drop the map's reference while the room is still needed to emit
    // `left`.
    const Ref<ChatRoom> keep(&room);
    const Jid from = splitJid(presence.attribute("from"));
    const std::string type = presence.attribute("type");
    const XmlElement* user = presence.child("x", kMucUser);
    const XmlElement* item = user ? user->child("item") : nullptr;
    const bool self = hasStatus(user, "110");

    if (type == "error") {
        room._refusal = errorCondition(presence);
        log::info("A chat room would not take this user in: %s", room._refusal);
        if (errorCondition(presence) == "conflict") {
            // The nickname is taken, by another device of this account perhaps: try once more with a suffix.
            if (!room._nick.ends_with("_")) {
                room._nick += "_";
                _sendJoin(room);
                return;
            }
        }
        // Removed before the signal, so a listener that calls joinRoom() gets a new room and not
        // this one.
        _rooms.erase(room.jid());
        room.left.emit();
        return;
    }

    Occupant occupant{.nick = from.resource};
    if (item) {
        occupant.jid = splitJid(item->attribute("jid")).bare;
        occupant.affiliation = affiliationOf(item->attribute("affiliation"));
        occupant.role = roleOf(item->attribute("role"));
    }
    const bool gone = type == "unavailable";
    if (gone && hasStatus(user, "303") && item && !self) {
        // A nickname change: the new one arrives with its own presence.
        room._updateOccupant(occupant, true);
        return;
    }
    if (!self) {
        room._updateOccupant(occupant, gone);
        return;
    }
    if (gone) {
        // Renaming is not leaving: the room stays, `left` is not emitted, and the new nickname's
        // own presence follows.
        if (hasStatus(user, "303") && item && !item->attribute("nick").empty()) {
            room._nick = item->attribute("nick");
            return;
        }
        // _leaving is set by leaveRoom(), so a wanted exit has no refusal text. Otherwise the code
        // gives the reason, with 307 tested before 301: a presence carrying both reads "kicked".
        const bool asked = room._leaving;
        room._refusal = asked                    ? std::string()
                        : hasStatus(user, "307") ? "kicked"
                        : hasStatus(user, "301") ? "banned"
                                                 : "removed";
        _rooms.erase(room.jid());
        room._joined = false;
        room.left.emit();
        return;
    }
    // The name the room reports is the valid one, since it may differ from the one asked for.
    // Message ownership and the address used for leaving depend on it.
    room._nick = from.resource;
    room._refusal.clear();
    room._updateOccupant(occupant, false);
    room._setStanding(occupant.affiliation, occupant.role);
    // The own presence comes after everyone else's and before the history.
    if (!room._joined) {
        room._joined = true;
        room.joined.emit();
    }
}

void ChatClient::_sendJoin(ChatRoom& room) {
    if (_step != Step::Ready)
        return;
    // Joined again after the link dropped, the room sends its recent history once more; what is already held is
    // recognised by its id and skipped.
    XmlElement history = xmlElement("history", kMuc).set("maxstanzas", std::to_string(room._historyLength));
    _send(
        stanza("presence", {}, room.jid() + "/" + room.nick(), {}).add(xmlElement("x", kMuc).add(std::move(history))));
}

// Returns at once, usually before the room has let the user in; `joined` or `left` tells the
// outcome. It may be called while offline. If the room is already held, that one comes back and
// the nickname and history length given here are ignored.
Ref<ChatRoom> ChatClient::joinRoom(const std::string& roomJid, const std::string& nick, int historyLength) {
    if (const Ref<ChatRoom> found = room(roomJid))
        return found;
    auto created = make<ChatRoom>(roomJid, nick, historyLength);
    _rooms[roomJid] = created;
    _sendJoin(*created);
    return created;
}

void ChatClient::leaveRoom(const std::string& roomJid) {
    const Ref<ChatRoom> found = room(roomJid);
    if (!found)
        return;
    // In a joined room the exit is only requested here. The room stays in _rooms until the server
    // confirms with the own "unavailable" presence, and `left` is emitted then. In the other case
    // both happen right away.
    if (_step == Step::Ready && found->isJoined()) {
        found->_leaving = true;
        _send(stanza("presence", "unavailable", roomJid + "/" + found->nick(), {}));
        return;
    }
    _rooms.erase(roomJid);
    found->left.emit();
}

Ref<ChatRoom> ChatClient::room(std::string_view roomJid) const {
    const auto found = _rooms.find(roomJid);
    return found == _rooms.end() ? Ref<ChatRoom>() : found->second;
}

std::optional<std::string> ChatClient::sendToRoom(const std::string& roomJid, const std::string& body) {
    const Ref<ChatRoom> found = room(roomJid);
    if (!isConnected() || !found || !found->isJoined())
        return std::nullopt;
    const std::string id = _nextId();
    _send(stanza("message", "groupchat", roomJid, id).add(xmlElement("body", kClient).setText(body)));
    // Shown at once as pending. The room's echo confirms it by id, and an error with that id marks
    // it failed.
    found->_add({.id = id,
                 .conversation = roomJid,
                 .nick = found->nick(),
                 .senderJid = _account.jid,
                 .body = body,
                 .time = wallTime(),
                 .own = true,
                 .pending = true});
    return id;
}

// True means the request was sent, not that it was granted: a refusal is only logged in
// _handleIq(), and a success arrives as a presence. Role::None removes the occupant from the room.
bool ChatClient::setRole(const std::string& roomJid, const std::string& nick, Role role, const std::string& reason) {
    const Ref<ChatRoom> found = room(roomJid);
    if (!isConnected() || !found || !found->isJoined() || nick.empty())
        return false;
    XmlElement item = xmlElement("item", kMucAdmin).set("nick", nick).set("role", toString(role));
    if (!reason.empty())
        item.add(xmlElement("reason", kMucAdmin).setText(reason));
    _send(stanza("iq", "set", roomJid, _nextId()).add(xmlElement("query", kMucAdmin).add(std::move(item))));
    return true;
}

std::optional<std::string> ChatClient::sendPrivate(const std::string& jid, const std::string& body) {
    if (!isConnected())
        return std::nullopt;
    const std::string id = _nextId();
    _send(stanza("message", "chat", jid, id).add(xmlElement("body", kClient).setText(body)));
    // Servers do not echo private messages to the sending device, so the own copy is emitted here,
    // without a pending flag.
    privateMessage.emit(
        {.id = id, .conversation = jid, .senderJid = _account.jid, .body = body, .time = wallTime(), .own = true});
    return id;
}

// The pointer leads into _contacts and dangles once that entry is removed or a whole list replaces
// the contents, so it should not be kept across incoming traffic.
const ChatContact* ChatClient::contact(std::string_view jid) const {
    const auto found = _contacts.find(jid);
    return found == _contacts.end() ? nullptr : &found->second;
}

bool ChatClient::addContact(const std::string& jid, const std::string& name) {
    if (!isConnected())
        return false;
    XmlElement item = xmlElement("item", kRoster).set("jid", jid);
    if (!name.empty())
        item.set("name", name);
    // Two separate requests: the first puts the name on the server's list, the second asks the
    // person for permission to see their presence. _contacts changes only when the server pushes
    // the new entry back.
    _send(stanza("iq", "set", {}, _nextId()).add(xmlElement("query", kRoster).add(std::move(item))));
    _send(stanza("presence", "subscribe", jid, {}));
    return true;
}

bool ChatClient::removeContact(const std::string& jid) {
    if (!isConnected())
        return false;
    _send(stanza("iq", "set", {}, _nextId())
              .add(xmlElement("query", kRoster)
                       .add(xmlElement("item", kRoster).set("jid", jid).set("subscription", "remove"))));
    return true;
}

bool ChatClient::answerSubscription(const std::string& jid, bool accept) {
    if (!isConnected())
        return false;
    _send(stanza("presence", accept ? "subscribed" : "unsubscribed", jid, {}));
    return true;
}

// _blocked is left alone until the server's push confirms the change, and the same goes for
// unblock().
bool ChatClient::block(const std::string& jid) {
    if (!isConnected())
        return false;
    _send(stanza("iq", "set", {}, _nextId())
              .add(xmlElement("block", kBlocking).add(xmlElement("item", kBlocking).set("jid", jid))));
    return true;
}

bool ChatClient::unblock(const std::string& jid) {
    if (!isConnected())
        return false;
    _send(stanza("iq", "set", {}, _nextId())
              .add(xmlElement("unblock", kBlocking).add(xmlElement("item", kBlocking).set("jid", jid))));
    return true;
}

// Elements are dropped silently without a channel or while the step is Closed, so callers that
// need to know check isConnected() first.
void ChatClient::_send(const XmlElement& element) {
    if (!_channel || _step == Step::Closed)
        return;
    _channel->send(element.toString());
}

// Gives ids like "1b9d6bcd-1" and then "40c2a7e8-2". The counter keeps them distinct within this
// client, and the random part sets them apart from those of other devices and earlier runs. None
// can equal the fixed ids "bind", "roster" and "blocks".
std::string ChatClient::_nextId() {
    return platform::makeUuid().substr(0, 8) + "-" + std::to_string(++_counter);
}

} // namespace veldrane::chat
