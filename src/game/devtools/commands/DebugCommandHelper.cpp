#include "game/devtools/commands/DebugCommandHelper.h"

#include "base/Log.h"
#include "base/Runtime.h"
#include "framework/core/Promise.h"
#include "framework/net/NetController.h"
#include "game/devtools/commands/CommandList.h"

namespace veldrane::DebugCommandHelper {

namespace {

struct HelperState final : Singleton<HelperState> {
    std::vector<Weak<Object>> tracked;
};

HandlerTable makeHandlers() {
    HandlerTable handlers;
    AddLocalToolHandlers(handlers);
    AddRequestHandlers(handlers);
    AddPlayerStateHandlers(handlers);
    AddServerStateHandlers(handlers);
    AddCityToolHandlers(handlers);
    return handlers;
}

} // namespace

void add_debug_commands() {
    if (!DebugCommand::IsEnabled())
        return;
    const HandlerTable handlers = makeHandlers();
    for (const CommandList::Row& row : CommandList::kRows) {
        const auto handler = handlers.find(row.name);
        if (handler == handlers.end()) {
            log::error("Debug command '%s' has no handler", row.name);
            continue;
        }
        DebugCommand::RegisterCommand(std::string(row.name), std::string(row.form), handler->second);
        if (!row.display.empty())
            DebugCommand::AddGuiCommand(std::string(row.display),
                                        std::string(row.menuText.empty() ? row.form : row.menuText));
    }
}

void cleanup_debug_commands() {
    DebugCommand::Clear();
}

void insert_obj(const Ref<Object>& object) {
    if (object)
        HelperState::GetInstance().tracked.emplace_back(object);
}

std::vector<Ref<Object>> tracked_objects() {
    std::vector<Ref<Object>> alive;
    for (const Weak<Object>& object : HelperState::GetInstance().tracked)
        if (Ref<Object> held = object.lock())
            alive.push_back(std::move(held));
    return alive;
}

Promise<Value> net_request_async(const std::string& controller, const std::string& action, const Value& params) {
    Promise<Value> answered([&](auto resolve, auto reject) {
        NetRequest request{.controller = controller, .action = action, .params = Value::map(), ._noqueue = true};
        for (const auto& [name, value] : params.fields())
            request.params.set(name, value);
        request.callback = [resolve](const Value& data) { resolve(data); };
        request._onError = [reject](const NetError& error) { reject(error.payload); };
        NetController::GetInstance().netRequest(std::move(request));
    });
    const std::string name = controller + "/" + action;
    return answered.next(
        [name](const Value&) {
            log::info("Successful %s", name);
            return Value();
        },
        [name](const Value&) {
            log::error("Failed %s", name);
            return Value();
        });
}

} // namespace veldrane::DebugCommandHelper
