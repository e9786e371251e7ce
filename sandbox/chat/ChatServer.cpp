/*
 * Runs Prosody as a child process and keeps it supplied with rooms, senders and the bots' lines.
 * The constructor lays out the folder, the secret, the configuration and the rooms file before it
 * starts the process. Later changes flow one way: a setter alters the state held here, the rooms
 * file is written anew if its text differs, and the running server is asked over HTTP to apply it.
 * Credentials are derived from the secret whose file the configuration names. The ports and the
 * configuration outlive the process, so it can be killed and started again at the same address.
 */
#include "sandbox/chat/ChatServer.h"

#include "base/Json.h"
#include "base/Log.h"
#include "platform/device/Digest.h"
#include "platform/storage/Files.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <fmt/core.h>
#include <netinet/in.h>
#include <openssl/evp.h>
#include <openssl/hmac.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <stdexcept>

namespace veldrane::sandbox {
namespace {

constexpr int kSecretBytes = 32;
// With a pause of 50 ms between tries this allows 400 of them. The time that the tries themselves
// take is not counted.
constexpr int kReadyPatienceMilliseconds = 20'000;
constexpr int kPollMilliseconds = 50;
/// How many of the bots' lines the rooms file keeps: Prosody says each once, by its number.
constexpr std::size_t kSaidKept = 50;
// Fills two settings of the configuration: the upper bound of a room's history and the default of
// each room.
constexpr int kHistoryLength = 100;
/// The longest message, in characters, that the game's chat input lets a player write.
constexpr int kMaxMessageLength = 500;
/// A sender may send this many messages at once; the allowance comes back over as many seconds.
constexpr int kMessageBurst = 5;
// Once the burst is spent, 5 messages over 5 seconds leave a steady pace of one a second.
constexpr int kMessageBurstSeconds = 5;
/// The same for presence, enough for a client to come online and enter each of its rooms at once.
constexpr int kPresenceBurst = 10;
constexpr int kPresenceBurstSeconds = 10;
/// How long the sandbox waits for the chat server to apply the rooms it was handed; past that, the chat server's own
/// reading of the rooms file applies them a moment later.
constexpr int kApplyPatienceMilliseconds = 2'000;

// Turns a failed file operation into an exception, so that the constructor stops at the first file
// it cannot make and does not start Prosody on half a folder.
void check(const platform::FileResult& result) {
    if (!result)
        throw std::runtime_error(result.error);
}

// Binding to port 0 makes the system pick a free port, and `getsockname` tells which one it was.
// The socket is closed again so that Prosody can bind the port itself.
int freePort() {
    const int socket = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{.sin_family = AF_INET, .sin_port = 0, .sin_addr = {htonl(INADDR_LOOPBACK)}, .sin_zero = {}};
    socklen_t length = sizeof address;
    if (socket < 0 || bind(socket, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        getsockname(socket, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
        if (socket >= 0)
            close(socket);
        throw std::runtime_error("No free port for the chat server");
    }
    close(socket);
    return ntohs(address.sin_port);
}

// Connects and hangs up at once, without sending anything: true means that something listens on
// that port of loopback.
bool accepts(int port) {
    const int socket = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{.sin_family = AF_INET,
                        .sin_port = htons(static_cast<std::uint16_t>(port)),
                        .sin_addr = {htonl(INADDR_LOOPBACK)},
                        .sin_zero = {}};
    const bool ok = socket >= 0 && connect(socket, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
    if (socket >= 0)
        close(socket);
    return ok;
}

std::string hmacHex(const std::string& key, const std::string& message) {
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    HMAC(EVP_sha256(), key.data(), static_cast<int>(key.size()), reinterpret_cast<const unsigned char*>(message.data()),
         message.size(), digest, &length);
    std::string hex;
    for (unsigned int i = 0; i < length; ++i)
        hex += fmt::format("{:02x}", digest[i]);
    return hex;
}

/// A Lua string literal.
std::string lua(const std::string& text) {
    // A path holding `a"b` becomes `"a\"b"`. Unescaped, the quote would end the literal early and
    // Prosody could not read its configuration.
    std::string quoted = "\"";
    for (const char c : text) {
        if (c == '"' || c == '\\')
            quoted += '\\';
        if (c == '\n')
            quoted += "\\n";
        else
            quoted += c;
    }
    return quoted + "\"";
}

} // namespace

// A port given as 0 is chosen here, once, and kept for the life of the object, which lets clients
// find the chat server again after a kill and a start.
ChatServer::ChatServer(std::string stateFolder, std::string modulesFolder, int webSocketPort, int streamPort)
    : _folder(std::move(stateFolder) + "/chat"), _modulesFolder(std::move(modulesFolder)),
      _webSocketPort(webSocketPort ? webSocketPort : freePort()), _streamPort(streamPort ? streamPort : freePort()) {
    check(platform::files::createDirectory(_folder, platform::FileAccess::OwnerOnly));
    check(platform::files::createDirectory(_folder + "/data", platform::FileAccess::OwnerOnly));
    const std::string secretPath = _folder + "/secret";
    _secret = platform::files::read(secretPath).value_or("");
    // 32 bytes as hex make 64 characters. Keeping the secret keeps each account's credential the
    // same from run to run; a file of another length is replaced, and all the credentials change
    // with it.
    if (_secret.size() != 2 * kSecretBytes) {
        const std::string bytes = platform::randomBytes(kSecretBytes);
        _secret.clear();
        for (const unsigned char c : bytes)
            _secret += fmt::format("{:02x}", c);
        check(platform::files::write(secretPath, _secret, platform::FileAccess::OwnerOnly));
    }
    // Only the rooms are taken over from an earlier run; the senders and the said lines in the
    // same file are not read back. A file that does not parse is passed over.
    if (const auto saved = json::decode(platform::files::read(_folder + "/rooms.json").value_or(""))) {
        if ((*saved)["rooms"_k].isTable())
            _rooms = (*saved)["rooms"_k];
    }
    // Both files have to stand before `start`, because Prosody is launched with the configuration
    // and that names the rooms file.
    _writeConfiguration();
    _writeRooms();
    start();
}

// SIGTERM lets Prosody shut down in order, where `kill` gives it no chance to. `_stop` waits as
// well, so the process is gone before the object is.
ChatServer::~ChatServer() {
    _stop(SIGTERM);
}

std::string ChatServer::url() const {
    return fmt::format("ws://127.0.0.1:{}/xmpp-websocket", _webSocketPort);
}

// The letter keeps the two kinds apart: player 7 is "p7" and bot 7 is "b7", so equal numbers share
// neither an address nor a credential.
std::string ChatServer::_account(int userId, bool isBot) const {
    return fmt::format("{}{}", isBot ? 'b' : 'p', userId);
}

std::string ChatServer::jidOf(int userId, bool isBot) const {
    return _account(userId, isBot) + "@" + _domain;
}

// Computed on demand and stored nowhere: the same secret and account give the same 64 hex
// characters each time.
std::string ChatServer::credentialOf(int userId, bool isBot) const {
    return hmacHex(_secret, _account(userId, isBot));
}

// Each dot becomes a dash, so "alliance.12" turns into "alliance-12" before the domain. Names that
// differ only in that would share a room.
std::string ChatServer::roomJid(const std::string& name) const {
    std::string node = name;
    for (char& c : node) {
        if (c == '.')
            c = '-';
    }
    return node + "@" + _roomDomain;
}

void ChatServer::setRooms(const Value& rooms) {
    _rooms = rooms;
    _writeRooms();
}

// Replaces all the senders. Each record is turned into JSON text first, so the rooms file holds
// one string for each address, encoded twice over, and not a nested object.
void ChatServer::setSenders(const Value& senders) {
    _senders = Value::map();
    for (const auto& [jid, record] : senders.fields())
        _senders.set(jid, json::encode(record));
    _writeRooms();
}

void ChatServer::say(const std::string& roomJid, const std::string& jid, const std::string& nick,
                     const std::string& body, const std::string& id) {
    // The number rises by one with each line and does not go back when old lines are dropped, so a
    // line's number is not used again while this object lives.
    _said.push({{"seq", ++_saidCount}, {"room", roomJid}, {"jid", jid}, {"nick", nick}, {"body", body}, {"id", id}});
    if (_said.size() > kSaidKept) {
        Value kept = Value::list();
        // With 51 lines the copy starts at index 1 and keeps the newest 50, in their order.
        for (std::size_t i = _said.size() - kSaidKept; i < _said.size(); ++i)
            kept.push(_said.at(i));
        _said = kept;
    }
    _writeRooms();
}

void ChatServer::_writeRooms() {
    const std::string text = json::encode(Value{{"rooms", _rooms}, {"senders", _senders}, {"said", _said}});
    // Setting the same rooms or senders again ends here and costs neither a write nor a request to
    // Prosody.
    if (text == _written)
        return;
    const std::string path = _folder + "/rooms.json";
    // Written beside the real file and then renamed over it. The rename replaces the file in one
    // step, so a reader gets the old text or the new one whole, and not a half-written file.
    check(platform::files::write(path + ".new", text, platform::FileAccess::OwnerOnly));
    if (std::rename((path + ".new").c_str(), path.c_str()) != 0)
        throw std::runtime_error("The chat rooms cannot be written");
    // Remembered only once the rename has worked, so after a failure the next call tries again
    // even if the text is the same.
    _written = text;
    _apply();
}

// Blocks until the answer is in. No process, no connection and no reply in time all give an empty
// answer, and an exchange that breaks off gives what had come so far, so callers must check the
// status line.
std::string ChatServer::_ask(const std::string& path, const std::string& body) const {
    if (_processId <= 0)
        return {};
    const int socket = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (socket < 0)
        return {};
    // 2'000 ms become 2 s and 0 µs; 1'500 would become 1 s and 500'000 µs. The limit holds for
    // each send and each receive, not for the exchange as a whole.
    const timeval patience{.tv_sec = kApplyPatienceMilliseconds / 1000,
                           .tv_usec = kApplyPatienceMilliseconds % 1000 * 1000};
    setsockopt(socket, SOL_SOCKET, SO_RCVTIMEO, &patience, sizeof patience);
    setsockopt(socket, SOL_SOCKET, SO_SNDTIMEO, &patience, sizeof patience);
    sockaddr_in address{.sin_family = AF_INET,
                        .sin_port = htons(static_cast<std::uint16_t>(_webSocketPort)),
                        .sin_addr = {htonl(INADDR_LOOPBACK)},
                        .sin_zero = {}};
    // Prosody chooses the host by the `Host` header, so the request names the room component, on
    // which the configuration enables `sandbox_rooms`.
    const std::string request =
        fmt::format("POST /sandbox_rooms/{} HTTP/1.1\r\nHost: {}\r\nAuthorization: Bearer {}\r\n"
                    "Content-Type: application/json\r\nContent-Length: {}\r\nConnection: close\r\n\r\n{}",
                    path, _roomDomain, _secret, body.size(), body);
    std::string answer;
    // `MSG_NOSIGNAL` turns a connection that the peer has closed into a failed send; otherwise
    // SIGPIPE would by default end the sandbox. A send that takes only part of the request counts
    // as failed too.
    if (connect(socket, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
        send(socket, request.data(), request.size(), MSG_NOSIGNAL) == static_cast<ssize_t>(request.size())) {
        char bytes[4096];
        for (ssize_t got; (got = recv(socket, bytes, sizeof bytes, 0)) > 0;) {
            answer.append(bytes, static_cast<std::size_t>(got));
            // The answer is whole once its head and as much body as it announced have come.
            const std::size_t head = answer.find("\r\n\r\n");
            if (head == std::string::npos)
                continue;
            // A length that is missing, or that first turns up behind the head and so belongs to
            // the body, cannot tell where the answer ends; reading stops with what has come.
            const std::size_t length = answer.find("\r\nContent-Length: ");
            if (length == std::string::npos || length > head)
                break;
            // 18 is the length of the header's name with its line break and space, and 4 that of
            // the blank line. With the head ending at 100 and a length of 20, the answer is whole
            // at 124 bytes. Stopping there saves waiting for Prosody to close the connection.
            if (answer.size() >= head + 4 + std::stoul(answer.substr(length + 18)))
                break;
        }
    }
    close(socket);
    return answer;
}

void ChatServer::_apply() {
    if (_processId <= 0)
        return;
    const std::string answer = _ask("apply");
    // 204 is the one status taken as success. Anything else is only logged, since the rooms file
    // is already in place, and the warning quotes the status line alone.
    if (!answer.starts_with("HTTP/1.1 204"))
        log::warning("The chat server did not apply the rooms at once: %s",
                     answer.empty() ? std::string("no answer") : answer.substr(0, answer.find('\r')));
}

std::optional<std::string> ChatServer::lineSaid(const std::string& roomJid, const std::string& lineId,
                                                const std::string& senderJid) const {
    const std::string answer = _ask("line", json::encode(Value{{"room", roomJid}, {"id", lineId}, {"jid", senderJid}}));
    if (!answer.starts_with("HTTP/1.1 200"))
        return std::nullopt;
    const std::size_t head = answer.find("\r\n\r\n");
    const std::optional<Value> line = json::decode(head == std::string::npos ? "" : answer.substr(head + 4));
    // The line must come back under the sender that was asked about, so that somebody else's line
    // is not taken for theirs.
    if (!line || (*line)["jid"_k] != senderJid)
        return std::nullopt;
    return (*line)["body"_k].text();
}

void ChatServer::_writeConfiguration() {
    // Doubled braces come out as the single ones of Lua's tables, and the named ones are filled
    // from the list at the end. Texts go through `lua`, which adds the quotes; ports and limits go
    // in as bare numbers.
    const std::string configuration = fmt::format(
        R"lua(-- Made by the sandbox each time it starts.
pidfile = {pidfile}
data_path = {data}
plugin_paths = {{ {modules} }}
certificates = {data}
log = {{ {{ levels = {{ min = "info" }}, to = "file", filename = {log} }} }}
interfaces = {{ "127.0.0.1" }}
local_interfaces = {{ "127.0.0.1" }}
c2s_ports = {{ {stream} }}
c2s_interfaces = {{ "127.0.0.1" }}
s2s_ports = {{ }}
component_ports = {{ }}
http_ports = {{ {websocket} }}
http_interfaces = {{ "127.0.0.1" }}
https_ports = {{ }}
-- Only loopback is listened on, so a login may go without encryption.
c2s_require_encryption = false
allow_unencrypted_plain_auth = true
consider_websocket_secure = true
consider_bosh_secure = true
s2s_require_encryption = false
storage = "internal"
authentication = "sandbox"
sandbox_chat_secret_file = {secret}
modules_enabled = {{ "roster", "saslauth", "disco", "ping", "blocklist", "websocket", "presence", "message",
                    "iq", "sandbox_pace" }}
modules_disabled = {{ "s2s", "tls", "posix" }}
statistics = nil
sandbox_chat_max_length = {maxLength}
sandbox_chat_burst = {burst}
sandbox_chat_burst_seconds = {burstSeconds}
sandbox_chat_presence_burst = {presenceBurst}
sandbox_chat_presence_burst_seconds = {presenceBurstSeconds}

VirtualHost {domain}

Component {rooms} "muc"
    modules_enabled = {{ "muc_mam", "sandbox_rooms" }}
    sandbox_rooms_file = {roomsFile}
    restrict_room_creation = true
    muc_log_all_rooms = true
    muc_log_by_default = true
    muc_log_expires_after = "never"
    max_history_messages = {history}
    muc_room_default_persistent = true
    muc_room_default_members_only = true
    muc_room_default_public_jids = true
    muc_room_default_history_length = {history}
    muc_room_locking = false
    enforce_registered_nickname = true
)lua",
        fmt::arg("pidfile", lua(_folder + "/prosody.pid")), fmt::arg("data", lua(_folder + "/data")),
        fmt::arg("modules", lua(_modulesFolder)), fmt::arg("log", lua(_folder + "/prosody.log")),
        fmt::arg("stream", _streamPort), fmt::arg("websocket", _webSocketPort),
        fmt::arg("secret", lua(_folder + "/secret")), fmt::arg("domain", lua(_domain)),
        fmt::arg("rooms", lua(_roomDomain)), fmt::arg("roomsFile", lua(_folder + "/rooms.json")),
        fmt::arg("history", kHistoryLength), fmt::arg("maxLength", kMaxMessageLength), fmt::arg("burst", kMessageBurst),
        fmt::arg("burstSeconds", kMessageBurstSeconds), fmt::arg("presenceBurst", kPresenceBurst),
        fmt::arg("presenceBurstSeconds", kPresenceBurstSeconds));
    check(platform::files::write(_folder + "/prosody.cfg.lua", configuration, platform::FileAccess::OwnerOnly));
}

void ChatServer::start() {
    if (_processId > 0)
        return;
    const std::string configuration = _folder + "/prosody.cfg.lua";
    const std::string output = _folder + "/prosody.out";
    // Taken before the fork, so that the child has the sandbox's own id to compare with.
    const pid_t parent = getpid();
    const pid_t child = fork();
    if (child < 0)
        throw std::runtime_error("The chat server cannot be started");
    if (child == 0) {
        // Ends with the sandbox, however the sandbox ends.
        prctl(PR_SET_PDEATHSIG, SIGTERM);
        // The sandbox may have ended before `prctl` took effect, and then no signal would come. A
        // changed parent shows that, and the child leaves.
        if (getppid() != parent)
            _exit(1);
        // Emptied at each start, so the text that `_waitUntilReady` quotes after a failure comes
        // from this start alone.
        const int out = open(output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        if (out >= 0) {
            dup2(out, STDOUT_FILENO);
            dup2(out, STDERR_FILENO);
        }
        const int in = open("/dev/null", O_RDONLY);
        if (in >= 0)
            dup2(in, STDIN_FILENO);
        // Nothing of the sandbox's goes along: a listening socket kept open here would take the connections that the
        // sandbox means to refuse.
        close_range(3, ~0U, 0);
        // `-F` keeps Prosody in the foreground, so the child that is waited for is the server
        // itself. The call returns only if it fails, and `_exit` then ends the copy without
        // running the sandbox's own exit handlers.
        execlp("prosody", "prosody", "-F", "--config", configuration.c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    // Set before the wait, because both `_waitUntilReady` and `_stop` work on this id.
    _processId = child;
    _waitUntilReady();
}

void ChatServer::_waitUntilReady() {
    for (int waited = 0; waited < kReadyPatienceMilliseconds; waited += kPollMilliseconds) {
        int status = 0;
        // Asked before the ports are tried, so a Prosody that fails at once is reported at once
        // and not after the full patience. This call also reaps the child, so the id is cleared:
        // the system may give that number to another process.
        if (waitpid(_processId, &status, WNOHANG) == _processId) {
            _processId = 0;
            throw std::runtime_error("The chat server ended as it started:\n" +
                                     platform::files::read(_folder + "/prosody.out").value_or("") +
                                     platform::files::read(_folder + "/prosody.log").value_or(""));
        }
        // Both ports must answer, since the WebSocket and the plain streams are opened separately
        // and one may be up before the other.
        if (accepts(_webSocketPort) && accepts(_streamPort))
            return;
        usleep(kPollMilliseconds * 1000);
    }
    // Clears the process away before throwing, so that a later `start` does not take it for a
    // running server.
    _stop(SIGKILL);
    throw std::runtime_error("The chat server did not start in time");
}

void ChatServer::kill() {
    _stop(SIGKILL);
}

void ChatServer::_stop(int signal) {
    // Lets `_stop` be called twice, and keeps 0 from reaching `::kill`, where it would mean the
    // sandbox's whole process group.
    if (_processId <= 0)
        return;
    ::kill(_processId, signal);
    // Waits without a limit until the process has ended, which leaves no zombie and no old Prosody
    // still holding the ports when `start` is called next.
    waitpid(_processId, nullptr, 0);
    _processId = 0;
}

} // namespace veldrane::sandbox
