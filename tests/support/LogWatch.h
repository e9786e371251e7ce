#pragma once

#include "base/Log.h"

#include <string>
#include <string_view>
#include <vector>

namespace veldrane {

/// Keeps the log while it lives. At its end it fails the test for each error that nobody expected, and for each
/// expected line that never came.
class LogWatch {
public:
    LogWatch();
    ~LogWatch();
    LogWatch(const LogWatch&) = delete;
    LogWatch& operator=(const LogWatch&) = delete;

    void expect(std::string text);
    void allow(std::string text) { _allowed.push_back(std::move(text)); }
    int count(std::string_view text) const;
    const std::vector<log::Line>& lines() const { return _lines; }
    /// Fails the test for each error so far that nobody expected, as the end does, and lets go of the lines; an
    /// expected line that came is no longer awaited.
    void forget();

private:
    void judgeErrors() const;
    bool isAllowed(const log::Line& line) const;

    std::vector<log::Line> _lines;
    std::vector<std::string> _allowed;
    std::vector<std::string> _expected;
    Connection _sink;
};

} // namespace veldrane
