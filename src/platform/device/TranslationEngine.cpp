/*
 * Builds one table of texts by loading files in layers, each overwriting the keys it shares with
 * the ones before. English goes in first, then the bare language, then the full code, so the most
 * specific text wins and gaps show the more general one. Lookups go through `findText`, and the
 * two localising methods then fill the placeholders, differing in how they treat markup.
 */
#include "platform/device/TranslationEngine.h"

#include "base/FunctionRef.h"
#include "base/Json.h"
#include "base/Log.h"
#include "base/ShownText.h"
#include "platform/device/Device.h"
#include "platform/storage/FileManager.h"

namespace veldrane::platform {
namespace {

constexpr std::string_view kFallbackLanguage = "en";

// "pt-PT" and "pt_PT" both give "pt". A code without a separator comes back whole, since `substr`
// accepts `npos` as the length.
std::string withoutRegion(const std::string& code) {
    return code.substr(0, code.find_first_of("-_"));
}

/// The languages whose texts make up a locale, the most fitting last.
std::vector<std::string> layersOf(const std::string& code) {
    std::vector<std::string> layers = {std::string(kFallbackLanguage)};
    // "pt-PT" gives en, pt, pt-PT, while "en" gives just en, because a repeat of the last layer is
    // skipped.
    for (const std::string& language : {withoutRegion(code), code})
        if (language != layers.back())
            layers.push_back(language);
    return layers;
}

/// One pass, so that braces inside a value are never taken for a placeholder.
std::string fill(std::string_view text, const Value& values, FunctionRef<std::string(const Value&)> render) {
    std::string filled;
    for (auto close = text.find('}'); close != std::string_view::npos; close = text.find('}')) {
        // Searches backwards from the closing brace, so the nearest opening one counts and an
        // earlier stray "{" is copied as text.
        const auto open = text.rfind('{', close);
        const Value value = open == std::string_view::npos ? Value() : values[text.substr(open + 1, close - open - 1)];
        if (value.isAbsent())
            filled.append(text.substr(0, close + 1));
        else
            filled.append(text.substr(0, open)).append(render(value));
        // In "Hi {name}!" the braces stand at 3 and 8. "Hi " and the value are appended, nine
        // characters are dropped, and the search goes on in "!". A value of "{x}" is already in
        // `filled` and is not searched.
        text.remove_prefix(close + 1);
    }
    return filled.append(text);
}

} // namespace

TranslationEngine::TranslationEngine() : _languageCode(Device::GetInstance().description().language) {
    // An empty code would otherwise add a layer with an empty name.
    if (_languageCode.empty())
        _languageCode = kFallbackLanguage;
    for (const std::string& language : layersOf(_languageCode))
        loadStartupTexts(language);
}

bool TranslationEngine::loadLocale(std::string languageCode) {
    _languageCode = std::move(languageCode);
    _texts.clear();
    // Loaded before the layers, so that a translation replaces whatever this file gives for the
    // same key.
    loadFile(kKeysFile);
    bool found = false;
    for (const std::string& language : layersOf(_languageCode)) {
        loadStartupTexts(language);
        const bool loaded = loadGameTexts(language);
        // Start-up texts do not count, nor does the English fallback for another language. For
        // "pt-PT", files for "pt" alone are enough for true.
        found |= loaded && withoutRegion(language) == withoutRegion(_languageCode);
    }
    return found;
}

void TranslationEngine::loadStartupTexts(const std::string& language) {
    loadFile("startup_text/" + language + ".json");
}

bool TranslationEngine::loadGameTexts(const std::string& language) {
    bool loaded = loadFile(language + std::string(kValuesExtension));
    // `|=` evaluates its right side even when `loaded` is already true, so one success does not
    // keep the remaining files from loading.
    for (const std::string& name : FileManager::GetInstance().listContent("text/" + language))
        loaded |= name.ends_with(".json") && loadFile(name);
    return loaded;
}

bool TranslationEngine::loadFile(std::string_view name) {
    const std::optional<std::string> contents = FileManager::GetInstance().readContent(name);
    // A missing file is normal for a layer and is not logged, unlike one that cannot be read as an
    // object.
    if (!contents)
        return false;
    // Stands in the message when the JSON itself decodes but holds something other than an object.
    std::string reason = "not an object";
    const Value texts = json::decode(*contents, &reason).value_or(Value());
    if (!texts.isTable() || texts.isList()) {
        log::error("Cannot read the texts in %s: %s", name, reason);
        return false;
    }
    for (const auto& [key, text] : texts.fields())
        if (auto valid = text.optionalText())
            setText(key, std::move(*valid));
    return true;
}

const std::string* TranslationEngine::findText(std::string_view key) const {
    const auto found = _texts.find(std::string(key));
    // Being switched off looks the same as an unknown key, so both localising methods then fall
    // back to the key.
    return _enabled && found != _texts.end() ? &found->second : nullptr;
}

void TranslationEngine::setText(std::string key, std::string text) {
    _texts.insert_or_assign(std::move(key), std::move(text));
}

std::string TranslationEngine::localize(std::string_view key, const Value& values) const {
    const std::string* text = findText(key);
    if (!text)
        return std::string(key);
    return fill(*text, values, [](const Value& value) {
        return Markup::isMarkup(value) ? Markup::fromValue(value).str() : shownText(value);
    });
}

Markup TranslationEngine::localizeMarkup(std::string_view key, const Value& values) const {
    const std::string* text = findText(key);
    if (!text)
        return Markup::escape(key);
    // The filled text is wrapped without escaping, or its own tags would show as characters. The
    // values have gone through `Markup::fromValue` one by one before that.
    return Markup::trusted(fill(*text, values, [](const Value& value) { return Markup::fromValue(value).str(); }));
}

} // namespace veldrane::platform
