#pragma once

#include "base/Runtime.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace veldrane::platform {

enum class DeviceFamily { Linux, MacOS, IOS, Android };
enum class DeviceLayout { Phone, Tablet };
enum class ShaderComplexity { Low, High };
/// The values are bit numbers.
enum class DeviceCapability { CustomShading, PostProcessing, NormalMapping };

struct ScreenSize {
    int width = 0;
    int height = 0;

    bool operator==(const ScreenSize&) const = default;
};

struct AndroidDescription {
    std::string androidId;
    std::string imei;
    std::string serial;
    std::string brand;
    std::string productName;
    std::string designName;
    std::string cpuAbi;
    std::vector<std::string> cpuAbis;
    std::string screenSizeClass;
    int screenDensity = 0;
    std::string screenDensityClass;
    std::string aspectRatioClass;
    std::vector<std::string> connectionDetails;
};

/// What the system says about the device. A text that it does not give is empty.
struct DeviceDescription {
    DeviceFamily family = DeviceFamily::Linux;
    DeviceLayout layout = DeviceLayout::Phone;
    /// Such as "iPhone12,1" or "android_normal_xhigh".
    std::string platform;
    std::string model;
    std::string hardwareModel;
    std::string manufacturer;
    bool is64Bit = true;
    std::uint64_t totalMemory = 0;

    std::string osName;
    std::string osVersion;
    std::string osBuild;
    /// Such as "en" or "pt-PT".
    std::string language;
    /// Not empty on a system that lets the user choose another language for this application.
    std::string overrideLanguage;
    /// Of the keyboard in use; "emoji" for the emoji keyboard.
    std::string keyboardLanguage;
    std::string country;
    std::string timeZone;

    /// In points, except on Android, which counts pixels. On a desktop the screen is the client's window.
    ScreenSize screenSize;
    double screenScale = 1;

    std::string vendorId;
    std::string macAddress;
    std::string userInfo;
    std::string carrier;
    AndroidDescription android;

    /// The machine that the client runs on.
    static DeviceDescription Host();
    /// A made-up device of that family, the same on every machine.
    static DeviceDescription Sample(DeviceFamily family);
};

class Device final : public Singleton<Device> {
public:
    /// Describes the host until it is changed: the window keeps the screen up to date, and tests set anything.
    DeviceDescription& description();
    void setDescription(DeviceDescription description) { _description = std::move(description); }

    DeviceFamily getFamily() { return description().family; }
    bool isAndroid() { return getFamily() == DeviceFamily::Android; }
    bool isIos() { return getFamily() == DeviceFamily::IOS; }
    bool isMacOS() { return getFamily() == DeviceFamily::MacOS; }
    /// "linux", "macos", "ios" or "android".
    std::string getFamilyString();
    /// The screen in pixels.
    ScreenSize getResolution();
    /// The screen's sides in lowest terms, or nothing when it has no size.
    std::optional<ScreenSize> getAspectRatio();
    /// The bytes of memory that the process occupies.
    std::uint64_t getUsedMemory() const;

    void setCapabilities(std::uint32_t flags) { _capabilities = flags; }

    void setShaderComplexity(ShaderComplexity complexity) { _shaderComplexity = complexity; }
    ShaderComplexity getShaderComplexity() const { return _shaderComplexity; }

    /// Only Android has such a mode; elsewhere it stays off.
    void setSustainedPerformanceMode(bool enabled) { _sustainedPerformance = enabled && isAndroid(); }

    /// Opens a web or mail address in the user's own program for it; any other scheme is refused. A headless client
    /// only notes the address.
    bool openURL(const std::string& url);
    const std::string& getLastOpenedURL() const { return _lastOpenedUrl; }
    /// Asks the device's store to let the player rate the game in place. No desktop store has such a prompt, so this
    /// only counts the requests.
    void requestInAppReview() { ++_reviewRequests; }
    int getReviewRequests() const { return _reviewRequests; }

private:
    std::optional<DeviceDescription> _description;
    std::uint32_t _capabilities = 0;
    ShaderComplexity _shaderComplexity = ShaderComplexity::High;
    bool _sustainedPerformance = false;
    std::string _lastOpenedUrl;
    int _reviewRequests = 0;
};

/// The language code of a POSIX locale name: "de_DE.UTF-8" gives "de", "zh_TW" gives "zh-Hant", "C" gives "en".
std::string languageOfLocale(std::string_view locale);

} // namespace veldrane::platform
