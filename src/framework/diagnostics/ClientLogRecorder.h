#pragma once

#include "base/Signal.h"

#include <deque>
#include <string>

namespace veldrane {

/// Collects the latest log lines in memory, so that they can be uploaded.
class ClientLogRecorder {
public:
    explicit ClientLogRecorder(std::string name, std::size_t capacity = 500)
        : _name(std::move(name)), _capacity(capacity) {}
    ClientLogRecorder(const ClientLogRecorder&) = delete;
    ClientLogRecorder& operator=(const ClientLogRecorder&) = delete;

    const std::string& name() const { return _name; }
    void start();
    void stop() { _sink.disconnect(); }

    /// Oldest first.
    const std::deque<std::string>& getLogs() const { return _messages; }
    void clear() { _messages.clear(); }
    std::deque<std::string> popLogs() { return std::exchange(_messages, {}); }

private:
    std::string _name;
    std::size_t _capacity;
    std::deque<std::string> _messages;
    Connection _sink;
};

} // namespace veldrane
