#pragma once

#include "base/Value.h"

#include <string>
#include <string_view>
#include <vector>

namespace veldrane {

class Watcher;

/// The cave's running log: a line for each thing that happened, coloured by who did it, for the last two rounds.
class AlliancePrizeCaveCombatLog : public Object {
public:
    static constexpr int ROUND_LOG_LIMIT = 2;

    struct Line {
        std::string text;
        std::string color;
    };

    /// A list of `{text, color}`, which the log document shows.
    const Ref<Watcher>& getLogInfos() const { return _lines; }
    void updateLog(std::string_view event, const Value& payload);

    /// The lines that an event gives.
    static std::vector<Line> LinesOf(std::string_view event, const Value& payload, bool& known);

private:
    void init() override;
    void updateOldLogs(std::size_t added, bool roundComplete);
    void removeOldestRoundLogs();

    Ref<Watcher> _lines;
    std::vector<std::size_t> _roundCounts;
    int _round = 1;
};

} // namespace veldrane
