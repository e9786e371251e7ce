#pragma once

#include <string>
#include <string_view>

namespace veldrane {

/// Names this installation to the game server; empty until the server has given one. A secret.
std::string getClientToken();
/// "op3" on a 64-bit device, else "op2".
std::string_view getOpcode();
/// What follows the last "/".
std::string getBasePathName(std::string_view path);

} // namespace veldrane
