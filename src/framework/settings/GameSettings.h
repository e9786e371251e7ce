#pragma once

#include "base/Runtime.h"
#include "base/Value.h"
#include "framework/settings/PersistentDataStore.h"

#include <string_view>

namespace veldrane {

/// The player's game options. An option exists once configure() has declared it; until then it reads as absent and
/// cannot be set. A change lasts only once it is saved.
class GameSettings final : public Singleton<GameSettings> {
public:
    /// `option`: the option's name.
    static constexpr std::string_view kBinaryOptionChange = "onBinaryOptionChange";

    /// Declares options by a table of their defaults, then lays the saved values over all options.
    void configure(const Value& defaults);
    void setDefaults();
    void resetAndSave();
    void loadFromLocal();
    void notifyBinaryOptionChange(Key option) const;

    static Value GetOption(Key option) { return GetInstance()._options[option]; }
    /// The live table.
    static Value GetOptions() { return GetInstance()._options; }
    static Value GetDefault(Key option) { return GetInstance()._defaults[option]; }
    static bool IsBinaryOptionOn(Key option) { return GetOption(option).number() == 1; }
    static bool IsNumericOptionEnabled(Key option) { return GetOption(option).number() > 0; }

    /// Notifies nobody.
    static bool SetOption(Key option, Value value);
    /// Takes 0 or 1 only, and posts kBinaryOptionChange.
    static bool SetBinaryOption(Key option, int value);
    static bool SaveToLocal();

private:
    Value _options = Value::map();
    Value _defaults = Value::map();
    PersistentDataStore _store{"GameSettings"};
};

} // namespace veldrane
