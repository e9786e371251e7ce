#include "platform/gfx/DiagnosticsDisplay.h"

#include "base/Strings.h"
#include "platform/app/ApplicationInfo.h"
#include "platform/gfx/Alert.h"

#include <string_view>
#include <utility>
#include <vector>

namespace veldrane::gfx {
namespace {

struct DiagnosticsState {
    Weak<Alert> alert;
};

/// What each line's short name stands for, so that a player who reads them out knows what they are.
constexpr std::pair<std::string_view, std::string_view> kMeanings[] = {
    {"SC", "Shader level"},       {"NEO", "Metrics session"},      {"CRA", "Crash event"},
    {"LUA", "Script trace kept"}, {"STR", "Stored content reset"}, {"CIC", "Content check failed"},
};

/// "NEO: 42" reads "Metrics session (NEO): 42"; a line of any other name stays as it is.
std::string explained(const std::string& line) {
    const std::size_t colon = line.find(':');
    if (colon == std::string::npos)
        return line;
    const std::string_view name = std::string_view(line).substr(0, colon);
    for (const auto& [shortName, meaning] : kMeanings)
        if (name == shortName)
            return std::string(meaning) + " (" + std::string(name) + ")" + line.substr(colon);
    return line;
}

std::vector<std::string> lines() {
    std::vector<std::string> shown;
    for (const std::string& line : platform::ApplicationInfo::GetInstance().diagnostics)
        shown.push_back(explained(line));
    return shown;
}

} // namespace

void toggleDiagnosticsDisplay() {
    Weak<Alert>& link = Runtime::get<DiagnosticsState>().alert;
    if (const Ref<Alert> alert = link.lock(); alert && alert->isShown())
        return alert->dismiss();
    link = Alert::Show(
        {.title = "Diagnostics", .message = strings::join(lines(), "\n"), .confirmText = "OK", .dismissible = true});
}

} // namespace veldrane::gfx
