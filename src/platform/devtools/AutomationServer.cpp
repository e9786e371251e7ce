/*
 * Serves JSON requests, one a line, to connections on the loopback address without a thread of its
 * own. Each frame `poll` accepts waiting connections, reads what has arrived, answers the complete
 * lines and sends as much as the sockets take. Unfinished input and unsent output wait in the
 * `Peer` for the next frame. Since this runs inside the frame, the sockets must not block.
 * `answer` turns a request into a signal or a call to the client and wraps what comes back.
 */
#include "platform/devtools/AutomationServer.h"

#include "base/Errors.h"
#include "base/Json.h"
#include "base/Log.h"
#include "platform/app/Application.h"
#include "platform/device/Digest.h"
#include "platform/gfx/Window.h"
#include "platform/storage/FileManager.h"
#include "platform/storage/Files.h"

#include <arpa/inet.h>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace veldrane::platform {

namespace {

bool makeNonBlocking(int socket) {
    // The existing flags are read first because `F_SETFL` replaces them all.
    const int flags = fcntl(socket, F_GETFL, 0);
    return flags >= 0 && fcntl(socket, F_SETFL, flags | O_NONBLOCK) == 0;
}

/// Takes as long whatever the two texts hold, so that the answer's time tells nothing of the token.
bool sameToken(std::string_view given, std::string_view token) {
    unsigned char difference = given.size() == token.size() ? 0 : 1;
    for (std::size_t index = 0; index < given.size(); ++index)
        difference |= static_cast<unsigned char>(given[index] ^ token[index % token.size()]);
    return difference == 0;
}

Value refusal(std::string_view reason) {
    return {{"ok", false}, {"error", reason}};
}

// Goes through a file in the cache directory because the window saves to a path. The file is
// removed whether or not it could be read.
std::optional<std::string> screenshotPng() {
    const std::string path = FileManager::GetInstance().getCacheDirectory() + "/automation_screenshot.png";
    if (!gfx::Window::GetInstance().saveScreenshot(path))
        return std::nullopt;
    std::optional<std::string> bytes = files::read(path);
    files::remove(path);
    return bytes;
}

} // namespace

// One connection, which owns its socket: erasing the peer closes it. `closing` means that no more
// is read or answered, but the peer stays until `toSend` is empty.
struct AutomationServer::Peer {
    int socket = -1;
    std::string received;
    std::string toSend;
    bool trusted = false;
    bool closing = false;

    ~Peer() {
        if (socket >= 0)
            ::close(socket);
    }
};

// Defined here and not in the header, because destroying `_peers` needs the complete `Peer`.
AutomationServer::AutomationServer() = default;

AutomationServer::~AutomationServer() {
    stop();
}

void AutomationServer::shutdown() {
    stop();
}

bool AutomationServer::isRunning() const {
    return _listener >= 0;
}

bool AutomationServer::start(const std::string& token) {
    // A running service keeps its port and token; the new token is not looked at. Call `stop`
    // first to change either.
    if (isRunning())
        return true;
    if (token.empty()) {
        log::error("AutomationService: no token is configured, so the service does not start");
        return false;
    }
    const int listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(static_cast<std::uint16_t>(_requestedPort));
    const int yes = 1;
    // Lets a restarted program bind the port again while old connections are still winding down.
    setsockopt(listener, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
    socklen_t length = sizeof address;
    if (listener < 0 || ::bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        ::listen(listener, 4) != 0 || !makeNonBlocking(listener) ||
        getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
        log::error("AutomationService: cannot listen on port %s: %s", _requestedPort, std::strerror(errno));
        if (listener >= 0)
            ::close(listener);
        return false;
    }
    // Set only after each step has succeeded, so `isRunning` means that the socket is listening.
    _listener = listener;
    _port = ntohs(address.sin_port);
    _token = token;
    _polling = Application::GetInstance().onPhase(FramePhase::Network, [this] { poll(); });
    log::info("AutomationService: listening on 127.0.0.1:%s", _port);
    return true;
}

// Also called by the destructor and `shutdown`, and may run when nothing was started. The polling
// ends first, so that no frame calls `poll` on a closed listener. The requested port is kept for
// the next `start`.
void AutomationServer::stop() {
    _polling.disconnect();
    _peers.clear();
    if (_listener >= 0)
        ::close(_listener);
    _listener = -1;
    _port = 0;
    _token.clear();
}

void AutomationServer::poll() {
    accept();
    for (const auto& peer : _peers)
        serve(*peer);
    // Peers are erased after the loop, as erasing inside it would invalidate the iteration. One
    // that still has an answer to send survives until that is out.
    std::erase_if(_peers, [](const auto& peer) { return peer->closing && peer->toSend.empty(); });
}

void AutomationServer::accept() {
    while (true) {
        // The listener does not block, so the loop ends when no connection is waiting. The flags
        // are given again because on Linux an accepted socket does not inherit them from the
        // listener.
        const int socket = ::accept4(_listener, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
        if (socket < 0)
            return;
        auto peer = std::make_unique<Peer>();
        peer->socket = socket;
        _peers.push_back(std::move(peer));
    }
}

void AutomationServer::serve(Peer& peer) {
    char buffer[4096];
    while (!peer.closing) {
        const ssize_t count = ::recv(peer.socket, buffer, sizeof buffer, 0);
        if (count > 0) {
            peer.received.append(buffer, static_cast<std::size_t>(count));
            continue;
        }
        // Zero means that the driver has closed its side. "Would block" only means that nothing
        // more has arrived, so the connection stays for the next frame.
        if (count == 0 || (errno != EAGAIN && errno != EWOULDBLOCK))
            peer.closing = true;
        break;
    }
    // One read may bring several lines or half a line. With `A\nB\nC` received, A and B are
    // answered in order and C waits for its newline.
    for (std::size_t end; !peer.closing && (end = peer.received.find('\n')) != std::string::npos;) {
        const std::string line = peer.received.substr(0, end);
        peer.received.erase(0, end + 1);
        const std::optional<Value> request = json::decode(line);
        // A line that is not valid JSON is refused in the same way as a wrong token.
        const bool trusted = request && sameToken((*request)["token"_k].view(), _token);
        if (!trusted) {
            log::warning("AutomationService: refused a request without the right token");
            peer.toSend += json::encode(refusal("refused")) + "\n";
            // Later lines of this connection stay unanswered, while the refusal itself is still
            // sent below.
            peer.closing = true;
            break;
        }
        peer.toSend += json::encode(answer(*request)) + "\n";
    }
    // The loop above has taken out the lines it answered, so this measures what is left over.
    // Without the limit, input that never contains a newline would grow from frame to frame.
    if (peer.received.size() > kMaxRequestBytes) {
        peer.received.clear();
        peer.closing = true;
    }
    while (!peer.toSend.empty()) {
        // `MSG_NOSIGNAL` turns a write to a closed connection into an error; otherwise SIGPIPE
        // would by default end the process.
        const ssize_t sent = ::send(peer.socket, peer.toSend.data(), peer.toSend.size(), MSG_NOSIGNAL);
        if (sent <= 0) {
            if (errno != EAGAIN && errno != EWOULDBLOCK)
                peer.toSend.clear();
            break;
        }
        // `send` may take only part of the text, so just that part is removed.
        peer.toSend.erase(0, static_cast<std::size_t>(sent));
    }
}

Value AutomationServer::answer(const Value& request) {
    const std::string type = request["type"_k].text();
    AutomationResult result;
    if (type == "command") {
        const Value& args = request["args"_k];
        // Text arguments are passed on as they are, anything else is encoded, and missing
        // arguments become an encoded empty map.
        const std::string text = args.isText() ? args.text() : json::encode(args.isPresent() ? args : Value::map());
        command(request["command"_k].text(), text, result);
        // `ok` says that the command was passed to the signal; what a listener has to report is in
        // `result`.
        return {{"ok", true}, {"result", result.values}};
    }
    if (type == "snapshot") {
        snapshot(result);
        return {{"ok", true}, {"result", result.values}};
    }
    if (type == "call") {
        // An unset `callFunction` gives the same refusal as an unknown name.
        const std::optional<std::string> said =
            callFunction ? callFunction(request["function"_k].text(), request["arguments"_k]) : std::nullopt;
        if (!said)
            return refusal("no such function");
        return {{"ok", true}, {"answer", *said}};
    }
    if (type == "screenshot") {
        const std::optional<std::string> png = screenshotPng();
        if (!png)
            return refusal("no screenshot");
        // A JSON string cannot hold raw PNG bytes, hence the encoding.
        return {{"ok", true}, {"png", base64Encode(*png)}};
    }
    return refusal("unknown request");
}

} // namespace veldrane::platform
