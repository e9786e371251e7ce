#include "framework/settings/Settings.h"

#include "base/Log.h"
#include "framework/settings/SavedJson.h"
#include "platform/app/ZRNotificationCenter.h"

namespace veldrane {
namespace {

constexpr std::string_view kFileName = "settings.json";

Value defaults() {
    return {
        {"sound_fx", 1},
        {"sound_intro", 1},
        {"sound_city", 1},
        {"sound_vo", 1},
        {"sound_verbose_logs", 0},
        {"vibe_battle", 1},
        {"vibe_comments", 1},
        {"vibe_gifts", 1},
        {"vibe_alliance", 1},
        {"vibe_wonders", 1},
        {"marches_all", 1},
        {"marches_my", 0},
        {"marches_alliance", 0},
        {"translate", 1},
        {"telemetry_active", false},
        {"telemetry_hostname", "localhost"},
        {"splash_screen", ""},
    };
}

} // namespace

Settings::Settings() : _options(defaults()) {
    loadFromLocal();
}

bool Settings::setOption(Key option, Value value) {
    if (!store(option, std::move(value)))
        return false;
    notifySettingsChanged();
    return true;
}

void Settings::setOptions(const Value& options) {
    for (const auto& [option, value] : options.fields())
        store(option, value);
    notifySettingsChanged();
}

void Settings::notifySettingsChanged() const {
    ZRNotificationCenter::GetInstance().post(kSettingsChangedNotification);
}

std::string Settings::getPath() const {
    return SavedJson::pathOf(kFileName).value_or("");
}

bool Settings::saveToLocal() const {
    return SavedJson::write(kFileName, _options);
}

void Settings::loadFromLocal() {
    const Value saved = SavedJson::readObject(kFileName);
    if (!saved) {
        log::warning("Warning: invalid or missing settings file. Creating new settings file");
        saveToLocal();
        return;
    }
    for (const auto& [option, value] : saved.fields()) {
        if (getOption(option).isPresent())
            _options.set(option, value);
        else
            log::warning("Warning: in settings file, invalid option specified: %s", option);
    }
}

bool Settings::store(Key option, Value value) {
    if (getOption(option).isAbsent()) {
        log::warning("Warning: Invalid option specified: %s", option.text());
        return false;
    }
    // An option has to keep some value, or it could never be set again.
    _options.set(option, value.isPresent() ? std::move(value) : defaults()[option]);
    return true;
}

} // namespace veldrane
