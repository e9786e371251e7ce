/*
 * Connects the engine's automation server to handlers that features register by command name. A
 * command arrives as JSON text, is decoded once, and goes to the handlers of that name with a
 * shared result to fill in; snapshot requests go to a separate list of handlers. The connections
 * made in initialize are kept in _engine, since a handler lasts as long as its connection.
 */
#include "game/devtools/AutomationService.h"

#include "base/Json.h"
#include "base/Log.h"
#include "platform/devtools/AutomationServer.h"

namespace veldrane {

void AutomationService::initialize() {
    // Sets the flag and tests its old value in one step; a second call would otherwise connect
    // again and run each command's handlers twice.
    if (std::exchange(_initialized, true))
        return;
    log::info("AutomationService: adding event listeners");
    platform::AutomationServer& engine = platform::AutomationServer::GetInstance();
    _engine += engine.snapshot.connect([this](Result& snapshot) { handleSnapshot(snapshot); });
    _engine += engine.command.connect([this](const std::string& command, const std::string& arguments, Result& result) {
        handleCommand(command, arguments, result);
    });
    _engine += addCommandHandler("check_tracked_object", [this](const Value& data, Result& result) {
        result.set("exists"_k, checkTrackedObject(data["name"_k].text()));
    });
}

Connection AutomationService::addCommandHandler(std::string_view command, Handler handler) {
    log::info("AutomationService: Adding command handler for '%s'", command);
    // Creates the command's signal at its first handler; later handlers of the same name join it.
    auto& handlers = _commands.try_emplace(std::string(command)).first->second;
    return handlers.connect(std::move(handler));
}

Connection AutomationService::addSnapshotHandler(SnapshotHandler handler) {
    log::info("AutomationService: Adding snapshot handler");
    return _snapshots.connect(std::move(handler));
}

void AutomationService::removeCommandHandler(std::string_view command, Connection& handler) {
    log::info("AutomationService: Removing command handler for '%s'", command);
    _commands.try_emplace(std::string(command));
    // Which handler goes depends on the connection alone. The command name serves the log line,
    // and its entry stays in the map even with no handler left.
    handler.disconnect();
}

void AutomationService::removeSnapshotHandler(Connection& handler) {
    log::info("AutomationService: Removing snapshot handler");
    handler.disconnect();
}

void AutomationService::addTrackedObject(const std::string& name, const Ref<Object>& object) {
    log::info("AutomationService: Adding tracked object '%s'", name);
    _tracked[name] = object;
}

bool AutomationService::checkTrackedObject(const std::string& name) const {
    log::info("AutomationService: Checking if tracked object exists");
    const auto found = _tracked.find(name);
    // False both for a name that was never added and for an object that has since been released.
    return found != _tracked.end() && !found->second.expired();
}

void AutomationService::handleCommand(const std::string& command, const std::string& arguments, Result& result) {
    log::info("AutomationService: Handling command '%s', args: %s", command, arguments);
    std::string error;
    const std::optional<Value> decoded = json::decode(arguments, &error);
    // Text that does not parse and text that parses to something else, such as [1], are refused
    // alike.
    if (!decoded || !json::isObject(*decoded)) {
        // The handlers expect a table: arguments that are none reach none of them.
        log::warning("AutomationService: the arguments of '%s' are no JSON object %s", command, error);
        result.set("error"_k, "arguments are no JSON object");
        return;
    }
    // A handler that throws ends the dispatch; what it throws reaches the application's error handling.
    _commands.try_emplace(command).first->second(*decoded, result);
}

void AutomationService::handleSnapshot(Result& snapshot) {
    log::info("AutomationService: Handling snapshot");
    _snapshots(snapshot);
}

} // namespace veldrane
