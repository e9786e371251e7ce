#pragma once

#include <optional>
#include <string>
#include <vector>

namespace veldrane {

/// The calls that led here, innermost first, one on each line. addr2line turns their offsets into source lines.
std::string stackTrace();

/// The functions on the native stack, every one of them, from the caller of this outwards: each by its readable
/// name when the binary tells it.
std::vector<std::optional<std::string>> stackFunctions();

/// The same from the function that `returnAddress` returns to: `stackAddressesFrom(__builtin_return_address(0))`
/// starts at the caller's caller.
std::vector<void*> stackAddressesFrom(const void* returnAddress);

/// The functions that those return addresses lie in, as `stackFunctions` names them.
std::vector<std::optional<std::string>> functionsAt(const std::vector<void*>& returnAddresses);

/// Where the frames of a function's caller begin in a backtrace taken within that function: at the first entry that is
/// the function's own return address. How many entries stand before it depends on the build, since a sanitizer wraps
/// backtrace() in a frame of its own. Without such an entry, 0, so that no frame of the caller's is lost.
std::size_t firstCallerFrame(const std::vector<void*>& frames, const void* returnAddress);

} // namespace veldrane
