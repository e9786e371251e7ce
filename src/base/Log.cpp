#include "base/Log.h"

#include "base/ScopeExit.h"
#include "base/Strings.h"

#include <spdlog/logger.h>
#include <spdlog/sinks/stdout_color_sinks.h>

namespace veldrane::log {

namespace {

struct Outputs {
    Signal<const Line&> sinks;
    std::unique_ptr<spdlog::logger> console;
    bool writing = false;
};

Outputs& outputs() {
    static Outputs instance;
    return instance;
}

spdlog::level::level_enum consoleLevel(Level level) {
    static_assert(static_cast<int>(Level::Critical) == spdlog::level::critical);
    return static_cast<spdlog::level::level_enum>(level);
}

} // namespace

std::string_view levelName(Level level) {
    constexpr std::string_view kNames[] = {"trace", "debug", "info", "warning", "error", "critical"};
    return kNames[static_cast<std::size_t>(level)];
}

Connection addSink(std::function<void(const Line&)> sink) {
    return outputs().sinks.connect(std::move(sink));
}

void showOnConsole(Level minimum) {
    auto console = std::make_unique<spdlog::logger>("", std::make_shared<spdlog::sinks::stderr_color_sink_st>());
    console->set_pattern("%H:%M:%S.%e %^%-8l%$ %v");
    console->set_level(consoleLevel(minimum));
    outputs().console = std::move(console);
}

void writeValues(Level level, const Tags& tags, std::string_view format, Arguments arguments) {
    Outputs& to = outputs();
    const Line line{level, arguments.size() == 0 ? std::string(format) : formatValues(format, arguments), tags};
    if (to.console)
        to.console->log(consoleLevel(level),
                        tags.empty() ? line.text : "[" + strings::join(tags, ", ") + "] " + line.text);
    if (std::exchange(to.writing, true))
        return;
    const ScopeExit done([&] { to.writing = false; });
    to.sinks(line);
}

} // namespace veldrane::log
