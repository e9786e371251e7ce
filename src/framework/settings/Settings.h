#pragma once

#include "base/Runtime.h"
#include "base/Value.h"

#include <string>
#include <string_view>

namespace veldrane {

inline constexpr std::string_view kSettingsChangedNotification = "SettingsChangedNotification";

/// The device's fixed set of options, loaded from settings.json on first use. A change lasts only once it is saved.
class Settings final : public Singleton<Settings> {
public:
    Settings();

    Value getOption(Key option) const { return _options[option]; }
    /// The live table.
    const Value& getOptions() const { return _options; }
    /// A switch is on when it is 1.
    bool isOn(Key option) const { return getOption(option) == 1; }

    /// Returns false, and notifies nobody, for an unknown option.
    bool setOption(Key option, Value value);
    /// Sets the known options of the table and notifies once.
    void setOptions(const Value& options);
    void notifySettingsChanged() const;

    std::string getPath() const;
    bool saveToLocal() const;
    /// A missing or damaged file is replaced by the current options.
    void loadFromLocal();

private:
    bool store(Key option, Value value);

    Value _options;
};

} // namespace veldrane
