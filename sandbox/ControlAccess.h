#pragma once

#include "sandbox/http/WebServer.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace veldrane::sandbox {

/// Who may use the controls: a program on this machine that can read the token in the state folder, asking by POST
/// for this machine's own address and from no web page's origin. A page in a browser that finds the port has none of
/// these.
class ControlAccess {
public:
    /// The file in the state folder that holds the token, readable by its owner only; made anew at each start.
    static constexpr std::string_view kTokenFile = "control_token";

    /// Throws when the token cannot be written.
    ControlAccess(const std::string& stateFolder, int port);

    /// The answer that turns the call away, or nothing when it may go on.
    std::optional<HttpReply> refusal(const HttpCall& call) const;

private:
    std::string _token;
    /// "127.0.0.1:N" and "localhost:N".
    std::vector<std::string> _hosts;
};

} // namespace veldrane::sandbox
