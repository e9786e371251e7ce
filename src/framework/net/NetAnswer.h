#pragma once

#include "framework/net/NetRequest.h"

#include <optional>
#include <vector>

namespace veldrane {

namespace platform {
struct HttpResponse;
}

/// What came of a game call, read from its HTTP response.
struct NetAnswer {
    Value data;
    std::optional<NetError> error;
    std::optional<double> serverTime;
    /// The pushed messages that came along, in their wire form.
    std::vector<Value> messages;

    static NetAnswer Read(const platform::HttpResponse& response);
};

} // namespace veldrane
