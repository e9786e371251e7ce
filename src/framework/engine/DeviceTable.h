#pragma once

#include "base/math/Size.h"
#include "base/math/Vector.h"
#include "platform/device/Device.h"

#include <optional>
#include <span>
#include <string_view>

namespace veldrane {

enum class ColorFormat { RGBA8888 };

/// How the client renders on one model of device.
struct DeviceEntry {
    double content_scale = 1;
    /// Most entries leave it to `DeviceConfig::getUIScale`, which works it out from the screen.
    std::optional<double> ui_scale;
    ColorFormat color_format = ColorFormat::RGBA8888;
    double frame_rate = 30;
    /// A texture name without its extension.
    std::string_view splash = "splash@2x";
    double effect_scale = 1;
    platform::ShaderComplexity shader = platform::ShaderComplexity::High;
    std::span<const platform::DeviceCapability> capabilities;
    double font_x_offset = 0, font_y_offset = 0;
    double bold_x_offset = 0.85, bold_y_offset = 0.35;
    double texture_scale = 2;
};

/// What is known of each model of device. `DeviceConfig` applies it to the one that the client runs on.
namespace DeviceTable {

/// The default entry for a model that has none of its own.
const DeviceEntry& entryFor(std::string_view model);
std::optional<std::string_view> modelForPlatform(std::string_view platform);
/// Takes the portrait size in points.
std::optional<std::string_view> modelForScreen(double width, double height, double scale);
std::optional<SizeI> splashSize(std::string_view splash);

} // namespace DeviceTable
} // namespace veldrane
