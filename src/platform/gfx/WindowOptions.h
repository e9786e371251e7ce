#pragma once

#include <optional>
#include <string>
#include <vector>

namespace veldrane::gfx {

/// What the command line says about the window.
struct WindowOptions {
    /// `--headless`
    bool headless = false;
    /// `--screenshot FILE`: save the screen as a PNG and exit.
    std::string screenshotPath;
    /// `--screenshot-after SECONDS`
    double screenshotDelay = 3;

    /// Takes these options out of the arguments. Logs and gives nothing when one of them is malformed.
    static std::optional<WindowOptions> Take(std::vector<std::string>& arguments);

    /// Arranges the screenshot, if one was asked for. The exit status is 1 when it cannot be saved.
    void scheduleScreenshot() const;
};

} // namespace veldrane::gfx
