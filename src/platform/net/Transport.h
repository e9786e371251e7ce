#pragma once

#include "platform/net/Http.h"

#include <memory>

namespace veldrane::platform {

enum class InternetStatus { NotReachable, ReachableViaWiFi, ReachableViaMobile };

struct TransportSettings {
    /// A PEM file trusted besides the system's authorities. Certificates are always checked.
    std::string trustedCertificate;
    /// A proxy for HTTP requests, for debugging.
    std::string proxy;
};

/// One HTTP exchange. Destroying it cancels the exchange.
class Transfer {
public:
    virtual ~Transfer() = default;

    /// The outcome, once; nothing while the exchange goes on.
    virtual std::optional<HttpResponse> takeResponse() = 0;
};

struct SocketRequest {
    /// A "ws:" or "wss:" address.
    std::string url;
    bool perMessageDeflate = true;
    /// The sub-protocol to ask for ("xmpp", say); empty for none. A server that does not agree to it is hung up on.
    std::string subprotocol;
};

/// One WebSocket connection that carries texts. Destroying it closes the connection.
class Socket {
public:
    enum class State { Connecting, Open, Closed };

    virtual ~Socket() = default;

    virtual State state() const = 0;
    /// Why the socket is closed.
    virtual std::string closeReason() const = 0;
    /// Does nothing unless the socket is open.
    virtual void send(std::string text) = 0;
    /// The oldest text not yet taken. Texts stay readable after the socket has closed.
    virtual std::optional<std::string> receive() = 0;
};

/// What moves the bytes. It never blocks and never calls back: its users ask their transfers and sockets for news
/// after each `poll`. Transfers and sockets may outlive it, and then make no more progress.
class Transport {
public:
    virtual ~Transport() = default;

    virtual std::unique_ptr<Transfer> start(const HttpRequest& request, const TransportSettings& settings) = 0;
    virtual std::unique_ptr<Socket> connect(const SocketRequest& request, const TransportSettings& settings) = 0;
    virtual void poll() = 0;
    /// Works on downloads for at most that long, and returns once there are none.
    virtual void feedDownloads(double /*seconds*/) {}
    virtual InternetStatus internetStatus() const = 0;
};

/// The transport over the machine's real network.
std::unique_ptr<Transport> makeSystemTransport();

} // namespace veldrane::platform
