#pragma once

#include "base/Runtime.h"
#include "base/Signal.h"
#include "base/Value.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace veldrane::platform {

/// What a command or snapshot answers to the driver.
struct AutomationResult {
    Value values = Value::map();

    void set(Key key, const Value& value) { values.set(key, value); }
};

/// The engine's automation service: a test driver on the same machine connects over TCP to 127.0.0.1 and sends one
/// JSON object a line. Every request must carry the service's token, which comes from the developer configuration;
/// a connection that names another token is refused and closed. docs/devtools.md lists the requests.
///
/// The service is polled in each frame's network phase, so every event reaches the client on its own thread.
class AutomationServer final : public Singleton<AutomationServer> {
public:
    /// A line may not be longer; a driver that sends more is cut off.
    static constexpr std::size_t kMaxRequestBytes = 64 * 1024;

    AutomationServer();
    ~AutomationServer();
    void shutdown();

    bool isRunning() const;
    /// 0 lets the system choose; `port()` tells which once it runs.
    void setPort(int port) { _requestedPort = port; }
    /// Starts listening on loopback. False, with an error logged, when there is no token or the port is taken.
    bool start(const std::string& token);
    void stop();
    int port() const { return _port; }

    /// The driver asks for a snapshot of the client.
    Signal<AutomationResult&> snapshot;
    /// The driver sends a command by name, with its arguments as JSON text.
    Signal<const std::string&, const std::string&, AutomationResult&> command;
    /// Calls one of the client's test functions by name: its text answer, or none when there is no such function.
    std::function<std::optional<std::string>(const std::string& name, const Value& arguments)> callFunction;

private:
    struct Peer;

    void poll();
    void accept();
    void serve(Peer& peer);
    Value answer(const Value& request);

    int _listener = -1;
    int _requestedPort = 0;
    int _port = 0;
    std::string _token;
    std::vector<std::unique_ptr<Peer>> _peers;
    veldrane::Connection _polling;
};

} // namespace veldrane::platform
