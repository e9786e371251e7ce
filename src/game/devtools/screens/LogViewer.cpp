#include "game/devtools/screens/LogViewer.h"

#include "base/Log.h"
#include "base/Markup.h"
#include "framework/diagnostics/ClientLogRecorder.h"

namespace veldrane {

namespace {

constexpr log::Level kLevels[] = {log::Level::Trace,   log::Level::Debug, log::Level::Info,
                                  log::Level::Warning, log::Level::Error, log::Level::Critical};

struct Lines final : Singleton<Lines> {
    ClientLogRecorder recorder{"logs", 1000};
};

std::string buttonId(log::Level level) {
    return "level_" + std::string(log::levelName(level));
}

/// The recorder writes "time [level] text".
std::string levelClassOf(const std::string& line) {
    for (const log::Level level : kLevels)
        if (line.find("[" + std::string(log::levelName(level)) + "]") != std::string::npos)
            return std::string(log::levelName(level));
    return {};
}

} // namespace

ClientLogRecorder& LogViewer::Recorder() {
    return Lines::GetInstance().recorder;
}

void LogViewer::onLoad() {
    closeOnClick("close");
    onClick("clear", [this](rml::Event&) {
        Recorder().clear();
        showLines();
    });
    for (const log::Level level : kLevels)
        onClick(buttonId(level), [this, level](rml::Event&) {
            log::setLevel(level);
            showLevel();
        });
    showLevel();
    showLines();
}

void LogViewer::showLines() {
    removeChildren("lines");
    const auto& lines = Recorder().getLogs();
    const std::size_t first = lines.size() > kShownLines ? lines.size() - kShownLines : 0;
    for (std::size_t index = first; index < lines.size(); ++index) {
        const Subtree row = append("lines", markup("<p class='{}'/>", levelClassOf(lines[index])));
        row.root()->SetInnerText(lines[index]);
    }
}

void LogViewer::showLevel() {
    for (const log::Level level : kLevels)
        setClass(buttonId(level), "selected", level == log::getLevel());
    const std::optional<int> depth = log::getPrettyFormatDepth();
    if (depth)
        setLocalizedText("depth", "devtools_logs_depth", {{"depth", *depth}});
    else
        setLocalizedText("depth", "devtools_logs_depth_unlimited");
}

} // namespace veldrane
