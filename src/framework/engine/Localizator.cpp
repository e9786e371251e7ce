/*
 * Resolves a text key, in any of the shapes it can arrive in, to plain text or markup. Localize()
 * and LocalizeMarkup() both go through localizeAs(), which unpacks tables, offers the key to the
 * registered context handlers and otherwise hands it to translate(). That function reports the key
 * to the trackers and asks the TranslationEngine. Values that are themselves texts come back
 * through localizeAs(), so the functions recurse. Handlers and trackers live in one shared
 * singleton.
 */
#include "framework/engine/Localizator.h"

#include "base/Log.h"
#include "base/ShownText.h"
#include "base/StackTrace.h"
#include "base/Strings.h"
#include "platform/content/ContentEngine.h"
#include "platform/device/TranslationEngine.h"
#include "platform/storage/FileManager.h"

#include <algorithm>

namespace veldrane::Localizator {
namespace {

using platform::TranslationEngine;

constexpr const char* kLogTag = "Localization";
constexpr std::string_view kSampleKey = "btn_confirm";

struct Registries final : Singleton<Registries> {
    // Asked in the order they were added; the first that fully unpacks a key decides.
    std::vector<Ref<ContextHandler>> handlers;
    Signal<std::string_view> keyTrackers;
};

enum class Form { Text, Markup };

Value localizeAs(Form form, Value key, Value values);

Value withNestedTextsLocalized(Form form, const Value& values) {
    Value prepared = Value::map();
    for (const auto& [name, value] : values.fields()) {
        // A value with an item 0 is taken as a nested key, with its item 1 as that key's values.
        // In markup form the result comes wrapped by Markup::toValue(), so its tags are not
        // escaped when it is filled in.
        if (name != "this")
            prepared.set(name, value.at(0).isPresent() ? localizeAs(form, value.at(0), value.at(1)) : value);
    }
    return prepared;
}

Value translate(Form form, std::string_view key, const Value& values) {
    // Emitted before the lookup, so trackers also hear keys that have no text.
    Registries::GetInstance().keyTrackers.emit(key);
    const TranslationEngine& engine = TranslationEngine::GetInstance();
    const Value prepared = values.empty() ? values : withNestedTextsLocalized(form, values);
    return form == Form::Markup ? engine.localizeMarkup(key, prepared).toValue() : engine.localize(key, prepared);
}

/// Absent when no handler unpacks the whole key.
Value translateContexted(Form form, const Value& key, const Value& values) {
    for (const Ref<ContextHandler>& handler : Registries::GetInstance().handlers) {
        const auto context = handler->UnpackContextedKey(key);
        if (!context || !context->uid || !context->level)
            continue;
        // Handlers work on plain text, so nested texts are localised as text even when markup was
        // asked for.
        const Value prepared = withNestedTextsLocalized(Form::Text, values);
        const Value text = translate(Form::Text, context->key, prepared);
        if (handler->ShouldHandleText(text.view()))
            return handler->LocalizeContextedText(text.view(), *context->uid, *context->level, prepared);
        // `text` and `prepared` hold plain text, so markup is translated again from the original
        // values to keep the tags.
        return form == Form::Text ? text : translate(form, context->key, values);
    }
    return {};
}

/// Gives plain text, or markup wrapped by Markup::toValue().
Value localizeAs(Form form, Value key, Value values) {
    // A contexted key may be a table too and has to reach its handler whole.
    if (key.isTable() && !IsContextedKey(key)) {
        // Set before `key` is replaced on the next line. ["time_minutes", {"time": 5}] gives the
        // values {"time": 5}; {"0": "time_minutes", "time": 5} has no item 1, so the whole table
        // serves as its values.
        values = key.at(1).isTable() ? key.at(1) : key;
        key = key.at(0).isPresent() ? key.at(0) : key["0"_k];
    }
    if (key.isAbsent()) {
        log::warning("nil localization key, ignoring. Traceback:\n%s", stackTrace());
        return "";
    }
    if (Value text = translateContexted(form, key, values))
        return text;
    // A contexted table that was unpacked without a uid or a level also ends here.
    if (!key.isText()) {
        log::warning("Receiving non string typed localization key. Converting to string.");
        return shownText(key);
    }
    return translate(form, key.view(), values);
}

bool isOutOfDate(std::string_view file) {
    // Without a content engine the answer is false, so a false in the log does not prove that the
    // file is current.
    const platform::ContentEngine* content = platform::ContentEngine::Existing();
    return content && content->isOutOfDate(file);
}

std::string describeTranslationData() {
    const auto& files = platform::FileManager::GetInstance();
    const std::string& language = TranslationEngine::GetInstance().getLanguageCode();
    const std::string_view keys = TranslationEngine::kKeysFile;
    const std::string values = language + std::string(TranslationEngine::kValuesExtension);
    return formatText("langCode %s. data: [is_keys_available: %s, is_keys_outofdate: %s, is_values_available: %s, "
                      "is_values_outofdate: %s]",
                      language, files.findContent(keys).has_value(), isOutOfDate(keys),
                      files.findContent(values).has_value(), isOutOfDate(values));
}

} // namespace

std::string Localize(const Value& key, const Value& values) {
    return localizeAs(Form::Text, key, values).text();
}

Markup LocalizeMarkup(const Value& key, const Value& values) {
    return Markup::fromValue(localizeAs(Form::Markup, key, values));
}

OverriddenText LocalizeWithOverride(std::string_view overrideKey, const Value& fallbackKey) {
    if (!strings::trim(overrideKey).empty()) {
        std::string text = Localize(overrideKey);
        // A key without a text comes back as itself, so getting `overrideKey` back means that it
        // has none.
        if (text != overrideKey && !strings::trim(text).empty())
            return {.text = std::move(text), .usedOverride = true};
    }
    return {.text = Localize(fallbackKey)};
}

void addContextHandler(Ref<ContextHandler> handler) {
    auto& handlers = Registries::GetInstance().handlers;
    if (std::ranges::find(handlers, handler) == handlers.end())
        handlers.push_back(std::move(handler));
}

bool IsContextedKey(const Value& key) {
    return std::ranges::any_of(Registries::GetInstance().handlers,
                               [&](const auto& handler) { return handler->UnpackContextedKey(key).has_value(); });
}

void addKeyTracker(std::function<void(std::string_view key)> tracker) {
    // The caller gets no connection back, so a tracker cannot be removed through this interface.
    Registries::GetInstance().keyTrackers.connect(std::move(tracker)).keep();
}

void LoadLocale() {
    TranslationEngine& engine = TranslationEngine::GetInstance();
    if (!engine.loadLocale(engine.getLanguageCode()))
        log::warningWithTags({kLogTag}, "Failed to load localization: %s", describeTranslationData());
}

void VerifyLocalization() {
    if (Localize(kSampleKey) == kSampleKey) {
        log::warningWithTags({kLogTag}, "Localization may be broken! Could not localize sample text key '%s'. %s",
                             kSampleKey, describeTranslationData());
    }
}

} // namespace veldrane::Localizator
