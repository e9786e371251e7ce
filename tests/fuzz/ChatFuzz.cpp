#include "FuzzSeeds.h"
#include "base/Errors.h"
#include "base/Runtime.h"
#include "framework/chat/ChatClient.h"
#include "game/social/chat/SenderDetails.h"
#include "game/social/chat/links/MessageLink.h"
#include "platform/net/NetworkEngine.h"
#include "platform/net/Transport.h"
#include "platform/rml/markup/MarkupParser.h"

#include <cstdint>
#include <cstdlib>
#include <deque>
#include <memory>
#include <string>
#include <string_view>

using namespace veldrane;

// Each input is what a chat server says to the client, frame by frame: the frames are separated by NUL bytes. When the
// first byte is odd, the server first lets the client in (login, bound resource) and has it in a room, so that the
// frames meet a client that is ready; otherwise they meet one that is still opening its stream.
//
// Whatever arrives, nothing may crash, leak or misuse memory, and every message that reaches a room must come out of
// the game's link processor as markup that parses and holds nothing but the written text, each piece in a `<val>`, and
// the link spans.

namespace {

constexpr std::string_view kRoom = "alliance1@rooms.kingdom";

/// A link that is always open, whose frames are the ones the input gives.
class ScriptedSocket final : public platform::Socket {
public:
    explicit ScriptedSocket(std::deque<std::string>& frames) : _frames(frames) {}
    State state() const override { return State::Open; }
    std::string closeReason() const override { return {}; }
    void send(std::string) override {}
    std::optional<std::string> receive() override {
        if (_frames.empty())
            return std::nullopt;
        std::string frame = std::move(_frames.front());
        _frames.pop_front();
        return frame;
    }

private:
    std::deque<std::string>& _frames;
};

class ScriptedTransport final : public platform::Transport {
public:
    std::unique_ptr<platform::Transfer> start(const platform::HttpRequest&,
                                              const platform::TransportSettings&) override {
        return nullptr;
    }
    std::unique_ptr<platform::Socket> connect(const platform::SocketRequest&,
                                              const platform::TransportSettings&) override {
        return std::make_unique<ScriptedSocket>(frames);
    }
    void poll() override {}
    platform::InternetStatus internetStatus() const override { return platform::InternetStatus::ReachableViaWiFi; }

    std::deque<std::string> frames;
};

/// What a server that lets the client in says, in order.
const std::deque<std::string>& welcome() {
    static const std::deque<std::string> frames{
        R"(<open xmlns="urn:ietf:params:xml:ns:xmpp-framing" from="kingdom" version="1.0"/>)",
        R"(<features xmlns="http://etherx.jabber.org/streams"><mechanisms xmlns="urn:ietf:params:xml:ns:xmpp-sasl">)"
        R"(<mechanism>PLAIN</mechanism></mechanisms></features>)",
        R"(<success xmlns="urn:ietf:params:xml:ns:xmpp-sasl"/>)",
        R"(<features xmlns="http://etherx.jabber.org/streams"><bind xmlns="urn:ietf:params:xml:ns:xmpp-bind"/>)"
        R"(</features>)",
        R"(<iq xmlns="jabber:client" type="result" id="bind"><bind xmlns="urn:ietf:params:xml:ns:xmpp-bind">)"
        R"(<jid>u7@kingdom/fuzz</jid></bind></iq>)",
        R"(<presence xmlns="jabber:client" from="alliance1@rooms.kingdom/Me"><x xmlns="http://jabber.org/protocol/muc#user">)"
        R"(<item affiliation="member" role="participant"/><status code="110"/></x></presence>)",
    };
    return frames;
}

/// What a chat server says in play, after the welcome, so that fuzzing starts from well-formed stanzas.
constexpr std::string_view kSeeds[] = {
    "\x01<message xmlns=\"jabber:client\" type=\"groupchat\" from=\"alliance1@rooms.kingdom/Bram\" "
    "id=\"m1\"><body>Meet "
    "at [link:3:12.Gate] &amp; [link:2:7.News] now</body><sender xmlns=\"urn:veldrane:chat:sender\" jid=\"u9@kingdom\" "
    "details=\"Bram/9/u9/3/2/ABC/4.12,5/0/12/0/0/1/KE\"/></message>",
    "\x01<message xmlns=\"jabber:client\" type=\"groupchat\" from=\"alliance1@rooms.kingdom/Ada\" id=\"h1\"><body>"
    "&lt;b&gt;old&lt;/b&gt;</body><delay xmlns=\"urn:xmpp:delay\" stamp=\"2026-12-29T06:00:00.5+01:00\"/></message>",
    "\x01<message xmlns=\"jabber:client\" type=\"groupchat\" from=\"alliance1@rooms.kingdom/Me\" id=\"v1\"><body>mine"
    "</body><sender xmlns=\"urn:veldrane:chat:sender\" jid=\"u7@kingdom\" details=\"Me/7/u7\"/></message>",
    "\x01<message xmlns=\"jabber:client\" type=\"groupchat\" from=\"alliance1@rooms.kingdom\"><subject>Welcome"
    "</subject></message>",
    "\x01<iq xmlns=\"jabber:client\" type=\"result\" id=\"roster\"><query xmlns=\"jabber:iq:roster\"><item "
    "jid=\"u9@kingdom\" name=\"Bram\" subscription=\"both\"><group>Friends</group></item></query></iq>",
    "\x01<iq xmlns=\"jabber:client\" type=\"result\" id=\"blocks\"><blocklist xmlns=\"urn:xmpp:blocking\"><item "
    "jid=\"u3@kingdom\"/></blocklist></iq>",
    "\x01<iq xmlns=\"jabber:client\" type=\"set\" id=\"p1\"><block xmlns=\"urn:xmpp:blocking\"><item "
    "jid=\"u4@kingdom\"/></block></iq>",
    "\x01<presence xmlns=\"jabber:client\" from=\"alliance1@rooms.kingdom/Bram\"><x "
    "xmlns=\"http://jabber.org/protocol/muc#user\"><item affiliation=\"owner\" role=\"moderator\" "
    "jid=\"u9@kingdom/x\"/></x></presence>",
    "\x01<message xmlns=\"jabber:client\" from=\"alliance1@rooms.kingdom\"><x "
    "xmlns=\"http://jabber.org/protocol/muc#user\"><invite from=\"u9@kingdom/x\"><reason>join</reason></invite>"
    "<password>p</password></x></message>",
    "\x01<message xmlns=\"jabber:client\" type=\"chat\" from=\"u9@kingdom/x\" id=\"c1\"><body>psst</body></message>",
    "\x02<open xmlns=\"urn:ietf:params:xml:ns:xmpp-framing\" version=\"1.0\"/>",
};

/// Whether the node is what a player wrote as the link processor shows it: a `<val>` of plain text, never read as a
/// text key or as markup.
bool isWritten(const rml::MarkupNode& node) {
    if (node.tag != "val" || !node.attributes.empty())
        return false;
    for (const rml::MarkupNode& child : node.children)
        if (!child.isText())
            return false;
    return true;
}

/// The link processor turns a message into what the player wrote and link spans around their titles, and nothing else.
void checkShown(const std::string& body) {
    const Markup shown = MessageLink::ProcessMessage(body);
    const auto nodes = rml::parseMarkup(shown.str(), "chat message");
    if (!nodes)
        std::abort();
    for (const rml::MarkupNode& node : *nodes) {
        if (isWritten(node))
            continue;
        if (node.tag != "span" || node.attribute("data-link").empty())
            std::abort();
        for (const rml::MarkupNode& child : node.children)
            if (!isWritten(child))
                std::abort();
    }
    MessageLink::GetMessageLinks(body);
}

void checkSender(const std::string& details) {
    for (const std::string_view part : SenderDetails::GetResourceParts())
        SenderDetails::NumberOf(SenderDetails::ReadPart(details, part));
    if (const auto titles = SenderDetails::ReadPart(details, "TITLE")) {
        SenderDetails::ParseTitles(*titles, 1);
        SenderDetails::CountTitleEntries(*titles);
    }
    if (const auto icons = SenderDetails::ReadPart(details, "ICONS"))
        SenderDetails::ParseIcons(*icons);
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    fuzzing::seedCorpus(*argc, *argv, kSeeds);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    const Runtime runtime;
    auto installed = std::make_unique<ScriptedTransport>();
    ScriptedTransport& server = *installed;
    platform::NetworkEngine::GetInstance().setTransport(std::move(installed));
    if (!input.empty() && (input.front() & 1))
        server.frames = welcome();
    for (std::size_t at = input.empty() ? 0 : 1; at < input.size();) {
        const std::size_t end = std::min(input.find('\0', at), input.size());
        server.frames.emplace_back(input.substr(at, end - at));
        at = end + 1;
    }

    const Ref<chat::ChatClient> client = make<chat::ChatClient>();
    const Ref<chat::ChatRoom> room = client->joinRoom(std::string(kRoom), "Me");
    client->connect({.url = "ws://127.0.0.1:1/xmpp", .jid = "u7@kingdom", .credential = "secret", .resource = "fuzz"});
    auto& engine = platform::NetworkEngine::GetInstance();
    // The channel notices the open link on its first poll and takes one frame after another until none are left.
    for (int poll = 0; poll < 4 && !server.frames.empty(); ++poll)
        protect([&] { engine.polled.emit(); });

    for (const auto& [jid, joined] : client->rooms())
        for (const chat::ChatMessage& message : joined->messages()) {
            checkShown(message.body);
            checkSender(message.senderDetails);
        }
    client->disconnect();
    return 0;
}
