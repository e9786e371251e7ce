/*
 * Filters, formats and hands out log lines for the whole process. All state sits in one Outputs
 * object, which the setters change and `writeValues` reads for each line. A line that passes the
 * minimum level goes to the console first, if there is one, and then to the sinks.
 */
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
    Level minimum = Level::Trace;
    std::optional<int> prettyDepth;
};

Outputs& outputs() {
    // Built on first use, so that logging already works while other static objects are being
    // constructed.
    static Outputs instance;
    return instance;
}

spdlog::level::level_enum consoleLevel(Level level) {
    // The cast below needs both enums to number their levels alike. A level added before Critical
    // shifts its number and fails this check.
    static_assert(static_cast<int>(Level::Critical) == spdlog::level::critical);
    return static_cast<spdlog::level::level_enum>(level);
}

void writePretty(std::string& out, const Value& value, int depth, const std::optional<int>& limit) {
    if (value.isText()) {
        out += '"';
        out += value.view();
        out += '"';
        return;
    }
    if (!value.isTable()) {
        out += value.toString();
        return;
    }
    // With a limit of 1, a table inside the outermost one is cut: `{a = {...}}`. A limit of 0 cuts
    // the outermost table as well.
    if (limit && depth >= *limit) {
        out += "{...}";
        return;
    }
    out += '{';
    bool first = true;
    for (const Value& item : value.items()) {
        out += std::exchange(first, false) ? "" : ", ";
        writePretty(out, item, depth + 1, limit);
    }
    for (const auto& [key, field] : value.fields()) {
        out += std::exchange(first, false) ? "" : ", ";
        out += key;
        out += " = ";
        writePretty(out, field, depth + 1, limit);
    }
    out += '}';
}

} // namespace

std::optional<Level> determineLevel(const Value& wanted) {
    for (int number = 0; number <= static_cast<int>(Level::Critical); ++number) {
        const auto level = static_cast<Level>(number);
        // A number has to match exactly, so 3 gives Warning and 2.5 gives nothing. Text is
        // compared by name here and, below, by the number it holds.
        if (wanted.isNumber() ? wanted.number() == number : strings::lower(wanted.view()) == levelName(level))
            return level;
        if (wanted.isText() && wanted.optionalNumber() == number)
            return level;
    }
    return std::nullopt;
}

Level setLevel(Level minimum) {
    return std::exchange(outputs().minimum, minimum);
}

Level getLevel() {
    return outputs().minimum;
}

std::optional<int> setPrettyFormatDepth(std::optional<int> depth) {
    return std::exchange(outputs().prettyDepth, depth);
}

std::optional<int> getPrettyFormatDepth() {
    return outputs().prettyDepth;
}

std::string pformat(const Value& value) {
    std::string out;
    writePretty(out, value, 0, outputs().prettyDepth);
    return out;
}

std::string_view levelName(Level level) {
    // Indexed by the level's number, so the order has to follow the Level enum.
    constexpr std::string_view kNames[] = {"trace", "debug", "info", "warning", "error", "critical"};
    return kNames[static_cast<std::size_t>(level)];
}

Connection addSink(std::function<void(const Line&)> sink) {
    return outputs().sinks.connect(std::move(sink));
}

void showOnConsole(Level minimum) {
    auto console = std::make_unique<spdlog::logger>("", std::make_shared<spdlog::sinks::stderr_color_sink_st>());
    console->set_pattern("%H:%M:%S.%e %^%-8l%$ %v");
    // A line has to pass this level as well as the minimum of `setLevel`, which `writeValues`
    // checks first. Calling again replaces the console and its level.
    console->set_level(consoleLevel(minimum));
    outputs().console = std::move(console);
}

void writeValues(Level level, const Tags& tags, std::string_view format, Arguments arguments) {
    Outputs& to = outputs();
    // Checked before formatting, so that a line nobody will see costs little.
    if (level < to.minimum)
        return;
    const Line line{level, arguments.size() == 0 ? std::string(format) : formatValues(format, arguments), tags};
    if (to.console)
        to.console->log(consoleLevel(level),
                        tags.empty() ? line.text : "[" + strings::join(tags, ", ") + "] " + line.text);
    // True when a sink is logging from within the call below. That inner line has already reached
    // the console and stops here, or the sinks would call themselves without end. It leaves the
    // flag set, since the outer call clears it, even when a sink throws.
    if (std::exchange(to.writing, true))
        return;
    const ScopeExit done([&] { to.writing = false; });
    to.sinks(line);
}

} // namespace veldrane::log
