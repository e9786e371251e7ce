#pragma once

#include "base/FunctionRef.h"
#include "base/Value.h"
#include "sandbox/http/WebServer.h"

#include <vector>

namespace veldrane::sandbox {

/// The ways in which a test has asked the sandbox to misbehave.
class Faults {
public:
    /// Takes `match`, `mode` and the optional `status`, `body`, `count` and `seconds`. Throws on an unknown mode.
    void add(const Value& params);
    void clear() { _faults.clear(); }

    /// The reply to the request of that name. A fault that breaks the delivery lets the request take effect first.
    HttpReply apply(const std::string& name, FunctionRef<HttpReply()> serve);

private:
    struct Fault {
        std::string match;
        HttpReply reply;
        int remaining = 0;
    };

    std::vector<Fault> _faults;
};

} // namespace veldrane::sandbox
