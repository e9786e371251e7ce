#pragma once

#include "base/Value.h"

#include <functional>
#include <optional>
#include <string>

namespace veldrane {

/// What a developer command is handed: the command's name and what each group of its form captured, as texts under
/// "data", "data2", "data3"... A group that captured nothing is absent.
struct CommandNotification {
    std::string name;
    Value values = Value::map();

    /// The argument of that place, counted from 1.
    std::optional<std::string> text(int place = 1) const;
    std::optional<int> integer(int place = 1) const;
    std::optional<double> number(int place = 1) const;
    static std::string key(int place) { return place <= 1 ? "data" : "data" + std::to_string(place); }
};

/// The registry of developer slash commands: "/resources" or "/set_hero_level 30" typed into the console runs the
/// command whose form fits the text. None of it acts unless the configuration's `debug_commands` is on.
namespace DebugCommand {

using Handler = std::function<void(const CommandNotification&)>;

/// The configuration's `debug_commands`, read anew at each call.
bool IsEnabled();
/// Has the console's lines reach `ProcessText`.
void InitDebugCommands();
/// `form` is a regular expression of the text after the slash, without anchors; each group is one argument. A name
/// that is taken is refused with an error, and the first registration stays.
void RegisterCommand(const std::string& name, const std::string& form, Handler handler);
/// `command` is a command text without the slash, or a table of display name to such texts, nested to any depth.
void AddGuiCommand(const std::string& displayName, const Value& command);
/// Display name to "/" and a command text, or to a table of the same shape.
const Value& GetGuiCommands();
/// Runs the command whose form covers the whole text; letter case counts. The name of the command that ran, or none
/// when nothing fits or commands are off.
std::optional<std::string> ProcessText(const std::string& text);
/// What the last `ProcessText` ran, as it returned it.
const std::optional<std::string>& LastRun();
bool IsRegistered(const std::string& name);
std::size_t CommandCount();
/// Forgets every command and menu entry, so that they can be registered again.
void Clear();

} // namespace DebugCommand

} // namespace veldrane
