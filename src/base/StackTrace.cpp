#include "base/StackTrace.h"

#include <cstdlib>
#include <cxxabi.h>
#include <dlfcn.h>
#include <execinfo.h>
#include <memory>

namespace veldrane {

namespace {

std::optional<std::string> functionAt(void* address) {
    Dl_info info{};
    if (!dladdr(address, &info) || !info.dli_sname)
        return std::nullopt;
    int status = 0;
    const std::unique_ptr<char, decltype(&std::free)> name(
        abi::__cxa_demangle(info.dli_sname, nullptr, nullptr, &status), &std::free);
    return status == 0 && name ? std::string(name.get()) : std::string(info.dli_sname);
}

} // namespace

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

[[gnu::noinline]] std::vector<std::optional<std::string>> stackFunctions() {
    std::vector<void*> frames(64);
    int count = 0;
    while ((count = backtrace(frames.data(), static_cast<int>(frames.size()))) == static_cast<int>(frames.size()))
        frames.resize(frames.size() * 2);
    std::vector<std::optional<std::string>> functions;
    for (int i = 1; i < count; ++i)
        functions.push_back(functionAt(frames[static_cast<std::size_t>(i)]));
    return functions;
}

} // namespace veldrane
