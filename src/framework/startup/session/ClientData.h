#pragma once

#include "base/Value.h"

#include <string>
#include <string_view>

/// The client's description of itself, which travels as the `client` parameter of many requests.
namespace veldrane::ClientData {

/// Made afresh. A fact that the platform lacks is left out.
Value getClientData();
std::string asJson();
/// Adds to the keys that replace those of every later description. The configuration's overrides still win.
void setClientDataOverrides(const Value& values);

/// "unreachable", "wifi", "cell" or "unknown".
std::string_view getConnectionType();

} // namespace veldrane::ClientData
