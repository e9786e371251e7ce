#pragma once

#include "base/Ref.h"
#include "game/devtools/commands/DebugCommand.h"

#include <map>
#include <string>
#include <vector>

namespace veldrane {

template <class T> class Promise;

/// The game's own developer commands.
namespace DebugCommandHelper {

using HandlerTable = std::map<std::string, DebugCommand::Handler, std::less<>>;

/// Registers the whole command list, in its order.
void add_debug_commands();
/// Forgets the commands and their menu entries, so that `add_debug_commands` may run again.
void cleanup_debug_commands();

/// Keeps an object for the memory-link command, without keeping it alive.
void insert_obj(const Ref<Object>& object);
/// Those still alive.
std::vector<Ref<Object>> tracked_objects();

/// Sends past the queue. The promise is fulfilled with nothing once the server has answered, well or not; both are
/// logged.
Promise<Value> net_request_async(const std::string& controller, const std::string& action, const Value& params = {});

/// The handlers of each group of commands.
void AddLocalToolHandlers(HandlerTable& handlers);
void AddRequestHandlers(HandlerTable& handlers);
void AddPlayerStateHandlers(HandlerTable& handlers);
void AddServerStateHandlers(HandlerTable& handlers);
void AddCityToolHandlers(HandlerTable& handlers);

/// What the restart test calls once the client has started again.
bool AppRestart_PostTest(const std::string& parameters);

} // namespace DebugCommandHelper

} // namespace veldrane
