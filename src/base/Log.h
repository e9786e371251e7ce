#pragma once

#include "base/Printf.h"
#include "base/Signal.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

/// `log::error("no building in slot %s", slot)`. Formats are those of formatText(); one without arguments is written
/// as it stands.
namespace veldrane::log {

enum class Level { Trace, Debug, Info, Warning, Error, Critical };
using Tags = std::vector<std::string>;

struct Line {
    Level level;
    std::string text;
    Tags tags;
};

std::string_view levelName(Level level);
/// A level by its name, in any letter case, or by its number.
std::optional<Level> determineLevel(const Value& wanted);
/// Lines below the level reach neither the sinks nor the console. Returns the level that it replaces.
Level setLevel(Level minimum);
Level getLevel();

/// How deep `pformat` writes nested tables; none for no limit. Returns the depth that it replaces.
std::optional<int> setPrettyFormatDepth(std::optional<int> depth);
std::optional<int> getPrettyFormatDepth();
/// A value as readable text: tables as `{key = value, ...}`, cut to `{...}` below the depth.
std::string pformat(const Value& value);

/// Sinks belong to the process, so they outlast a Runtime. A line that a sink itself logs reaches the console only.
Connection addSink(std::function<void(const Line&)> sink);
/// Writes lines of this level and above to standard error. The console is silent until this is called.
void showOnConsole(Level minimum);

void writeValues(Level level, const Tags& tags, std::string_view format, Arguments arguments);

template <class... Params> void write(Level level, const Tags& tags, std::string_view format, const Params&... params) {
    const Value values[] = {formatArgument(params)..., Value()};
    writeValues(level, tags, format, std::span(values, sizeof...(Params)));
}

template <class... Params> void trace(std::string_view format, const Params&... params) {
    write(Level::Trace, {}, format, params...);
}
template <class... Params> void debug(std::string_view format, const Params&... params) {
    write(Level::Debug, {}, format, params...);
}
template <class... Params> void info(std::string_view format, const Params&... params) {
    write(Level::Info, {}, format, params...);
}
template <class... Params> void warning(std::string_view format, const Params&... params) {
    write(Level::Warning, {}, format, params...);
}
template <class... Params> void error(std::string_view format, const Params&... params) {
    write(Level::Error, {}, format, params...);
}
template <class... Params> void critical(std::string_view format, const Params&... params) {
    write(Level::Critical, {}, format, params...);
}

template <class... Params> void warningWithTags(const Tags& tags, std::string_view format, const Params&... params) {
    write(Level::Warning, tags, format, params...);
}
template <class... Params> void criticalWithTags(const Tags& tags, std::string_view format, const Params&... params) {
    write(Level::Critical, tags, format, params...);
}

} // namespace veldrane::log
