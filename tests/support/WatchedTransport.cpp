/*
 * Wraps a transport so that a test can see how much traffic is still open, while the calls
 * themselves are forwarded to the wrapped object. Starting a transfer or connecting a socket
 * returns a wrapper that records itself in one shared TrafficInFlight and removes itself later. A
 * transfer counts until its response is taken or it is destroyed, a socket until it is destroyed.
 * The wrappers share ownership of that record, so it outlives them in any order of destruction.
 */
#include "support/WatchedTransport.h"

namespace veldrane {

using namespace platform;

namespace {

class WatchedTransfer final : public Transfer {
public:
    WatchedTransfer(std::unique_ptr<Transfer> transfer, std::shared_ptr<TrafficInFlight> traffic)
        : _transfer(std::move(transfer)), _traffic(std::move(traffic)) {
        ++_traffic->transfers;
    }
    ~WatchedTransfer() override { finish(); }

    std::optional<HttpResponse> takeResponse() override {
        std::optional<HttpResponse> response = _transfer->takeResponse();
        // An empty result leaves the transfer counted, so polling repeatedly before the response
        // arrives changes nothing.
        if (response)
            finish();
        return response;
    }

private:
    void finish() {
        // Exchange returns the old flag, so only the first call decrements: taking the response
        // moves a count of 1 to 0, and the destructor then leaves it at 0.
        if (!std::exchange(_finished, true))
            --_traffic->transfers;
    }

    std::unique_ptr<Transfer> _transfer;
    std::shared_ptr<TrafficInFlight> _traffic;
    bool _finished = false;
};

class WatchedSocket final : public Socket {
public:
    WatchedSocket(std::unique_ptr<Socket> socket, std::shared_ptr<TrafficInFlight> traffic)
        : _socket(std::move(socket)), _traffic(std::move(traffic)) {
        // Registers the wrapper's own address, which the destructor must erase or connecting()
        // would follow a dangling pointer.
        _traffic->sockets.insert(this);
    }
    ~WatchedSocket() override { _traffic->sockets.erase(this); }

    State state() const override { return _socket->state(); }
    std::string closeReason() const override { return _socket->closeReason(); }
    void send(std::string text) override { _socket->send(std::move(text)); }
    std::optional<std::string> receive() override { return _socket->receive(); }

private:
    std::unique_ptr<Socket> _socket;
    std::shared_ptr<TrafficInFlight> _traffic;
};

class WatchedTransport final : public Transport {
public:
    WatchedTransport(std::unique_ptr<Transport> transport, std::shared_ptr<TrafficInFlight> traffic)
        : _transport(std::move(transport)), _traffic(std::move(traffic)) {}

    std::unique_ptr<Transfer> start(const HttpRequest& request, const TransportSettings& settings) override {
        // The inner start runs before the wrapper is built, so if it throws, the count is
        // untouched.
        return std::make_unique<WatchedTransfer>(_transport->start(request, settings), _traffic);
    }
    std::unique_ptr<Socket> connect(const SocketRequest& request, const TransportSettings& settings) override {
        return std::make_unique<WatchedSocket>(_transport->connect(request, settings), _traffic);
    }
    void poll() override { _transport->poll(); }
    void feedDownloads(double seconds) override { _transport->feedDownloads(seconds); }
    InternetStatus internetStatus() const override { return _transport->internetStatus(); }

private:
    std::unique_ptr<Transport> _transport;
    std::shared_ptr<TrafficInFlight> _traffic;
};

} // namespace

bool TrafficInFlight::connecting() const {
    // With no open sockets the loop is skipped and the answer is false.
    for (const Socket* socket : sockets) {
        if (socket->state() == Socket::State::Connecting)
            return true;
    }
    return false;
}

std::unique_ptr<Transport> watchTransport(std::unique_ptr<Transport> transport,
                                          std::shared_ptr<TrafficInFlight> traffic) {
    return std::make_unique<WatchedTransport>(std::move(transport), std::move(traffic));
}

} // namespace veldrane
