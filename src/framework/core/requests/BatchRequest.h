#pragma once

#include "base/Value.h"
#include "framework/core/hooks/PopupHooks.h"

#include <functional>
#include <optional>
#include <string>
#include <vector>

/// Repeats one request, behind a loading popup, until the server has done all portions of the work.
namespace veldrane::BatchRequest {

/// Gets every response so far, and the parameters for the request that was, or would have been, next.
using EndCallback = std::function<void(const std::vector<Value>& responses, bool success, const Value& params)>;

struct NextRequest {
    bool unfinished = false;
    Value params;
};

struct Options {
    std::string controller;
    std::string action;
    Value params;
    EndCallback onFinished;
    /// When left out, `onFinished` hears of a failure too. An empty function means that nobody does.
    std::optional<EndCallback> onError;
    /// Without it the same request is sent for as long as the response says `unfinished`.
    std::function<NextRequest(const Value& response)> onResponse;
    /// Opens a document in place of the standard popup. It is closed when the batch ends.
    std::function<OpenedDocument()> openLoadingDocument;
};

/// Returns false, and does nothing, while another batch runs or is calling its end callback.
bool Start(Options options);

} // namespace veldrane::BatchRequest
