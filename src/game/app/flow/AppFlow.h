#pragma once

#include "base/Ref.h"

#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace veldrane {

/// One of the things that can have the player's attention once the game has started. They take turns, in order of
/// priority: while one claims control, no other is given it.
class FlowHandler : public Object {
public:
    /// Unique within the list.
    virtual std::string_view name() const = 0;
    virtual bool hasControl() const = 0;
    /// Takes control if it can, and says whether it did.
    virtual bool transition() = 0;
    /// Runs once, when the flow starts, before its first transition. (`init` is taken by the object's construction.)
    virtual void initFlow() {}
};

/// Decides who has the player's attention. Misuse (a second list, a start without one) throws ScriptError.
namespace AppFlow {

inline constexpr std::string_view kDefaultHandlerName = "default";

/// The handlers in priority order; "tou" comes first and "default" last. May be set once.
void SetHandlers(std::vector<Ref<FlowHandler>> handlers);
/// Initialises the handlers and makes the first transition. May be called once, after `SetHandlers`.
void Start();
/// Gives control to the first handler that takes it, unless one has it already. Cheap; call it whenever a handler may
/// have become ready.
void Transition();
/// The names of the handlers that claim control now; empty before `Start`.
std::set<std::string> GetHandlersInControl(bool include_default = false);

} // namespace AppFlow

} // namespace veldrane
