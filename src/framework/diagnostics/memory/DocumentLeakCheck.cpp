/*
 * Decides from repeated counts of unloaded documents which ones have leaked. A count above the
 * confirmed one starts a deadline, and only an excess that outlasts it is confirmed.
 */
#include "framework/diagnostics/memory/DocumentLeakCheck.h"

#include "base/Log.h"
#include "base/StackTrace.h"
#include "framework/diagnostics/Metrics.h"
#include "framework/diagnostics/crashes/CrashHandler.h"

namespace veldrane {

namespace {

constexpr int kGraceCycles = 10;
constexpr int kSeriousCount = 4;

} // namespace

void DocumentLeakCheck::check(const std::vector<std::string>& unloaded) {
    std::map<std::string, int> counts;
    for (const std::string& name : unloaded)
        ++counts[name];
    // A document whose excess has gone loses its deadline, so a later one starts afresh.
    std::erase_if(_deadlines, [&](const auto& deadline) {
        const auto count = counts.find(deadline.first);
        return count == counts.end() || count->second <= confirmedCount(deadline.first);
    });

    _leaked.clear();
    for (const auto& [name, count] : counts) {
        // `try_emplace` keeps an existing deadline. An excess first seen in cycle 5 gets deadline
        // 15 and is confirmed in cycle 16.
        if (count > confirmedCount(name) && _cycle > _deadlines.try_emplace(name, _cycle + kGraceCycles).first->second)
            confirm(name, count);
        if (_confirmed.contains(name))
            _leaked.push_back(name);
    }
    ++_cycle;
}

int DocumentLeakCheck::confirmedCount(const std::string& name) const {
    const auto found = _confirmed.find(name);
    return found == _confirmed.end() ? 0 : found->second;
}

void DocumentLeakCheck::confirm(const std::string& name, int count) {
    const std::string message = "Document " + name + " was leaked";
    // Publishes only when the confirmed count first reaches 4; a rise from 5 to 6 is just logged.
    // The old count must therefore be read before it is replaced below.
    if (count >= kSeriousCount && confirmedCount(name) < kSeriousCount) {
        Metrics::Publish("doc_memory_leak", {{"info", {{"message", message}, {"stack", stackTrace()}}},
                                             {"extra", CrashHandler::getLuaCrashData()}});
        log::critical("%s", message);
    } else {
        log::info("%s (%d times)", message, count);
    }
    _confirmed[name] = count;
    _deadlines.erase(name);
}

} // namespace veldrane
