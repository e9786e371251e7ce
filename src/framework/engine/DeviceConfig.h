#pragma once

#include "framework/engine/DeviceTable.h"

#include <cstdint>
#include <string>

/// The render and UI settings for the device that the client runs on. The model and its entry are chosen on first use
/// and kept for the run.
namespace veldrane::DeviceConfig {

inline constexpr double kDefaultTouchRadiusPts = 5;

/// By the layout that the device reports, not by the screen's size.
bool isTablet();
bool isAndroidDevice();
bool isIosDevice();

std::optional<std::string_view> getModelByScreenConfig(double width, double height, double scale);
/// Found by the platform string or else by the screen; nothing when neither is known.
std::optional<std::string_view> getModel();
const DeviceEntry& getConfig();

/// Once the screen has been seen wider than high, this stays true.
bool isLandscape();
double getUIScale();
double getContentScale();
/// "lo" or "hi", by the shader complexity in use.
std::string_view getFidelity();
ColorFormat getColorFormat();
double getFrameRate();
double getEffectScale();
platform::ShaderComplexity getShaderCapability();
Vector2f getFontOffset();
Vector2f getBoldOffset();
constexpr double getTouchRadiusInPoints() {
    return kDefaultTouchRadiusPts;
}

/// `flags` with the bit of each capability added.
std::uint32_t setCapabilityFlag(std::span<const platform::DeviceCapability> capabilities, std::uint32_t flags);
std::uint32_t getCapabilitiesFlag();

/// The file name of the chosen splash texture, or of the device's default one if the content lacks it.
std::string getSplash();
/// Saves the variant of that splash that suits this device.
void setSplash(std::optional<std::string_view> name = std::nullopt);
void resetSplash();
bool isSplashUpdated();
/// The size in pixels of the device's default splash.
SizeI getSplashDimensions();

} // namespace veldrane::DeviceConfig
