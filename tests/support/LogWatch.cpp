/*
 * Records log lines through a sink and judges them by the texts that a test has announced. Errors
 * are judged both in `forget` and at destruction; expected lines are looked for among those
 * recorded since the last `forget`.
 */
#include "support/LogWatch.h"

#include "base/Strings.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace veldrane {

LogWatch::LogWatch() : _sink(log::addSink([this](const log::Line& line) { _lines.push_back(line); })) {}

LogWatch::~LogWatch() {
    judgeErrors();
    for (const std::string& text : _expected)
        if (count(text) == 0)
            ADD_FAILURE() << "Expected in the log but not there: " << text;
}

void LogWatch::forget() {
    judgeErrors();
    // Must come before the lines are cleared, since `count` reads them. The text stays in
    // `_allowed`, so later errors with it still pass.
    std::erase_if(_expected, [this](const std::string& text) { return count(text) > 0; });
    _lines.clear();
}

void LogWatch::judgeErrors() const {
    for (const log::Line& line : _lines)
        if (line.level >= log::Level::Error && !isAllowed(line))
            ADD_FAILURE() << "Unexpected " << log::levelName(line.level) << " in the log: " << line.text;
}

void LogWatch::expect(std::string text) {
    // Copied here because the next call moves the text away.
    _expected.push_back(text);
    allow(std::move(text));
}

int LogWatch::count(std::string_view text) const {
    return static_cast<int>(std::count_if(
        _lines.begin(), _lines.end(), [text](const log::Line& line) { return strings::contains(line.text, text); }));
}

bool LogWatch::isAllowed(const log::Line& line) const {
    return std::any_of(_allowed.begin(), _allowed.end(),
                       [&](const std::string& text) { return strings::contains(line.text, text); });
}

} // namespace veldrane
