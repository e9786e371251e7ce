/*
 * Formats log lines with time, level and tags, and appends them to a queue that drops its oldest
 * entry once it exceeds the capacity.
 */
#include "framework/diagnostics/ClientLogRecorder.h"

#include "base/Log.h"
#include "platform/app/Clock.h"

namespace veldrane {

void ClientLogRecorder::start() {
    if (_sink)
        return;
    _sink = log::addSink([this](const log::Line& line) {
        // Lines can be logged while no clock exists; their time is then 0.000.
        const auto* clock = Runtime::find<platform::Clock>();
        std::string prefix = formatText("%.3f [%s]", clock ? clock->getSystemTime() : 0, log::levelName(line.level));
        for (const std::string& tag : line.tags)
            prefix += " [" + tag + "]";
        _messages.push_back(prefix + " " + line.text);
        if (_messages.size() > _capacity)
            _messages.pop_front();
    });
}

} // namespace veldrane
