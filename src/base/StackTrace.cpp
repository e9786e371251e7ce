#include "base/StackTrace.h"

#include <cstdlib>
#include <execinfo.h>
#include <memory>

namespace veldrane {

std::string stackTrace() {
    constexpr int kMaxFrames = 32;
    void* frames[kMaxFrames];
    const int count = backtrace(frames, kMaxFrames);
    const std::unique_ptr<char*[], decltype(&std::free)> symbols(backtrace_symbols(frames, count), &std::free);
    std::string trace;
    for (int i = 1; symbols && i < count; ++i)
        trace.append(trace.empty() ? "" : "\n").append(symbols[i]);
    return trace;
}

} // namespace veldrane
