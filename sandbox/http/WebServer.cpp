#include "sandbox/http/WebServer.h"

#include "base/Log.h"
#include "platform/net/Http.h"
#include "sandbox/http/Certificate.h"

#include <boost/asio/co_spawn.hpp>
#include <boost/asio/detached.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/redirect_error.hpp>
#include <boost/asio/signal_set.hpp>
#include <boost/asio/ssl.hpp>
#include <boost/asio/use_awaitable.hpp>
#include <boost/asio/write.hpp>
#include <boost/beast/core/buffers_to_string.hpp>
#include <boost/beast/core/flat_buffer.hpp>
#include <boost/beast/http/read.hpp>
#include <boost/beast/http/string_body.hpp>
#include <boost/beast/websocket/ssl.hpp>
#include <boost/beast/websocket/stream.hpp>
#include <fmt/core.h>
#include <sys/resource.h>

#include <algorithm>
#include <cerrno>
#include <deque>
#include <functional>
#include <list>
#include <map>

namespace veldrane::sandbox {
namespace {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
using asio::awaitable;
using asio::use_awaitable;
using asio::ip::tcp;
using Request = http::request<http::string_body>;
using TlsStream = asio::ssl::stream<tcp::socket&>;

constexpr std::chrono::milliseconds kTickInterval{200};

// Between two requests a connection may idle for longer than the client's own connection pool keeps one (two
// minutes), so that the pool never sends on a connection that closes under it.
constexpr std::chrono::seconds kIdleTime{125};

/// Connections that one peer address may hold at once. Every client of this machine comes from the same address, so a
/// newcomer beyond that makes room by closing the one of that address's connections that has waited longest for its
/// peer, unless all of them are admitted WebSockets; only then is it closed as it comes.
constexpr int kMostPerPeer = 512;
/// Of those, how many may be admitted WebSockets: the rest stay for calls.
constexpr int kMostAdmittedPerPeer = 448;
/// An admitted WebSocket whose peer answers nothing, not even the ping sent half-way, for this long is closed.
constexpr std::chrono::seconds kSocketIdleTime{60};
/// Descriptors kept free of connections, for the database, the logs and the chat server's pipes.
constexpr int kReservedDescriptors = 64;
/// How long the accept loop waits after a failure, at first and at the most.
constexpr std::chrono::milliseconds kFirstPause{20};
constexpr std::chrono::milliseconds kLongestPause{1000};
/// How often the closing of connections for others is reported, at the most.
constexpr std::chrono::seconds kTurnedAwayReport{10};
/// What one read takes in at most while it waits for a request to begin.
constexpr std::size_t kReadAhead = 4096;

HttpCall toCall(const Request& request, Port port) {
    const std::string_view target = request.target();
    const std::string_view path = target.substr(0, target.find('?'));
    HttpCall call{.port = port,
                  .method = std::string(request.method_string()),
                  .host = std::string(request[http::field::host]),
                  .origin = std::string(request[http::field::origin]),
                  .authorization = std::string(request[http::field::authorization]),
                  .path = platform::percentDecode(path)};
    for (const std::string_view form : {target.substr(std::min(target.size(), path.size() + 1)), {request.body()}})
        for (const auto& [name, value] : platform::decodeForm(form))
            call.params.set(name, value);
    return call;
}

std::string serialize(const HttpReply& reply) {
    const bool truncated = reply.delivery == HttpReply::Delivery::Truncated;
    return fmt::format("HTTP/1.1 {} {}\r\nContent-Type: {}\r\nContent-Length: {}\r\n\r\n{}", reply.status,
                       std::string_view(http::obsolete_reason(http::int_to_status(reply.status))), reply.contentType,
                       reply.body.size(),
                       std::string_view(reply.body).substr(0, reply.body.size() / (truncated ? 2 : 1)));
}

void cut(tcp::socket& socket) {
    boost::system::error_code ignored;
    socket.close(ignored);
}

/// Connections may take the descriptors that the process may open, less a reserve.
int mostConnections() {
    rlimit limit{};
    if (getrlimit(RLIMIT_NOFILE, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY)
        return 4096;
    return std::max(16, static_cast<int>(std::min<rlim_t>(limit.rlim_cur, 1 << 20)) - kReservedDescriptors);
}

bool outOfDescriptors(const boost::system::error_code& error) {
    const int code = error.value();
    return error.category() == boost::system::system_category() &&
           (code == EMFILE || code == ENFILE || code == ENOBUFS || code == ENOMEM);
}

/// Closes the connection once a step has taken longer than it may: the step's wait then ends with an error.
class Deadline {
public:
    Deadline(asio::io_context& io, const std::shared_ptr<tcp::socket>& socket) : _timer(io), _socket(socket) {}
    ~Deadline() { _timer.cancel(); }
    Deadline(const Deadline&) = delete;
    Deadline& operator=(const Deadline&) = delete;

    void arm(std::chrono::steady_clock::duration limit) {
        // Setting the time cancels the wait before, whose handler then sees an error and does nothing.
        _timer.expires_after(limit);
        _timer.async_wait([socket = _socket](const boost::system::error_code& error) {
            if (const auto open = socket.lock(); !error && open)
                cut(*open);
        });
    }
    void disarm() { _timer.cancel(); }

private:
    asio::steady_timer _timer;
    std::weak_ptr<tcp::socket> _socket;
};

/// What the loop keeps of each connection that it serves, for choosing which one gives way to a newcomer.
struct Connection {
    std::weak_ptr<tcp::socket> socket;
    asio::ip::address peer;
    /// A WebSocket whose hello the site took.
    bool admitted = false;
    /// Closed to make room; it no longer counts.
    bool evicted = false;
    /// When its peer last sent or took in something, or when it was accepted.
    std::chrono::steady_clock::time_point heard = std::chrono::steady_clock::now();
};

class SocketPeer final : public Peer, public std::enable_shared_from_this<SocketPeer> {
public:
    SocketPeer(std::shared_ptr<tcp::socket> socket, TlsStream stream, Connection& connection,
               std::function<bool()> admitting)
        : _socket(std::move(socket)), _stream(std::move(stream)), _connection(connection),
          _admitting(std::move(admitting)) {}

    awaitable<void> run(Request upgrade, Site::MessageHandler handler, std::chrono::steady_clock::duration patience,
                        Deadline& hello) {
        _stream.set_option(beast::websocket::permessage_deflate{.server_enable = true});
        // The opening may not take longer than a request; after it, a peer that answers no ping is gone.
        _stream.set_option(beast::websocket::stream_base::timeout{
            .handshake_timeout = patience, .idle_timeout = kSocketIdleTime, .keep_alive_pings = true});
        co_await _stream.async_accept(upgrade, use_awaitable);
        // Until its hello is taken, a socket holds its place for no longer than a request would.
        _hello = &hello;
        hello.arm(patience);
        for (beast::flat_buffer buffer;; buffer.clear()) {
            co_await _stream.async_read(buffer, use_awaitable);
            _connection.heard = std::chrono::steady_clock::now();
            handler(shared_from_this(), beast::buffers_to_string(buffer.data()));
        }
    }

    void send(std::string text) override {
        if (_closing)
            return;
        _outbox.push_back(std::move(text));
        if (_outbox.size() == 1)
            asio::co_spawn(_stream.get_executor(), _write(), [keepAlive = shared_from_this()](std::exception_ptr) {});
    }

    void close() override {
        _closing = true;
        if (_outbox.empty())
            cut(*_socket);
    }

    bool admit() override {
        if (_connection.admitted)
            return true;
        if (_closing || !_admitting()) {
            close();
            return false;
        }
        if (_hello)
            _hello->disarm();
        return true;
    }

private:
    awaitable<void> _write() {
        for (; !_outbox.empty(); _outbox.pop_front())
            co_await _stream.async_write(asio::buffer(_outbox.front()), use_awaitable);
        if (_closing)
            cut(*_socket);
    }

    std::shared_ptr<tcp::socket> _socket;
    beast::websocket::stream<TlsStream> _stream;
    Connection& _connection;
    std::function<bool()> _admitting;
    Deadline* _hello = nullptr;
    std::deque<std::string> _outbox;
    bool _closing = false;
};

} // namespace

class WebServer::Loop {
public:
    Loop(const Certificate& certificate, int plainPort, int securePort, double peerPatience)
        : _patience(std::chrono::duration_cast<std::chrono::steady_clock::duration>(
              std::chrono::duration<double>(peerPatience))) {
        _tls.use_certificate_chain_file(certificate.certificatePath);
        _tls.use_private_key_file(certificate.keyPath, asio::ssl::context::pem);
        _listen(Port::Plain, plainPort);
        _listen(Port::Secure, securePort);
        _listen(Port::Control, 0);
    }

    int portNumber(Port port) const { return _listeners.at(port).number; }

    void setRefusing(bool refusing) {
        for (const Port port : {Port::Plain, Port::Secure}) {
            Listener& listener = _listeners.at(port);
            if (refusing)
                listener.close();
            else if (!listener.acceptor->is_open())
                _listen(port, listener.number);
        }
    }

    void run(Site& site) {
        _site = &site;
        _signals.async_wait([this](const auto&, int) { _io.stop(); });
        asio::co_spawn(_io, _tick(), [](std::exception_ptr error) { std::rethrow_exception(error); });
        _io.run();
    }

    void stop() { _io.stop(); }

private:
    struct Listener {
        int number = 0;
        std::shared_ptr<tcp::acceptor> acceptor;
        std::list<std::weak_ptr<tcp::socket>> connections;

        void close() {
            acceptor->close();
            for (const auto& connection : connections)
                if (const auto socket = connection.lock())
                    cut(*socket);
        }
    };

    void _listen(Port port, int number) {
        Listener& listener = _listeners[port];
        const tcp::endpoint endpoint(asio::ip::address_v4::loopback(), static_cast<unsigned short>(number));
        listener.acceptor = std::make_shared<tcp::acceptor>(_io, endpoint);
        listener.number = listener.acceptor->local_endpoint().port();
        asio::co_spawn(_io, _accept(port, listener.acceptor), asio::detached);
    }

    awaitable<void> _tick() {
        for (asio::steady_timer timer(_io);; _site->tick()) {
            timer.expires_after(kTickInterval);
            co_await timer.async_wait(use_awaitable);
        }
    }

    /// Counts a connection for as long as it is served.
    class Held {
    public:
        Held(Loop& loop, std::shared_ptr<tcp::socket> socket, asio::ip::address peer)
            : _loop(loop),
              _entry(loop._connections.insert(loop._connections.end(), {.socket = socket, .peer = std::move(peer)})) {
            _loop._count(*_entry, 1);
        }
        ~Held() {
            if (!_entry->evicted)
                _loop._count(*_entry, -1);
            _loop._connections.erase(_entry);
        }
        Held(const Held&) = delete;
        Held& operator=(const Held&) = delete;

        Connection& connection() const { return *_entry; }
        /// The peer sent or took in something.
        void heard() const { _entry->heard = std::chrono::steady_clock::now(); }
        /// Admits the connection as a WebSocket that the site knows, unless its address holds as many as it may.
        bool admit() const {
            if (_entry->admitted)
                return true;
            const int admitted = _loop._admittedByPeer[_entry->peer];
            if (_entry->evicted || admitted >= kMostAdmittedPerPeer)
                return false;
            _entry->admitted = true;
            ++_loop._admittedByPeer[_entry->peer];
            return true;
        }

    private:
        Loop& _loop;
        std::list<Connection>::iterator _entry;
    };

    void _count(const Connection& connection, int change) {
        _open += change;
        if ((_openByPeer[connection.peer] += change) == 0)
            _openByPeer.erase(connection.peer);
        if (change < 0 && connection.admitted && --_admittedByPeer[connection.peer] == 0)
            _admittedByPeer.erase(connection.peer);
    }

    /// Closes the connection that has waited longest for its peer, of this address or of any when `anyPeer`, to make
    /// room for another; admitted WebSockets are kept. Whether there was one to close.
    bool _makeRoom(const asio::ip::address& peer, bool anyPeer) {
        Connection* oldest = nullptr;
        for (Connection& connection : _connections)
            if (!connection.admitted && !connection.evicted && (anyPeer || connection.peer == peer) &&
                (!oldest || connection.heard < oldest->heard))
                oldest = &connection;
        if (!oldest)
            return false;
        _count(*oldest, -1);
        oldest->evicted = true;
        if (const auto socket = oldest->socket.lock())
            cut(*socket);
        ++_madeRoom;
        return true;
    }

    /// Whether another connection from this peer would be one too many, for the peer or for the process, even once
    /// the longest waiting connection has made room for it.
    bool _isOneTooMany(const asio::ip::address& peer) {
        const auto held = _openByPeer.find(peer);
        const bool peerFull = held != _openByPeer.end() && held->second >= kMostPerPeer;
        const bool processFull = _open >= _mostOpen;
        const bool tooMany = (peerFull && !_makeRoom(peer, false)) || (processFull && !_makeRoom(peer, true));
        _turnedAway += tooMany ? 1 : 0;
        if (const auto now = std::chrono::steady_clock::now();
            (_turnedAway > 0 || _madeRoom > 0) && now - _lastTurnedAwayReport >= kTurnedAwayReport) {
            log::warning("Turned away %d connections and closed %d that waited longest to make room for others, since "
                         "the last report: %d are open, %d of them from %s",
                         std::exchange(_turnedAway, 0), std::exchange(_madeRoom, 0), _open,
                         held == _openByPeer.end() ? 0 : held->second, peer.to_string());
            _lastTurnedAwayReport = now;
        }
        return tooMany;
    }

    /// After a failure, such as the process having no descriptor left for another connection, the loop waits a
    /// little longer each time rather than try again at once and spin.
    awaitable<void> _pauseAfter(const boost::system::error_code& error, std::chrono::milliseconds& pause) {
        if (pause == kFirstPause)
            log::warning("The sandbox cannot take a connection (%s)%s", error.message(),
                         outOfDescriptors(error) ? "; it waits for connections to close" : "");
        asio::steady_timer timer(_io, pause);
        co_await timer.async_wait(asio::redirect_error(use_awaitable, _ignored));
        pause = std::min(pause * 2, kLongestPause);
    }

    awaitable<void> _accept(Port port, std::shared_ptr<tcp::acceptor> acceptor) {
        std::chrono::milliseconds pause = kFirstPause;
        while (acceptor->is_open()) {
            auto socket = std::make_shared<tcp::socket>(_io);
            boost::system::error_code error;
            co_await acceptor->async_accept(*socket, asio::redirect_error(use_awaitable, error));
            if (error) {
                if (acceptor->is_open() && error != asio::error::operation_aborted)
                    co_await _pauseAfter(error, pause);
                continue;
            }
            if (pause != kFirstPause)
                log::info("The sandbox takes connections again");
            pause = kFirstPause;
            // The system may have taken the connection in just before a refusal closed the acceptor, and the accept
            // then ends here only after the refusal has cut the connections it knew of. Left open, this one would
            // carry kept-alive requests through the refusal.
            if (!acceptor->is_open()) {
                cut(*socket);
                break;
            }
            boost::system::error_code unknown;
            const asio::ip::address peer = socket->remote_endpoint(unknown).address();
            if (unknown || _isOneTooMany(peer)) {
                cut(*socket);
                continue;
            }
            auto& connections = _listeners.at(port).connections;
            connections.remove_if([](const auto& connection) { return connection.expired(); });
            connections.push_back(socket);
            asio::co_spawn(_io, _serve(port, std::move(socket), peer), asio::detached);
        }
    }

    /// A connection that breaks ends its coroutine with an exception, which is of no further interest.
    awaitable<void> _serve(Port port, std::shared_ptr<tcp::socket> socket, asio::ip::address from) {
        const Held held(*this, socket, std::move(from));
        Deadline deadline(_io, socket);
        socket->set_option(tcp::no_delay(true));
        if (port != Port::Secure) {
            co_await _answerRequests(*socket, port, deadline, held);
            co_return;
        }
        TlsStream stream(*socket, _tls);
        deadline.arm(_patience);
        co_await stream.async_handshake(asio::ssl::stream_base::server, use_awaitable);
        held.heard();
        auto upgrade = co_await _answerRequests(stream, port, deadline, held);
        auto handler = upgrade ? _site->openSocket(toCall(*upgrade, port)) : nullptr;
        if (!handler)
            co_return;
        const auto peer = std::make_shared<SocketPeer>(socket, std::move(stream), held.connection(),
                                                       [&held] { return held.admit(); });
        co_await peer->run(std::move(*upgrade), std::move(handler), _patience, deadline);
    }

    /// Ends with the request that asks for a WebSocket, or with nothing when the connection is to close.
    template <typename Stream>
    awaitable<std::optional<Request>> _answerRequests(Stream& stream, Port port, Deadline& deadline, const Held& held) {
        beast::flat_buffer buffer;
        for (bool first = true;; first = false) {
            // The first bytes of a request may be long in coming on a kept-alive connection; the rest follow at once.
            deadline.arm(first ? _patience : kIdleTime);
            if (buffer.size() == 0)
                buffer.commit(co_await stream.async_read_some(buffer.prepare(kReadAhead), use_awaitable));
            held.heard();
            deadline.arm(_patience);
            Request request;
            co_await http::async_read(stream, buffer, request, use_awaitable);
            deadline.disarm();
            held.heard();
            if (beast::websocket::is_upgrade(request))
                co_return request;

            const HttpReply reply = _site->serve(toCall(request, port));
            if (reply.delivery == HttpReply::Delivery::Stalled)
                continue;
            if (reply.delivery == HttpReply::Delivery::Dropped)
                co_return std::nullopt;
            if (reply.delivery == HttpReply::Delivery::Delayed) {
                asio::steady_timer timer(_io, std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                                                  std::chrono::duration<double>(reply.delay)));
                co_await timer.async_wait(use_awaitable);
            }
            const std::string bytes = serialize(reply);
            if (reply.delivery == HttpReply::Delivery::Dripped) {
                co_await _drip(stream, bytes, reply.delay, deadline);
                continue;
            }
            co_await _write(stream, bytes, deadline);
            held.heard();
            if (reply.delivery == HttpReply::Delivery::Truncated || !request.keep_alive())
                co_return std::nullopt;
        }
    }

    /// A peer that reads nothing holds a write for no longer than a read.
    template <typename Stream> awaitable<void> _write(Stream& stream, std::string_view bytes, Deadline& deadline) {
        deadline.arm(_patience);
        co_await asio::async_write(stream, asio::buffer(bytes), use_awaitable);
        deadline.disarm();
    }

    template <typename Stream>
    awaitable<void> _drip(Stream& stream, std::string_view bytes, double interval, Deadline& deadline) {
        const std::size_t headEnd = bytes.find("\r\n\r\n") + 4;
        co_await _write(stream, bytes.substr(0, headEnd), deadline);
        for (std::size_t next = headEnd; next < bytes.size(); ++next) {
            asio::steady_timer timer(_io, std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                                              std::chrono::duration<double>(interval)));
            co_await timer.async_wait(use_awaitable);
            co_await _write(stream, bytes.substr(next, 1), deadline);
        }
    }

    /// How long a peer may take over each step: its handshake, the first bytes of its first request, the rest of any
    /// request, and taking in an answer.
    std::chrono::steady_clock::duration _patience;
    asio::ssl::context _tls{asio::ssl::context::tls_server};
    // The counts outlive the loop, whose end drops the connections still served, and each of them counts itself out.
    int _open = 0;
    const int _mostOpen = mostConnections();
    std::map<asio::ip::address, int> _openByPeer;
    std::map<asio::ip::address, int> _admittedByPeer;
    std::list<Connection> _connections;
    asio::io_context _io;
    asio::signal_set _signals{_io, SIGINT, SIGTERM};
    std::map<Port, Listener> _listeners;
    Site* _site = nullptr;
    int _turnedAway = 0;
    int _madeRoom = 0;
    std::chrono::steady_clock::time_point _lastTurnedAwayReport;
    boost::system::error_code _ignored;
};

WebServer::WebServer(const Certificate& certificate, int plainPort, int securePort, double peerPatience)
    : _loop(std::make_unique<Loop>(certificate, plainPort, securePort, peerPatience)) {}

WebServer::~WebServer() = default;

int WebServer::portNumber(Port port) const {
    return _loop->portNumber(port);
}

void WebServer::setRefusing(bool refusing) {
    _loop->setRefusing(refusing);
}

void WebServer::run(Site& site) {
    _loop->run(site);
}

void WebServer::stop() {
    _loop->stop();
}

} // namespace veldrane::sandbox
