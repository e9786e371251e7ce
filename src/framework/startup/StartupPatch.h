#pragma once

#include "base/Value.h"

/// The signed program that the server may send with a start-up answer. docs/protocol.md describes its form.
namespace veldrane::StartupPatch {

/// The result with which a patch takes over from the branch that received it.
inline constexpr int kSkipContentSync = 9999;

/// Verifies and runs the `patch` of an answer, if there is one. Returns whether the branch has to stop. A patch that is
/// not signed, is malformed or fails brings up the error page, and the branch goes on.
bool handlePatchCode(const Value& patch);

} // namespace veldrane::StartupPatch
