/*
 * Turns any accepted form of text into markup. toMarkup tests the forms from the most finished to
 * the plainest: nothing, ready markup, paragraphs, a map with `msg`, and finally whatever
 * localizeMarkup takes.
 */
#include "framework/ui/widgets/text/DisplayText.h"

#include "framework/engine/Localizator.h"

namespace veldrane {

namespace {

/// A key's values are a map in second place; any other list of several is one of paragraphs.
bool isParagraphs(const Value& value) {
    // A list of "a" and "b" is two paragraphs, while a key followed by a map of values is one
    // text. A list in second place also makes paragraphs if it has items.
    const Value second = value.at(1);
    return value.isList() && second.isPresent() && (!second.isTable() || second.size() > 0) &&
           !Localizator::IsContextedKey(value);
}

} // namespace

DisplayText DisplayText::FromValue(Value value) {
    DisplayText text;
    text._value = std::move(value);
    return text;
}

DisplayText DisplayText::Paragraphs(const std::vector<DisplayText>& paragraphs) {
    Markup joined;
    for (const DisplayText& paragraph : paragraphs)
        joined += markup("<p>{}</p>", paragraph.toMarkup());
    // The joined markup becomes a DisplayText again, which toMarkup later returns untouched.
    return joined;
}

Markup DisplayText::toMarkup(const Value& values) const {
    // empty() does not cover a table without entries, so that is tested here.
    if (empty() || (_value.isTable() && _value.empty()))
        return {};
    if (Markup::isMarkup(_value))
        return Markup::fromValue(_value);
    if (isParagraphs(_value)) {
        std::vector<DisplayText> paragraphs;
        for (const Value& item : _value.items())
            paragraphs.push_back(FromValue(item));
        return Paragraphs(paragraphs).toMarkup();
    }
    // This form brings its own `params`, so the `values` argument is not used for it.
    if (const Value key = _value["msg"_k]; key && _value.size() == 0)
        return markup("<val>{}</val>", localizeMarkup(key, _value["params"_k]));
    return markup("<val>{}</val>", localizeMarkup(_value, values));
}

} // namespace veldrane
