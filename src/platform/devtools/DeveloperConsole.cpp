#include "platform/devtools/DeveloperConsole.h"

#include "base/Strings.h"
#include "platform/app/Application.h"

#include <algorithm>

namespace veldrane::platform {

void DeveloperConsole::submit(const std::string& line) {
    // The line goes on as typed: a trailing blank is part of what the command patterns see.
    const std::string& text = line;
    if (strings::trim(text).empty())
        return;
    std::erase(_history, text);
    _history.push_back(text);
    if (_history.size() > kHistoryLength)
        _history.erase(_history.begin());
    Application::GetInstance().invokeDebugCommand(text);
}

} // namespace veldrane::platform
