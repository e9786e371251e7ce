#include "game/app/flow/AppFlow.h"

#include "base/Errors.h"
#include "base/Log.h"
#include "base/Runtime.h"

#include <exception>

namespace veldrane::AppFlow {
namespace {

struct State {
    std::optional<std::vector<Ref<FlowHandler>>> handlers;
    bool initialized = false;
    bool transitioning = false;
};

State& state() {
    return Runtime::get<State>();
}

const std::vector<Ref<FlowHandler>>& requireHandlers() {
    const State& flow = state();
    if (!flow.handlers)
        throw ScriptError("flow handlers not initialized with SetHandlers()");
    return *flow.handlers;
}

void checkHandlers(const std::vector<Ref<FlowHandler>>& handlers) {
    std::set<std::string, std::less<>> names;
    for (const Ref<FlowHandler>& handler : handlers) {
        // The type demands hasControl() and transition(); an empty entry is the one way to lack them.
        if (!handler || handler->name().empty())
            throw ScriptError("flow handler has no name");
        if (!names.emplace(handler->name()).second)
            throw ScriptError("flow handler name collision");
    }
}

/// A handler that throws must not leave the guard set, which would stop the flow for good.
class GuardUnlessThrown {
public:
    explicit GuardUnlessThrown(bool& guard) : _guard(guard) { _guard = true; }
    GuardUnlessThrown(const GuardUnlessThrown&) = delete;
    GuardUnlessThrown& operator=(const GuardUnlessThrown&) = delete;
    ~GuardUnlessThrown() {
        if (std::uncaught_exceptions() > _exceptions)
            _guard = false;
    }

private:
    bool& _guard;
    int _exceptions = std::uncaught_exceptions();
};

/// The handler that claims control, if any. Those after it are not asked.
const FlowHandler* firstInControl(const std::vector<Ref<FlowHandler>>& handlers) {
    for (const Ref<FlowHandler>& handler : handlers) {
        if (handler->hasControl())
            return handler.get();
    }
    return nullptr;
}

} // namespace

void SetHandlers(std::vector<Ref<FlowHandler>> handlers) {
    if (state().handlers)
        throw ScriptError("flow handlers already set");
    checkHandlers(handlers);
    state().handlers = std::move(handlers);
}

void Start() {
    const std::vector<Ref<FlowHandler>> handlers = requireHandlers();
    if (state().initialized)
        throw ScriptError("AppFlow.Start() should only be called once");
    for (const Ref<FlowHandler>& handler : handlers)
        handler->initFlow();
    state().initialized = true;
    Transition();
}

void Transition() {
    // A copy, so that a handler may call anything of the flow while it is asked.
    const std::vector<Ref<FlowHandler>> handlers = requireHandlers();
    State& flow = state();
    if (!flow.initialized)
        return log::warning("attempted transition before AppFlow.Start()");
    if (flow.transitioning)
        return log::info("already currently transitioning, not recursing");
    const GuardUnlessThrown guard(flow.transitioning);

    if (const FlowHandler* holder = firstInControl(handlers)) {
        log::info("handler %s has control, not transitioning flow", holder->name());
        flow.transitioning = false;
        return;
    }
    for (const Ref<FlowHandler>& handler : handlers) {
        if (handler->transition()) {
            log::info("transitioning flow to handler %s", handler->name());
            flow.transitioning = false;
            return;
        }
    }
    // The guard stays set: without a handler that always succeeds the flow has nowhere left to go.
    log::critical("no flow handler available!");
}

std::set<std::string> GetHandlersInControl(bool include_default) {
    const std::vector<Ref<FlowHandler>> handlers = requireHandlers();
    std::set<std::string> names;
    if (!state().initialized)
        return names;
    for (const Ref<FlowHandler>& handler : handlers) {
        if (handler->hasControl())
            names.emplace(handler->name());
    }
    if (!include_default)
        names.erase(std::string(kDefaultHandlerName));
    return names;
}

} // namespace veldrane::AppFlow
