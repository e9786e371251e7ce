/*
 * Answers questions about the device from one description, taken from the host on first use unless
 * another was set before. Family, resolution and aspect ratio are worked out from it at each call,
 * so a replaced description shows at once. Memory use is read afresh from the running process, and
 * links go to the desktop's opener program after a check of their scheme.
 */
#include "platform/device/Device.h"

#include "base/Log.h"
#include "base/Numbers.h"
#include "platform/app/Process.h"
#include "platform/storage/Files.h"

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cmath>
#include <cstdio>
#include <numeric>
#include <thread>

namespace veldrane::platform {
namespace {

bool launchOpener(std::string url) {
    std::string program = "xdg-open";
    const std::array<char*, 3> arguments = {program.data(), url.data(), nullptr};
    pid_t child = 0;
    if (posix_spawnp(&child, program.c_str(), nullptr, nullptr, arguments.data(), environ) != 0) {
        log::warning("Cannot open links: %s is not installed", program);
        return false;
    }
    // An exited child stays a zombie until it is waited for; the detached thread does that without
    // blocking the caller. The result therefore tells only that the opener started.
    std::thread([child] { waitpid(child, nullptr, 0); }).detach();
    return true;
}

} // namespace

DeviceDescription& Device::description() {
    if (!_description)
        _description = DeviceDescription::Host();
    return *_description;
}

std::string Device::getFamilyString() {
    constexpr std::array kNames = {"linux", "macos", "ios", "android"};
    return kNames[static_cast<std::size_t>(getFamily())];
}

ScreenSize Device::getResolution() {
    const DeviceDescription& device = description();
    // Android sizes are pixels already. Elsewhere 320 x 568 points at scale 2 give 640 x 1136.
    const double scale = isAndroid() ? 1 : device.screenScale;
    return {toInt(std::round(device.screenSize.width * scale)), toInt(std::round(device.screenSize.height * scale))};
}

std::optional<ScreenSize> Device::getAspectRatio() {
    const auto [width, height] = description().screenSize;
    if (width <= 0 || height <= 0)
        return std::nullopt;
    // 1920 x 1080 has the divisor 120 and gives 16 x 9.
    const int divisor = std::gcd(width, height);
    return ScreenSize{width / divisor, height / divisor};
}

std::uint64_t Device::getUsedMemory() const {
    unsigned long residentPages = 0;
    // The second field counts resident pages; if the file cannot be read, the result is 0.
    std::sscanf(files::read("/proc/self/statm").value_or("").c_str(), "%*u %lu", &residentPages);
    return residentPages * static_cast<std::uint64_t>(sysconf(_SC_PAGESIZE));
}

bool Device::openURL(const std::string& url) {
    if (!url.starts_with("https://") && !url.starts_with("http://") && !url.starts_with("mailto:")) {
        log::warning("Refusing to open a link that is neither a web nor a mail address");
        return false;
    }
    _lastOpenedUrl = url;
    return Process::Current().headless || launchOpener(url);
}

} // namespace veldrane::platform
