#pragma once

#include "base/Markup.h"
#include "base/Value.h"

namespace veldrane {

/// What a popup or a toast says: a text key, a key with its values (`{"key", {{"n", 3}}}`), a finished text, or
/// `Markup`. A finished text is escaped, so pass a translation that has tags by its key or through `localizeMarkup`.
class DisplayText {
public:
    DisplayText() = default;
    DisplayText(const char* keyOrText) : _value(keyOrText) {}
    DisplayText(std::string_view keyOrText) : _value(keyOrText) {}
    DisplayText(const std::string& keyOrText) : _value(keyOrText) {}
    DisplayText(std::string_view key, const Value& values) : _value(Value::list({key, values})) {}
    DisplayText(const Markup& rml) : _value(rml.toValue()) {}

    /// A document's parameter: any form that `localize` takes, a map of `msg` and `params`, a list of paragraphs, or
    /// wrapped markup.
    static DisplayText FromValue(Value value);
    static DisplayText Paragraphs(const std::vector<DisplayText>& paragraphs);

    const Value& toValue() const { return _value; }
    bool empty() const { return !_value || (_value.isText() && _value.view().empty()); }
    /// In the player's language. `values` fill a key that brings none of its own.
    Markup toMarkup(const Value& values = {}) const;

private:
    Value _value;
};

} // namespace veldrane
