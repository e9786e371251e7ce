#pragma once

#include "base/Markup.h"
#include "base/Value.h"

#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace veldrane {

/// Turns text keys into the texts of the current language.
namespace Localizator {

/// The key's text with its `{name}` placeholders filled: `localize("time_minutes", {{"time", 5}})`. A key without a
/// text is its own text.
///
/// The key may also be a table that carries its values, as sheets and the server send it: `[key, {values}]`, a list
/// `[key]` with the values as its fields, or `{"0": key, name: value}`. A value that is a list `[key, {values}]` is
/// localised first.
std::string Localize(const Value& key, const Value& values = {});
/// The same as inner markup. The translation keeps its tags; the values are escaped, except those made by
/// Markup::toValue(), and so is a key without a text.
Markup LocalizeMarkup(const Value& key, const Value& values = {});

struct OverriddenText {
    std::string text;
    bool usedOverride = false;
};

/// The text of `overrideKey` if it has one that is not blank, else that of `fallbackKey`.
OverriddenText LocalizeWithOverride(std::string_view overrideKey, const Value& fallbackKey);

/// A text key that was packed together with the sheet record and the level that it speaks of.
struct ContextedKey {
    std::string key;
    std::optional<std::string> uid;
    std::optional<int> level;
};

/// Knows one way of packing keys. No two handlers may recognise the same key.
class ContextHandler : public Object {
public:
    /// Gets keys of every kind. Only a key that is unpacked with both its uid and its level comes back to the handler.
    virtual std::optional<ContextedKey> UnpackContextedKey(const Value& key) const = 0;
    virtual bool ShouldHandleText(std::string_view text) const = 0;
    /// The result is plain text, also for LocalizeMarkup.
    virtual std::string LocalizeContextedText(std::string_view text, std::string_view uid, int level,
                                              const Value& values) const = 0;
};

void addContextHandler(Ref<ContextHandler> handler);
bool IsContextedKey(const Value& key);

/// The tracker hears of every key that is translated from now on.
void addKeyTracker(std::function<void(std::string_view key)> tracker);

/// Loads the texts of the current language, once the content is there. A failure is only logged.
void LoadLocale();
/// Logs a warning unless the downloaded texts are in use.
void VerifyLocalization();

} // namespace Localizator

inline std::string localize(const Value& key, const Value& values = {}) {
    return Localizator::Localize(key, values);
}

inline Markup localizeMarkup(const Value& key, const Value& values = {}) {
    return Localizator::LocalizeMarkup(key, values);
}

} // namespace veldrane
