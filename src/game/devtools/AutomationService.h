#pragma once

#include "base/Runtime.h"
#include "base/Signal.h"
#include "base/Value.h"

#include <functional>
#include <map>
#include <string>
#include <string_view>

namespace veldrane {

namespace platform {
struct AutomationResult;
}

/// Takes the commands and snapshot requests of test tools from the engine's automation service, and hands them to
/// the handlers that features add. It also keeps objects by name, weakly, so that a test can ask whether one is gone.
class AutomationService final : public Singleton<AutomationService> {
public:
    using Result = platform::AutomationResult;
    /// Gets the command's decoded arguments, and writes its answers into the result.
    using Handler = std::function<void(const Value& data, Result& result)>;
    using SnapshotHandler = std::function<void(Result& snapshot)>;

    /// Attaches to the engine's service and adds the built-in commands. Before this no command arrives.
    void initialize();

    /// The handler stays for as long as the connection does. A handler added twice runs twice.
    Connection addCommandHandler(std::string_view command, Handler handler);
    Connection addSnapshotHandler(SnapshotHandler handler);
    /// The same as disconnecting what the adds returned, with a line in the log.
    void removeCommandHandler(std::string_view command, Connection& handler);
    void removeSnapshotHandler(Connection& handler);
    /// Replaces an earlier object of that name; never keeps the object alive.
    void addTrackedObject(const std::string& name, const Ref<Object>& object);
    bool checkTrackedObject(const std::string& name) const;

    /// What the engine's events call: handlers of the command in the order added. The arguments are JSON text.
    void handleCommand(const std::string& command, const std::string& arguments, Result& result);
    void handleSnapshot(Result& snapshot);

private:
    std::map<std::string, Signal<const Value&, Result&>, std::less<>> _commands;
    Signal<Result&> _snapshots;
    std::map<std::string, Weak<Object>, std::less<>> _tracked;
    Connections _engine;
    bool _initialized = false;
};

} // namespace veldrane
