#pragma once

#include "base/NotBuilt.h"
#include "base/Ref.h"

#include <set>
#include <string>

namespace veldrane {

/// One of the things that can have the player's attention. They take turns, in order of priority.
class FlowHandler : public Object {
public:
    virtual std::string_view name() const = 0;
    virtual bool hasControl() const = 0;
    /// Takes control if it can, and says whether it did.
    virtual bool transition() = 0;
};

namespace AppFlow {

/// By name, without the default handler.
inline std::set<std::string> GetHandlersInControl() {
    NOT_BUILT("AppFlow::GetHandlersInControl");
    return {};
}

} // namespace AppFlow

} // namespace veldrane
