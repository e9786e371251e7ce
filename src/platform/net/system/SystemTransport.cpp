/*
 * Joins the HTTP transfers and the WebSockets into one transport, which polls both in turn, and
 * judges reachability from the machine's network interfaces alone, without sending anything.
 */
#include "platform/net/Transport.h"
#include "platform/net/system/HttpTransfers.h"
#include "platform/net/system/WebSockets.h"

#include <ifaddrs.h>
#include <net/if.h>

namespace veldrane::platform {
namespace {

bool leadsOutside(const ifaddrs& interface) {
    const int family = interface.ifa_addr ? interface.ifa_addr->sa_family : AF_UNSPEC;
    return (family == AF_INET || family == AF_INET6) && (interface.ifa_flags & IFF_RUNNING) &&
           !(interface.ifa_flags & IFF_LOOPBACK);
}

class SystemTransport final : public Transport {
public:
    std::unique_ptr<Transfer> start(const HttpRequest& request, const TransportSettings& settings) override {
        return _transfers.start(request, settings);
    }

    std::unique_ptr<Socket> connect(const SocketRequest& request, const TransportSettings& settings) override {
        return _sockets.connect(request, settings);
    }

    void poll() override {
        _transfers.poll();
        _sockets.poll();
    }

    void feedDownloads(double seconds) override { _transfers.feedDownloads(seconds); }

    /// Any link counts as Wi-Fi. Where the links cannot be listed, the requests themselves will have to tell.
    InternetStatus internetStatus() const override {
        ifaddrs* interfaces = nullptr;
        if (getifaddrs(&interfaces) != 0)
            return InternetStatus::ReachableViaWiFi;
        // The list has an entry for each address of an interface, and the first suitable one
        // settles the answer.
        const ifaddrs* link = interfaces;
        while (link && !leadsOutside(*link))
            link = link->ifa_next;
        // `link` points into the list, so it is evaluated before the list is freed.
        const auto status = link ? InternetStatus::ReachableViaWiFi : InternetStatus::NotReachable;
        freeifaddrs(interfaces);
        return status;
    }

private:
    HttpTransfers _transfers;
    WebSockets _sockets;
};

} // namespace

std::unique_ptr<Transport> makeSystemTransport() {
    return std::make_unique<SystemTransport>();
}

} // namespace veldrane::platform
