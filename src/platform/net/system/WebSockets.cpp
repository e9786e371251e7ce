/*
 * Opens WebSocket client connections, plain or over TLS, as coroutines that make progress only
 * while `poll` runs the shared `io_context`. `connect` parses the URL, starts a link for the
 * matching stream type and wraps it in a handle; a bad address gives a link that is closed from
 * the start and carries the reason. The coroutines fill the link's inbox and drain its outbox,
 * while the handle takes from the one and adds to the other. Network errors end in `Link::close`,
 * where the first reason stands. Nothing is locked, so handles and `poll` belong on one thread.
 */
#include "platform/net/system/WebSockets.h"

#include <boost/asio/co_spawn.hpp>
#include <boost/asio/connect.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/ssl.hpp>
#include <boost/asio/use_awaitable.hpp>
#include <boost/beast/core/buffers_to_string.hpp>
#include <boost/beast/core/flat_buffer.hpp>
#include <boost/beast/core/tcp_stream.hpp>
#include <boost/beast/http/field.hpp>
#include <boost/beast/websocket/ssl.hpp>
#include <boost/beast/websocket/stream.hpp>

#include <deque>
#include <type_traits>

namespace veldrane::platform {
namespace {

namespace asio = boost::asio;
namespace beast = boost::beast;
using asio::use_awaitable;

constexpr std::chrono::seconds kConnectTimeout{15};
/// A peer that is silent for this long, even to a ping sent half-way, counts as gone.
constexpr std::chrono::seconds kIdleTimeout{40};

struct Address {
    bool secure = false;
    std::string authority;
    std::string host;
    std::string port;
    std::string target;
};

std::optional<Address> parseAddress(std::string_view url) {
    Address address{.secure = url.starts_with("wss://")};
    if ((!address.secure && !url.starts_with("ws://")) || url.find_first_of(" \r\n") != std::string_view::npos)
        return std::nullopt;
    url.remove_prefix(url.find("//") + 2);
    address.authority = url.substr(0, url.find_first_of("/?"));
    url.remove_prefix(address.authority.size());
    // The request line needs a path that starts with a slash: "?a=1" becomes "/?a=1", and nothing
    // at all becomes "/".
    address.target = (url.starts_with('/') ? "" : "/") + std::string(url);

    // A bracketed IPv6 host without a port ends in ']', and the colons inside it must not be taken
    // for the port's. Otherwise the last colon divides: "host:9000" gives "host" and "9000".
    const std::size_t colon = address.authority.ends_with(']') ? std::string::npos : address.authority.rfind(':');
    address.host = address.authority.substr(0, colon);
    std::erase_if(address.host, [](char c) { return c == '[' || c == ']'; });
    address.port = colon != std::string::npos ? address.authority.substr(colon + 1) : address.secure ? "443" : "80";
    return address;
}

/// The part of a connection that its handle and its running operations share.
struct Link : std::enable_shared_from_this<Link> {
    virtual ~Link() = default;
    virtual void flush() {}
    virtual void shutDown() {}

    void close(std::string why) {
        // Shutting the socket down makes pending operations fail, and their handlers call `close`
        // again. The exchange turns those calls away, so they can't overwrite the reason.
        if (std::exchange(state, Socket::State::Closed) == Socket::State::Closed)
            return;
        reason = std::move(why);
        shutDown();
    }

    Socket::State state = Socket::State::Connecting;
    std::string reason;
    std::deque<std::string> inbox;
    std::deque<std::string> outbox;
};

using TlsStream = asio::ssl::stream<beast::tcp_stream>;

template <typename Stream> class StreamLink final : public Link {
public:
    template <typename... Arguments> explicit StreamLink(Arguments&... arguments) : _socket(arguments...) {}

    // Separate from the constructor because `_spawn` calls `shared_from_this`, which needs a
    // `shared_ptr` to own the link already.
    void open(Address address, const SocketRequest& request) {
        _socket.set_option(beast::websocket::permessage_deflate{.client_enable = request.perMessageDeflate});
        _subprotocol = request.subprotocol;
        if (!_subprotocol.empty())
            _socket.set_option(beast::websocket::stream_base::decorator(
                [subprotocol = _subprotocol](beast::websocket::request_type& handshake) {
                    handshake.set(beast::http::field::sec_websocket_protocol, subprotocol);
                }));
        _socket.set_option(beast::websocket::stream_base::timeout{kConnectTimeout, kIdleTimeout, true});
        _spawn(_run(std::move(address)));
    }

    void flush() override {
        // `_write` pops a message only once it is sent, so a size of 1 means that no writer is
        // running. Send A, then B: A starts the writer, B makes the size 2 and is left to it.
        // Beast forbids two writes at once on a stream.
        if (outbox.size() == 1)
            _spawn(_write());
    }

    // Closes the TCP socket without a WebSocket closing handshake; messages still in the outbox
    // are not sent.
    void shutDown() override { beast::get_lowest_layer(_socket).close(); }

private:
    /// The completion handler keeps the link alive for as long as the operation runs.
    void _spawn(asio::awaitable<void> operation) {
        asio::co_spawn(_socket.get_executor(), std::move(operation), [self = shared_from_this()](std::exception_ptr e) {
            try {
                if (e)
                    std::rethrow_exception(e);
            } catch (const boost::system::system_error& error) {
                self->close(error.code().message());
            }
        });
    }

    asio::awaitable<void> _run(Address address) {
        asio::ip::tcp::resolver resolver(_socket.get_executor());
        const auto endpoints = co_await resolver.async_resolve(address.host, address.port, use_awaitable);
        // The lookup does not run on the socket, so `shutDown` can't cancel it. Without this
        // check, a link closed meanwhile would open its socket again by connecting.
        if (state == Socket::State::Closed)
            co_return;

        auto& tcp = beast::get_lowest_layer(_socket);
        // One deadline covers both the TCP connection and the TLS handshake.
        tcp.expires_after(kConnectTimeout);
        co_await tcp.async_connect(endpoints, use_awaitable);
        tcp.socket().set_option(asio::ip::tcp::no_delay(true));
        // Decided at compile time, since a plain `tcp_stream` has no TLS handle to call.
        if constexpr (std::is_same_v<Stream, TlsStream>) {
            SSL_set_tlsext_host_name(_socket.next_layer().native_handle(), address.host.c_str());
            _socket.next_layer().set_verify_callback(asio::ssl::host_name_verification(address.host));
            co_await _socket.next_layer().async_handshake(asio::ssl::stream_base::client, use_awaitable);
        }
        // From here on the WebSocket stream applies its own timeouts, and Beast wants the TCP
        // stream's timer off for that.
        tcp.expires_never();
        beast::websocket::response_type answer;
        co_await _socket.async_handshake(answer, address.authority, address.target, use_awaitable);
        if (!_subprotocol.empty() && answer[beast::http::field::sec_websocket_protocol] != _subprotocol) {
            close("The server does not speak " + _subprotocol);
            co_return;
        }
        if (state == Socket::State::Connecting)
            state = Socket::State::Open;

        // The loop has no exit of its own: a failed read throws, and the handler in `_spawn`
        // closes the link.
        for (beast::flat_buffer buffer;; buffer.clear()) {
            co_await _socket.async_read(buffer, use_awaitable);
            inbox.push_back(beast::buffers_to_string(buffer.data()));
        }
    }

    asio::awaitable<void> _write() {
        // The buffer only refers to the front string, so that string stays queued until its write
        // completes. Appending to a deque leaves references to its elements valid.
        for (; !outbox.empty(); outbox.pop_front())
            co_await _socket.async_write(asio::buffer(outbox.front()), use_awaitable);
    }

    beast::websocket::stream<Stream> _socket;
    std::string _subprotocol;
};

class LinkHandle final : public Socket {
public:
    LinkHandle(std::shared_ptr<void> loop, std::shared_ptr<Link> link)
        : _loop(std::move(loop)), _link(std::move(link)) {}
    ~LinkHandle() override { _link->close({}); }

    State state() const override { return _link->state; }
    std::string closeReason() const override { return _link->reason; }

    void send(std::string text) override {
        // Text is dropped, not queued, while the link is still connecting or once it has closed.
        if (_link->state != State::Open)
            return;
        _link->outbox.push_back(std::move(text));
        _link->flush();
    }

    // Ignores the state, so messages that came in before the link closed can still be read.
    std::optional<std::string> receive() override {
        if (_link->inbox.empty())
            return std::nullopt;
        std::string text = std::move(_link->inbox.front());
        _link->inbox.pop_front();
        return text;
    }

private:
    // Declared before `_link` so that it is destroyed after it: the link's socket refers to the
    // loop's `io_context`.
    std::shared_ptr<void> _loop;
    std::shared_ptr<Link> _link;
};

std::shared_ptr<Link> closedLink(std::string reason) {
    auto link = std::make_shared<Link>();
    link->close(std::move(reason));
    return link;
}

std::shared_ptr<Link> openLink(asio::io_context& io, const SocketRequest& request, const TransportSettings& settings) {
    const auto address = parseAddress(request.url);
    if (!address)
        return closedLink("Not a WebSocket address");
    if (!address->secure) {
        auto link = std::make_shared<StreamLink<beast::tcp_stream>>(io);
        link->open(*address, request);
        return link;
    }

    // May go out of scope at the end of this function, because OpenSSL's connection object holds
    // its own reference to the context.
    asio::ssl::context tls(asio::ssl::context::tls_client);
    tls.set_verify_mode(asio::ssl::verify_peer);
    SSL_CTX_set_default_verify_dir(tls.native_handle());
    // This certificate is trusted in addition to the default directory. If it can't be loaded, no
    // connection is attempted.
    if (!settings.trustedCertificate.empty() &&
        SSL_CTX_load_verify_file(tls.native_handle(), settings.trustedCertificate.c_str()) != 1)
        return closedLink("The trusted certificate cannot be read");
    auto link = std::make_shared<StreamLink<TlsStream>>(io, tls);
    link->open(*address, request);
    return link;
}

} // namespace

struct WebSockets::Loop {
    asio::io_context io;
};

WebSockets::WebSockets() : _loop(std::make_shared<Loop>()) {}

std::unique_ptr<Socket> WebSockets::connect(const SocketRequest& request, const TransportSettings& settings) {
    return std::make_unique<LinkHandle>(_loop, openLink(_loop->io, request, settings));
}

void WebSockets::poll() {
    // An `io_context` that has run out of work is stopped, and `poll` on it would return without
    // running anything started since.
    _loop->io.restart();
    _loop->io.poll();
}

} // namespace veldrane::platform
