#pragma once

#include "base/Markup.h"
#include "base/Runtime.h"
#include "base/Value.h"

#include <string>
#include <string_view>
#include <unordered_map>

namespace veldrane::platform {

/// Texts by key in the current language. docs/platform.md describes the files.
class TranslationEngine final : public Singleton<TranslationEngine> {
public:
    static constexpr std::string_view kKeysFile = "translation.lkeys";
    static constexpr std::string_view kValuesExtension = ".lvalues";

    /// Starts in the device's language, with the bundled start-up texts only.
    TranslationEngine();

    const std::string& getLanguageCode() const { return _languageCode; }
    /// Reads the texts from the content. A text that "pt-PT" lacks comes from "pt", and failing that from English.
    /// Returns whether the content has texts in that language.
    bool loadLocale(std::string languageCode);

    /// The key's text with each `{name}` replaced by that field of the table `values`. An unknown key is its own
    /// text, and a placeholder without a value stays as it is.
    std::string localize(std::string_view key, const Value& values = {}) const;
    /// The same for inner markup: the text keeps its tags, while the values and an unknown key are escaped.
    Markup localizeMarkup(std::string_view key, const Value& values = {}) const;
    /// The text with its placeholders, or null. Valid until the texts change.
    const std::string* findText(std::string_view key) const;
    /// Holds until the next `loadLocale`.
    void setText(std::string key, std::string text);

    /// While localisation is off, every key is its own text.
    void setLocalizationEnabled(bool enabled) { _enabled = enabled; }
    bool isLocalizationEnabled() const { return _enabled; }

private:
    void loadStartupTexts(const std::string& language);
    bool loadGameTexts(const std::string& language);
    bool loadFile(std::string_view name);

    std::string _languageCode;
    std::unordered_map<std::string, std::string> _texts;
    bool _enabled = true;
};

} // namespace veldrane::platform
