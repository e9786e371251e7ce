#include "sandbox/http/WebServer.h"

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

#include <deque>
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

class SocketPeer final : public Peer, public std::enable_shared_from_this<SocketPeer> {
public:
    SocketPeer(std::shared_ptr<tcp::socket> socket, TlsStream stream)
        : _socket(std::move(socket)), _stream(std::move(stream)) {}

    awaitable<void> run(Request upgrade, Site::MessageHandler handler) {
        _stream.set_option(beast::websocket::permessage_deflate{.server_enable = true});
        co_await _stream.async_accept(upgrade, use_awaitable);
        for (beast::flat_buffer buffer;; buffer.clear()) {
            co_await _stream.async_read(buffer, use_awaitable);
            handler(shared_from_this(), beast::buffers_to_string(buffer.data()));
        }
    }

    void send(std::string text) override {
        _outbox.push_back(std::move(text));
        if (_outbox.size() == 1)
            asio::co_spawn(_stream.get_executor(), _write(), [keepAlive = shared_from_this()](std::exception_ptr) {});
    }

    void close() override { cut(*_socket); }

private:
    awaitable<void> _write() {
        for (; !_outbox.empty(); _outbox.pop_front())
            co_await _stream.async_write(asio::buffer(_outbox.front()), use_awaitable);
    }

    std::shared_ptr<tcp::socket> _socket;
    beast::websocket::stream<TlsStream> _stream;
    std::deque<std::string> _outbox;
};

} // namespace

class WebServer::Loop {
public:
    Loop(const Certificate& certificate, int plainPort, int securePort) {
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

    awaitable<void> _accept(Port port, std::shared_ptr<tcp::acceptor> acceptor) {
        while (acceptor->is_open()) {
            auto socket = std::make_shared<tcp::socket>(_io);
            boost::system::error_code error;
            co_await acceptor->async_accept(*socket, asio::redirect_error(use_awaitable, error));
            if (error)
                continue;
            // The system may have taken the connection in just before a refusal closed the acceptor, and the accept
            // then ends here only after the refusal has cut the connections it knew of. Left open, this one would
            // carry kept-alive requests through the refusal.
            if (!acceptor->is_open()) {
                cut(*socket);
                break;
            }
            auto& connections = _listeners.at(port).connections;
            connections.remove_if([](const auto& connection) { return connection.expired(); });
            connections.push_back(socket);
            asio::co_spawn(_io, _serve(port, std::move(socket)), asio::detached);
        }
    }

    /// A connection that breaks ends its coroutine with an exception, which is of no further interest.
    awaitable<void> _serve(Port port, std::shared_ptr<tcp::socket> socket) {
        socket->set_option(tcp::no_delay(true));
        if (port != Port::Secure) {
            co_await _answerRequests(*socket, port);
            co_return;
        }
        TlsStream stream(*socket, _tls);
        co_await stream.async_handshake(asio::ssl::stream_base::server, use_awaitable);
        auto upgrade = co_await _answerRequests(stream, port);
        auto handler = upgrade ? _site->openSocket(toCall(*upgrade, port)) : nullptr;
        if (!handler)
            co_return;
        const auto peer = std::make_shared<SocketPeer>(socket, std::move(stream));
        co_await peer->run(std::move(*upgrade), std::move(handler));
    }

    /// Ends with the request that asks for a WebSocket, or with nothing when the connection is to close.
    template <typename Stream> awaitable<std::optional<Request>> _answerRequests(Stream& stream, Port port) {
        for (beast::flat_buffer buffer;;) {
            Request request;
            co_await http::async_read(stream, buffer, request, use_awaitable);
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
                co_await _drip(stream, bytes, reply.delay);
                continue;
            }
            co_await asio::async_write(stream, asio::buffer(bytes), use_awaitable);
            if (reply.delivery == HttpReply::Delivery::Truncated || !request.keep_alive())
                co_return std::nullopt;
        }
    }

    template <typename Stream> awaitable<void> _drip(Stream& stream, std::string_view bytes, double interval) {
        const std::size_t headEnd = bytes.find("\r\n\r\n") + 4;
        co_await asio::async_write(stream, asio::buffer(bytes.substr(0, headEnd)), use_awaitable);
        for (std::size_t next = headEnd; next < bytes.size(); ++next) {
            asio::steady_timer timer(_io, std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                                              std::chrono::duration<double>(interval)));
            co_await timer.async_wait(use_awaitable);
            co_await asio::async_write(stream, asio::buffer(bytes.substr(next, 1)), use_awaitable);
        }
    }

    asio::ssl::context _tls{asio::ssl::context::tls_server};
    asio::io_context _io;
    asio::signal_set _signals{_io, SIGINT, SIGTERM};
    std::map<Port, Listener> _listeners;
    Site* _site = nullptr;
};

WebServer::WebServer(const Certificate& certificate, int plainPort, int securePort)
    : _loop(std::make_unique<Loop>(certificate, plainPort, securePort)) {}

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

} // namespace veldrane::sandbox
