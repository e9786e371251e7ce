/*
 * Gathers short messages under named keys and writes each history, joined by commas, into the
 * crash data, where the next crash report can pick it up.
 */
#include "framework/diagnostics/crashes/CrashLogAggregator.h"

#include "base/Log.h"
#include "base/Strings.h"
#include "framework/diagnostics/crashes/CrashHandler.h"

#include <map>

namespace veldrane {

namespace {

constexpr std::size_t kHistoryLength = 10;

struct Aggregators {
    std::map<std::string, CrashLogAggregator> members;
};

} // namespace

CrashLogAggregator* CrashLogAggregator::GetInstance(std::string_view key) {
    if (key.empty()) {
        log::error("Cannot get a generic CrashLogAggregator. No valid key given");
        return nullptr;
    }
    const std::string name(key);
    // A known key gives back its existing aggregator. Map nodes don't move, so the pointer
    // survives the adding of other keys.
    return &Runtime::get<Aggregators>().members.try_emplace(name, name).first->second;
}

void CrashLogAggregator::AddToLog(std::string_view key, std::string_view message) {
    if (CrashLogAggregator* aggregator = GetInstance(key))
        aggregator->addToCrashLog(message);
}

void CrashLogAggregator::addToCrashLog(std::string_view message) {
    _history.emplace_back(message);
    // An eleventh message drops the first.
    if (_history.size() > kHistoryLength)
        _history.erase(_history.begin());
    CrashHandler::setCrashData(_key, strings::join(_history, ","));
}

} // namespace veldrane
