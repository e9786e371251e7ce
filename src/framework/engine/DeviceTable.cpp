/*
 * Answers four lookups by scanning constant tables. A platform string goes through kPlatforms and
 * a portrait screen through kModels, and both yield a model key. entryFor() then turns that key
 * into the render settings, with kDefault for a key that has no row. The splash name in those
 * settings can in turn be passed to splashSize(). Entries and strings are static data, so the
 * references and views handed out stay valid for the whole run.
 */
#include "framework/engine/DeviceTable.h"

namespace veldrane::DeviceTable {
namespace {

using platform::DeviceCapability;

constexpr std::string_view kPhoneSplash = "SplashImage~iphone";
constexpr std::string_view kTabletSplash = "SplashImage~ipad";

// DeviceEntry holds only a span over these arrays, so they must outlive the entries; as namespace
// constants they do.
constexpr DeviceCapability kAllCapabilities[] = {DeviceCapability::PostProcessing, DeviceCapability::NormalMapping};
constexpr DeviceCapability kAndroidCapabilities[] = {DeviceCapability::NormalMapping};

// A fixed ui_scale is set here and in the two Mac entries; the others leave the optional empty.
constexpr DeviceEntry kDefault{.ui_scale = 1, .capabilities = kAllCapabilities};
constexpr DeviceEntry kPhone2x{.content_scale = 2, .splash = kPhoneSplash, .capabilities = kAllCapabilities};
constexpr DeviceEntry kPhone3x{.content_scale = 3, .splash = kPhoneSplash, .capabilities = kAllCapabilities};
constexpr DeviceEntry kTablet1x{.splash = kTabletSplash, .capabilities = kAllCapabilities};
constexpr DeviceEntry kTablet2x{.content_scale = 2, .splash = kTabletSplash, .capabilities = kAllCapabilities};
constexpr DeviceEntry kAndroid{.capabilities = kAndroidCapabilities};
constexpr DeviceEntry kSlowAndroid{.shader = platform::ShaderComplexity::Low, .capabilities = kAndroidCapabilities};
constexpr DeviceEntry kMacPhone{.ui_scale = 1, .splash = kPhoneSplash, .capabilities = kAllCapabilities};
constexpr DeviceEntry kMacTablet{.ui_scale = 1, .splash = kTabletSplash, .capabilities = kAllCapabilities};

struct Model {
    std::string_view key;
    const DeviceEntry& entry;
    /// The portrait screen in points; all 0 for a model that is not recognised by its screen.
    double width = 0, height = 0, scale = 0;
};

// Recognised screens must differ in at least one of the three numbers, since the first matching
// row wins: 375 x 667 is iPhone6 at scale 2 and iPhone6PlusZoomed at scale 3.
constexpr Model kModels[] = {
    {"iPhone5", kPhone2x, 320, 568, 2},
    {"iPhone6", kPhone2x, 375, 667, 2},
    {"iPhone6PlusZoomed", kPhone3x, 375, 667, 3},
    {"iPhone6Plus", kPhone3x, 414, 736, 3},
    {"iPhoneX", kPhone3x, 375, 812, 3},
    {"iPhoneXZoomed", kPhone3x, 320, 693, 3},
    {"iPhone12", kPhone3x, 390, 844, 3},
    {"iPhoneXR", kPhone2x, 414, 896, 2},
    {"iPhoneXSMax", kPhone3x, 414, 896, 3},
    {"iPhone12ProMax", kPhone3x, 428, 926, 3},
    {"iPhone13Mini", kPhone3x, 360, 780, 3},
    {"iPod5", kPhone2x},
    {"iPad", kTablet1x},
    {"iPad2", kTablet1x, 768, 1024, 1},
    {"iPad3", kTablet2x, 768, 1024, 2},
    {"iPadPro10", kTablet2x, 834, 1112, 2},
    {"iPadPro11", kTablet2x, 834, 1194, 2},
    {"iPadPro12", kTablet2x, 1024, 1366, 2},
    {"iPad7", kTablet2x, 810, 1080, 2},
    {"iPadAir4", kTablet2x, 820, 1180, 2},
    {"iPadMini6", kTablet2x, 744, 1133, 2},
    {"android_low", kSlowAndroid},
    {"android_medium", kAndroid},
    {"android_high", kAndroid},
    {"android_xhigh", kAndroid},
    {"macos_iphone", kMacPhone},
    {"macos_ipad", kMacTablet},
};

struct PlatformGroup {
    std::string_view model;
    // Slots that a group leaves unfilled are empty views. android_xhigh uses all 8, so a ninth
    // string would need a larger array.
    std::string_view platforms[8];
};

constexpr PlatformGroup kPlatforms[] = {
    {"iPhone5", {"iPhone5,1", "iPhone5,2", "iPhone5,3"}},
    {"iPhoneXSMax", {"iPhone11,4", "iPhone11,6", "iPhone12,5"}},
    {"iPhoneXR", {"iPhone11,8", "iPhone12,1"}},
    {"iPhone13Mini", {"iPhone14,4"}},
    {"iPod3", {"iPod3,1"}},
    {"iPod4", {"iPod4,1"}},
    {"iPod5", {"iPod5,1"}},
    {"iPad", {"iPad1,1"}},
    {"iPad2", {"iPad2,1", "iPad2,2", "iPad2,3"}},
    {"iPad3", {"iPad3,1", "iPad3,2", "iPad3,3"}},
    {"iPad7", {"iPad7,11", "iPad7,12"}},
    {"iPadPro11", {"iPad8,1", "iPad8,2", "iPad8,3", "iPad8,4"}},
    {"iPadMini6", {"iPad14,1", "iPad14,2"}},
    {"android_low", {"android_small_low", "android_normal_low", "android_large_low", "android_xlarge_low"}},
    {"android_medium", {"android_small_medium", "android_normal_medium"}},
    {"android_high",
     {"android_large_medium", "android_xlarge_medium", "android_small_high", "android_normal_high",
      "android_large_high", "android_xlarge_high"}},
    {"android_xhigh",
     {"android_small_xhigh", "android_normal_xhigh", "android_large_xhigh", "android_xlarge_xhigh",
      "android_small_xxhigh", "android_normal_xxhigh", "android_large_xxhigh", "android_xlarge_xxhigh"}},
};

// Covers each splash name that the entries above use; a new name in an entry needs a row here, or
// splashSize() returns nothing for it.
constexpr std::pair<std::string_view, SizeI> kSplashSizes[] = {
    {kPhoneSplash, {640, 1136}},
    {kTabletSplash, {1536, 2048}},
    {kDefault.splash, {640, 960}},
};

} // namespace

const DeviceEntry& entryFor(std::string_view model) {
    for (const Model& candidate : kModels) {
        if (candidate.key == model)
            return candidate.entry;
    }
    return kDefault;
}

std::optional<std::string_view> modelForPlatform(std::string_view platform) {
    // Without this check an empty string would equal the first unfilled slot and come back as
    // iPhone5.
    if (platform.empty())
        return std::nullopt;
    for (const PlatformGroup& group : kPlatforms) {
        for (const std::string_view candidate : group.platforms) {
            if (candidate == platform)
                return group.model;
        }
    }
    return std::nullopt;
}

std::optional<std::string_view> modelForScreen(double width, double height, double scale) {
    for (const Model& model : kModels) {
        // The scale test skips rows without a screen, which would otherwise match a size of all
        // zeros. The comparison is exact and does not swap the sides: 414, 896, 2 gives iPhoneXR,
        // but 896, 414, 2 gives nothing.
        if (model.scale != 0 && model.width == width && model.height == height && model.scale == scale)
            return model.key;
    }
    return std::nullopt;
}

std::optional<SizeI> splashSize(std::string_view splash) {
    for (const auto& [name, size] : kSplashSizes) {
        if (name == splash)
            return size;
    }
    return std::nullopt;
}

} // namespace veldrane::DeviceTable
