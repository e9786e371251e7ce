#pragma once

#include "base/Value.h"

#include <functional>
#include <memory>
#include <string>

namespace veldrane::sandbox {

struct Certificate;

enum class Port { Plain, Secure, Control };

struct HttpCall {
    Port port = Port::Plain;
    /// "GET", "POST" and the like.
    std::string method;
    /// The headers that say where a request is from and for, empty when absent.
    std::string host;
    std::string origin;
    std::string authorization;
    /// Decoded, without the query.
    std::string path;
    /// The texts of the query and the form, by name.
    Value params;
};

struct HttpReply {
    enum class Delivery {
        Whole,
        /// Half of the body, then the connection closes.
        Truncated,
        /// Nothing, until the client gives up.
        Stalled,
        /// The connection closes at once.
        Dropped,
        /// Whole, but only after `delay` seconds.
        Delayed,
        /// The head at once, then the body a byte at a time, one every `delay` seconds.
        Dripped,
    };

    int status = 200;
    std::string body;
    std::string contentType = "application/json";
    Delivery delivery = Delivery::Whole;
    double delay = 0;
};

/// The server's end of one WebSocket. It lives until the connection ends, so others hold it weakly.
class Peer {
public:
    virtual ~Peer() = default;
    virtual void send(std::string text) = 0;
    /// Closes the connection once what was sent has gone.
    virtual void close() = 0;
    /// The site knows who holds the socket (its hello named a session or a role): it may stay open for as long as its
    /// peer answers. A socket that is not admitted within the server's patience is closed, and so is one admitted
    /// beyond what one peer address may hold. Returns whether the socket stays.
    virtual bool admit() = 0;
};

/// What a web server serves.
class Site {
public:
    using MessageHandler = std::function<void(const std::shared_ptr<Peer>&, const std::string&)>;

    virtual ~Site() = default;
    virtual HttpReply serve(const HttpCall& call) = 0;
    /// The handler for the texts of a new WebSocket; an empty one refuses the socket.
    virtual MessageHandler openSocket(const HttpCall& call) = 0;
    /// Called a few times a second.
    virtual void tick() = 0;
};

/// HTTP, HTTPS and secure WebSockets on the loopback interface, all on one thread.
class WebServer {
public:
    /// A port number of 0 takes any free port. Throws when a port cannot be had. A peer that takes longer than
    /// `peerPatience` seconds over its handshake, over sending a request or over taking in an answer is cut off.
    WebServer(const Certificate& certificate, int plainPort, int securePort, double peerPatience);
    ~WebServer();

    int portNumber(Port port) const;
    /// While refusing, the game's two ports are closed and their connections cut. The control port stays open.
    void setRefusing(bool refusing);
    /// Serves until the process is interrupted or terminated, or until `stop`.
    void run(Site& site);
    void stop();

private:
    class Loop;

    std::unique_ptr<Loop> _loop;
};

} // namespace veldrane::sandbox
