/*
 * Fills in device descriptions, either from the running Linux host or from fixed sample values.
 * The host's language and country both come from a single locale name, picked from the environment
 * and then cut apart by the two locale functions. Samples start from a shared base, which the iOS
 * and Android variants then adjust, and they read nothing from the machine, so they are the same
 * everywhere.
 */
#include "platform/device/Device.h"

#include "platform/storage/Files.h"
#include "platform/storage/SecureStores.h"

#include <sys/utsname.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>

namespace veldrane::platform {
namespace {

constexpr std::uint64_t kGibibyte = 1ULL << 30;
constexpr ScreenSize kDesktopWindow = {320, 568};

std::string firstLineOf(const std::string& path) {
    const std::string text = files::read(path).value_or("");
    // Without a line break `find` gives `npos`, and `substr` then keeps the whole text. An
    // unreadable file gives an empty string.
    return text.substr(0, text.find('\n'));
}

std::string hostLocale() {
    // The order is the POSIX precedence: `LC_ALL` overrides the category, and `LANG` is the
    // fallback. A variable that is set but empty counts as unset.
    for (const char* variable : {"LC_ALL", "LC_MESSAGES", "LANG"})
        if (const char* value = std::getenv(variable); value && *value)
            return value;
    return "C";
}

std::string hostTimeZone() {
    if (const char* named = std::getenv("TZ"); named && *named)
        return named;
    // The link usually points into the time zone database, so "/usr/share/zoneinfo/Europe/Berlin"
    // gives "Europe/Berlin". If it cannot be read, the target is empty, the search finds nothing
    // and the zone is "UTC".
    constexpr std::string_view kDatabase = "zoneinfo/";
    std::error_code error;
    const std::string target = std::filesystem::read_symlink("/etc/localtime", error).string();
    const auto start = target.find(kDatabase);
    return start == std::string::npos ? "UTC" : target.substr(start + kDatabase.size());
}

std::string countryOfLocale(std::string_view locale) {
    // The encoding and modifier go first, so that "de_DE.UTF-8" gives "DE" and not "DE.UTF-8". A
    // name without an underscore, such as "C", has no country and gives an empty string.
    locale = locale.substr(0, locale.find_first_of(".@"));
    const auto separator = locale.find('_');
    return std::string(separator == std::string_view::npos ? "" : locale.substr(separator + 1));
}

DeviceDescription sampleBase(DeviceFamily family, std::string platform, std::string osName, std::string osVersion) {
    DeviceDescription device;
    device.family = family;
    // This copy has to come before the next line, which moves `platform` away.
    device.hardwareModel = platform;
    device.platform = std::move(platform);
    device.model = "Sample";
    device.totalMemory = 4 * kGibibyte;
    device.osName = std::move(osName);
    device.osVersion = std::move(osVersion);
    device.osBuild = "1";
    device.language = "en";
    device.country = "US";
    device.timeZone = "UTC";
    device.screenSize = kDesktopWindow;
    device.vendorId = "00000000-0000-4000-8000-000000000000";
    return device;
}

DeviceDescription sampleIos() {
    DeviceDescription device = sampleBase(DeviceFamily::IOS, "iPhone5,1", "iOS", "15.0");
    device.screenScale = 2;
    return device;
}

DeviceDescription sampleAndroid() {
    DeviceDescription device = sampleBase(DeviceFamily::Android, "android_normal_xhigh", "Android", "12");
    device.manufacturer = "Sample";
    // Replaces the base's size, because Android counts in pixels.
    device.screenSize = {720, 1280};
    device.screenScale = 2;
    device.android = {.androidId = "0123456789abcdef",
                      .imei = "",
                      .serial = "unknown",
                      .brand = "sample",
                      .productName = "sample_phone",
                      .designName = "sample",
                      .cpuAbi = "arm64-v8a",
                      .cpuAbis = {"arm64-v8a", "armeabi-v7a"},
                      .screenSizeClass = "normal",
                      .screenDensity = 320,
                      .screenDensityClass = "xhigh",
                      .aspectRatioClass = "long",
                      .connectionDetails = {"WIFI"}};
    return device;
}

} // namespace

std::string languageOfLocale(std::string_view locale) {
    const std::string language(locale.substr(0, locale.find_first_of("_.@")));
    const std::string country = countryOfLocale(locale);
    if (language.empty() || language == "C" || language == "POSIX")
        return "en";
    // Chinese is told apart by script and not by country: Taiwan, Hong Kong and Macau get the
    // traditional one, and any other country, or none, the simplified one.
    if (language == "zh")
        return country == "TW" || country == "HK" || country == "MO" ? "zh-Hant" : "zh-Hans";
    // Only these two regional variants keep their country: "pt_PT" gives "pt-PT" and "es_MX" gives
    // "es-MX", but "pt_BR" gives plain "pt".
    const bool isOwnLanguage = (language == "pt" && country == "PT") || (language == "es" && country == "MX");
    return isOwnLanguage ? language + "-" + country : language;
}

DeviceDescription DeviceDescription::Host() {
    utsname system{};
    uname(&system);
    const std::string locale = hostLocale();

    DeviceDescription device;
    device.platform = "linux";
    device.model = firstLineOf("/sys/class/dmi/id/product_name");
    device.hardwareModel = system.machine;
    device.manufacturer = firstLineOf("/sys/class/dmi/id/sys_vendor");
    // Tells the pointer size of this build, which can be 32 bits even on a 64-bit kernel.
    device.is64Bit = sizeof(void*) == 8;
    device.totalMemory =
        static_cast<std::uint64_t>(sysconf(_SC_PHYS_PAGES)) * static_cast<std::uint64_t>(sysconf(_SC_PAGESIZE));
    device.osName = system.sysname;
    device.osVersion = system.release;
    device.osBuild = system.version;
    device.language = languageOfLocale(locale);
    device.country = countryOfLocale(locale);
    device.timeZone = hostTimeZone();
    device.screenSize = kDesktopWindow;
    // The installation's own identifier takes the place of a vendor's, so this call depends on
    // `IdentifierStore`.
    device.vendorId = IdentifierStore::GetInstance().getInstallationId();
    return device;
}

DeviceDescription DeviceDescription::Sample(DeviceFamily family) {
    switch (family) {
    case DeviceFamily::MacOS: return sampleBase(family, "macos", "macOS", "13.0");
    case DeviceFamily::IOS: return sampleIos();
    case DeviceFamily::Android: return sampleAndroid();
    // Leaves the switch for the shared return below, which gives the desktop sample.
    case DeviceFamily::Linux: break;
    }
    return sampleBase(family, "linux", "Linux", "6.1");
}

} // namespace veldrane::platform
