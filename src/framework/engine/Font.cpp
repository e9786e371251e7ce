/*
 * Builds a font by looking its size up by name and, for the province scene on a low-resolution
 * device, halving it.
 */
#include "framework/engine/Font.h"

#include "base/Log.h"
#include "framework/engine/DeviceConfig.h"

#include <utility>

namespace veldrane {
namespace {

constexpr double kLarge = 34;
constexpr std::pair<std::string_view, double> kSizes[] = {
    {"xxx-small", 14}, {"xx-small", 16}, {"x-small", 18},  {"small", 22},     {"medium", 28},
    {"large", kLarge}, {"x-large", 46},  {"xx-large", 72}, {"xxx-large", 92},
};

double sizeNamed(std::string_view name) {
    for (const auto& [sizeName, size] : kSizes) {
        if (sizeName == name)
            return size;
    }
    log::warning("!!!WRONG FONT SIZE WAS BEING USED!!! -- %s", name);
    return kLarge;
}

bool hasLowResolution() {
    // An unknown model is an empty optional, which equals none of these names, so the font keeps
    // its full size.
    const std::optional<std::string_view> model = DeviceConfig::getModel();
    return model == "iPhone3" || model == "android_medium" || model == "android_low";
}

} // namespace

Font Font::Get(std::string face, std::string_view sizeName, bool forProvinceScene) {
    const double size = sizeNamed(sizeName);
    // On android_low, "medium" gives 28 / 2 = 14 in the province scene and 28 elsewhere.
    return {.face = std::move(face), .size = forProvinceScene && hasLowResolution() ? size / 2 : size};
}

} // namespace veldrane
