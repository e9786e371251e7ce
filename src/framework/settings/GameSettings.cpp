#include "framework/settings/GameSettings.h"

#include "base/Json.h"
#include "base/Log.h"
#include "platform/app/ZRNotificationCenter.h"

namespace veldrane {
namespace {

constexpr std::string_view kStoreKey = "gamesettings";

} // namespace

void GameSettings::configure(const Value& defaults) {
    for (const auto& [option, value] : defaults.fields()) {
        if (_defaults[option].isPresent())
            log::warning("Redefining option %s from default %s to %s", option, _defaults[option], value);
        _defaults.set(option, value);
        _options.set(option, value);
    }
    loadFromLocal();
}

void GameSettings::setDefaults() {
    _options.table()->merge(*_defaults.table());
}

void GameSettings::resetAndSave() {
    setDefaults();
    SaveToLocal();
}

void GameSettings::loadFromLocal() {
    const auto text = _store.get(kStoreKey);
    if (!text)
        return;
    const Value saved = json::decode(*text).value_or(Value());
    if (!saved.isTable())
        log::warning("Ignoring the damaged game options");
    for (const auto& [option, value] : saved.fields()) {
        if (_defaults[option].isPresent())
            _options.set(option, value);
    }
}

void GameSettings::notifyBinaryOptionChange(Key option) const {
    ZRNotificationCenter::GetInstance().post(kBinaryOptionChange, {{"option", option.text()}});
}

bool GameSettings::SetOption(Key option, Value value) {
    if (GetDefault(option).isAbsent()) {
        log::warning("Warning: Invalid option specified: %s", option.text());
        return false;
    }
    GetInstance()._options.set(option, std::move(value));
    return true;
}

bool GameSettings::SetBinaryOption(Key option, int value) {
    if (value != 0 && value != 1) {
        log::warning("Warning: Invalid value specified: %s", value);
        return false;
    }
    if (!SetOption(option, value))
        return false;
    GetInstance().notifyBinaryOptionChange(option);
    return true;
}

bool GameSettings::SaveToLocal() {
    GameSettings& settings = GetInstance();
    return settings._store.set(kStoreKey, json::encode(settings._options));
}

} // namespace veldrane
