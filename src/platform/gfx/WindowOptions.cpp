/*
 * Turns the window's command line options into settings and leaves the other arguments for whoever
 * reads them next. A screenshot then runs from a timer to the end of a frame, where the image is
 * saved and the application exits.
 */
#include "platform/gfx/WindowOptions.h"

#include "base/Log.h"
#include "base/Numbers.h"
#include "platform/app/Application.h"
#include "platform/app/ZRTimer.h"
#include "platform/gfx/Window.h"

namespace veldrane::gfx {

std::optional<WindowOptions> WindowOptions::Take(std::vector<std::string>& arguments) {
    WindowOptions options;
    std::vector<std::string> others;
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        // A reference to this element, so the log below still names the option after `takeValue`
        // has moved `i` on.
        const std::string& name = arguments[i];
        // Moving `i` also keeps the value out of `others`: "--screenshot a.png x" leaves only "x".
        const auto takeValue = [&] { return ++i < arguments.size() ? arguments[i] : std::string(); };
        bool wellFormed = true;
        if (name == "--headless") {
            options.headless = true;
        } else if (name == "--screenshot") {
            options.screenshotPath = takeValue();
            wellFormed = !options.screenshotPath.empty();
        } else if (name == "--screenshot-after") {
            // Text that is no number becomes -1 and fails the same test as a negative delay; 0
            // passes.
            options.screenshotDelay = parseNumber(takeValue()).value_or(-1);
            wellFormed = options.screenshotDelay >= 0;
        } else {
            others.push_back(name);
        }
        if (!wellFormed) {
            log::error("The option %s lacks a usable value", name);
            return std::nullopt;
        }
    }
    // Replaced only on success, so a malformed option leaves the caller's arguments untouched.
    arguments = std::move(others);
    return options;
}

void WindowOptions::scheduleScreenshot() const {
    if (screenshotPath.empty())
        return;
    // The path is copied, as these options may be gone when the timer fires.
    make<ZRTimer>(screenshotDelay, [path = screenshotPath] {
        platform::Application::GetInstance().callAtEndOfFrame(
            [path] { platform::Application::GetInstance().exit(Window::GetInstance().saveScreenshot(path) ? 0 : 1); });
    });
}

} // namespace veldrane::gfx
