/*
 * Finds the DeviceTable entry that fits this device and answers questions about scale, rendering,
 * fonts and splash from it. The path runs from getModel to chosenEntry, which keeps its result in
 * the Choice singleton, and most getters read that entry through getConfig. The splash is the
 * exception: a name stored in Settings comes before the entry's own.
 */
#include "framework/engine/DeviceConfig.h"

#include "base/Log.h"
#include "base/Runtime.h"
#include "framework/settings/Settings.h"
#include "platform/storage/FileManager.h"

#include <utility>

namespace veldrane::DeviceConfig {
namespace {

using platform::Device;

constexpr std::string_view kSplashOption = "splash_screen";
constexpr std::string_view kTextureExtension = ".qdtx";
constexpr double kPhoneBaselineWidth = 320;
constexpr double kTabletBaselineWidth = 768;

struct Choice final : Singleton<Choice> {
    std::optional<std::string_view> model;
    std::optional<DeviceEntry> entry;
    bool isLandscape = false;
    /// The default splash is named in the log once a run, however often the splash is asked for.
    bool toldDefaultSplash = false;
};

const platform::DeviceDescription& device() {
    return Device::GetInstance().description();
}

SizeI screenSize(bool turned) {
    const auto [width, height] = device().screenSize;
    return turned ? SizeI(height, width) : SizeI(width, height);
}

bool isScreenWide() {
    return device().screenSize.width > device().screenSize.height;
}

// The entry is chosen once and kept. On macOS the layout decides and the model is not asked;
// elsewhere an unknown model takes the entry "default".
DeviceEntry& chosenEntry() {
    auto& entry = Choice::GetInstance().entry;
    if (entry)
        return *entry;
    if (Device::GetInstance().isMacOS())
        return entry.emplace(DeviceTable::entryFor(isTablet() ? "macos_ipad" : "macos_iphone"));
    return entry.emplace(DeviceTable::entryFor(getModel().value_or("default")));
}

double guessUIScale() {
    // A wide screen is turned first, so the shorter side is measured: a phone of 1136x640 becomes
    // 640x1136, and 640 / 320 gives a scale of 2.
    const SizeI size = screenSize(isLandscape());
    log::info("Native Screen Size: [%s x %s]", size.w, size.h);
    log::info("Native Screen Scale: [%s]", device().screenScale);
    log::info("Native Screen Type: %s", isTablet() ? "Tablet" : "Phone");
    // Android reports pixels, not points, so there the result includes the screen scale.
    const double scale = size.w / (isTablet() ? kTabletBaselineWidth : kPhoneBaselineWidth);
    log::info("Calculated UI scale: [%s]", scale);
    return scale;
}

// The first letters decide, with case: "iPad" and "android" match as written here, and other
// models get no suffix.
std::string_view splashSuffix(std::string_view model) {
    if (model.starts_with("iPhone"))
        return "_iphone";
    if (model.starts_with("iPad"))
        return "_ipad";
    return model.starts_with("android") ? "_android" : "";
}

std::string storedSplash() {
    return Settings::GetInstance().getOption(kSplashOption).text();
}

void storeSplash(std::string_view name) {
    Settings& settings = Settings::GetInstance();
    settings.setOption(kSplashOption, name);
    settings.saveToLocal();
}

} // namespace

bool isTablet() {
    return device().layout == platform::DeviceLayout::Tablet;
}

bool isAndroidDevice() {
    return Device::GetInstance().isAndroid();
}

bool isIosDevice() {
    return Device::GetInstance().isIos();
}

std::optional<std::string_view> getModelByScreenConfig(double width, double height, double scale) {
    return DeviceTable::modelForScreen(width, height, scale);
}

std::optional<std::string_view> getModel() {
    auto& model = Choice::GetInstance().model;
    // The platform's name is tried first and the screen size second. If neither is known the model
    // stays empty, and the next call searches again.
    if (!model)
        model = DeviceTable::modelForPlatform(device().platform);
    if (!model) {
        // The lookup is made with the shorter side as the width, however the device is held.
        const SizeI portrait = screenSize(isScreenWide());
        model = getModelByScreenConfig(portrait.w, portrait.h, device().screenScale);
    }
    return model;
}

const DeviceEntry& getConfig() {
    return chosenEntry();
}

bool isLandscape() {
    // Once a call has seen a wide screen, the answer stays true even if the screen is later
    // upright.
    return Choice::GetInstance().isLandscape |= isScreenWide();
}

double getUIScale() {
    // A scale given in the entry wins. A guessed one is written into the kept entry, so later
    // turns of the screen do not change it.
    auto& scale = chosenEntry().ui_scale;
    if (!scale)
        scale = guessUIScale();
    return *scale;
}

double getContentScale() {
    return getConfig().content_scale;
}

std::string_view getFidelity() {
    // Relies on the order of the ShaderComplexity values, and asks the device itself, not the
    // entry's shader setting.
    return Device::GetInstance().getShaderComplexity() <= platform::ShaderComplexity::Low ? "lo" : "hi";
}

ColorFormat getColorFormat() {
    return getConfig().color_format;
}

double getFrameRate() {
    return getConfig().frame_rate;
}

double getEffectScale() {
    return getConfig().effect_scale;
}

platform::ShaderComplexity getShaderCapability() {
    return getConfig().shader;
}

Vector2f getFontOffset() {
    return {getConfig().font_x_offset, getConfig().font_y_offset};
}

Vector2f getBoldOffset() {
    return {getConfig().bold_x_offset, getConfig().bold_y_offset};
}

// Each capability's value is the number of its bit, so value 3 adds 8. Repeats change nothing, and
// a value must stay below 32 to fit.
std::uint32_t setCapabilityFlag(std::span<const platform::DeviceCapability> capabilities, std::uint32_t flags) {
    for (const platform::DeviceCapability capability : capabilities)
        flags |= 1U << static_cast<unsigned>(capability);
    return flags;
}

std::uint32_t getCapabilitiesFlag() {
    constexpr platform::DeviceCapability kAlways[] = {platform::DeviceCapability::CustomShading};
    return setCapabilityFlag(getConfig().capabilities, setCapabilityFlag(kAlways, 0));
}

std::string getSplash() {
    std::string file = storedSplash().append(kTextureExtension);
    // A stored name counts only if its file is among the content; otherwise the entry's splash is
    // used.
    if (platform::FileManager::GetInstance().findContent(file))
        return file;
    file.assign(getConfig().splash).append(kTextureExtension);
    if (!std::exchange(Choice::GetInstance().toldDefaultSplash, true))
        log::warning("Splash Screen is not set in Settings. Using default - %s", file);
    return file;
}

void setSplash(std::optional<std::string_view> name) {
    if (const auto model = getModel()) {
        // The name is stored without the file extension, which getSplash adds: "winter" on an
        // iPhone model is stored as "winter_iphone".
        storeSplash(std::string(name.value_or("splash_default")).append(splashSuffix(*model)));
        return;
    }
    // Without a model there is no suffix to choose, so the requested name is dropped and the
    // entry's splash is stored.
    log::warning("No model found or new_splash is nil. Setting splash to default - %s", getConfig().splash);
    storeSplash(getConfig().splash);
}

void resetSplash() {
    // An empty name is what isSplashUpdated takes as not set.
    storeSplash("");
}

bool isSplashUpdated() {
    return !storedSplash().empty();
}

SizeI getSplashDimensions() {
    // Measures the entry's splash, whatever name is stored in Settings.
    if (const auto size = DeviceTable::splashSize(getConfig().splash))
        return *size;
    log::warning("Splash Screen Dimmensions not found in Config. Falling back to 640x1136");
    return {640, 1136};
}

} // namespace veldrane::DeviceConfig
