#pragma once

#include "base/Runtime.h"
#include "base/Signal.h"

#include <string>
#include <vector>

namespace veldrane::platform {

/// Where developers type commands. The game draws it; the platform keeps what was typed and hands each line on to
/// `Application::invokeDebugCommand`.
class DeveloperConsole final : public Singleton<DeveloperConsole> {
public:
    static constexpr std::size_t kHistoryLength = 50;

    /// Blank lines are dropped; others go on unchanged. A line is kept in the history once, as the newest.
    void submit(const std::string& line);
    /// Newest last.
    const std::vector<std::string>& history() const { return _history; }

    /// Asks for the console to be shown or hidden: the developer key, or the debug menu.
    void toggle() { toggled(); }
    Signal<> toggled;

private:
    std::vector<std::string> _history;
};

} // namespace veldrane::platform
