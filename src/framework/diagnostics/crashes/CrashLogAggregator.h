#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace veldrane {

/// Keeps the last few entries of a log under one key of the crash data.
class CrashLogAggregator {
public:
    static constexpr std::string_view UIHistory = "UIHistory";

    explicit CrashLogAggregator(std::string key) : _key(std::move(key)) {}

    /// Null, with an error logged, for an empty key.
    static CrashLogAggregator* GetInstance(std::string_view key);
    static void AddToLog(std::string_view key, std::string_view message);

    void addToCrashLog(std::string_view message);

private:
    std::string _key;
    std::vector<std::string> _history;
};

} // namespace veldrane
