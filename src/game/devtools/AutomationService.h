#pragma once

#include "base/NotBuilt.h"
#include "base/Runtime.h"
#include "base/Signal.h"
#include "base/Value.h"

namespace veldrane {

/// Takes commands from test tools.
class AutomationService final : public Singleton<AutomationService> {
public:
    using Handler = std::function<void(const Value& data, const Value& result)>;

    /// The handler stays for as long as the connection does.
    Connection addCommandHandler(std::string_view /*command*/, const Handler&) {
        NOT_BUILT("AutomationService::addCommandHandler");
        return {};
    }
};

} // namespace veldrane
