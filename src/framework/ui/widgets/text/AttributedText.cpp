/*
 * Builds styled markup from server data. Format takes a content or a translated key, turns it into
 * a date if asked, and wraps it with the classes of the matching presets. UnpackPayload finds such
 * descriptions as JSON text inside a map and replaces each with the result of Format.
 */
#include "framework/ui/widgets/text/AttributedText.h"

#include "base/Json.h"
#include "base/Numbers.h"
#include "base/ShownText.h"
#include "base/Strings.h"
#include "framework/engine/Localizator.h"
#include "platform/app/Calendar.h"

namespace veldrane::AttributedText {

namespace {

struct ClassPreset {
    std::string_view type, name, className;
};

// Each row links a field and the preset it may name to a style class. Fields are checked
// separately, so a colour and a margin can apply together. Names must be in upper case here,
// because carries() raises only the incoming text.
constexpr ClassPreset PRESET[] = {
    {TYPE::FG_COLOR, "GREY_TEXT", "grey_text"},
    {TYPE::FG_COLOR, "WHITE_TEXT", "white_text"},
    {TYPE::FG_COLOR, "LIGHT_TEXT", "light_text"},
    {TYPE::FG_COLOR, "BLACK_TEXT", "black_text"},
    {TYPE::FG_COLOR, "PURPLE_TEXT", "purple_text"},
    {TYPE::FG_COLOR, "ORANGE_TEXT", "orange_text"},
    {TYPE::FG_COLOR, "YELLOW_TEXT", "yellow_text"},
    {TYPE::MG_LEFT, "MARGIN_LEFT_1P", "margin_left_1p"},
    {TYPE::MG_RIGHT, "MARGIN_RIGHT_1P", "margin_right_1p"},
};

bool carries(const Value& data, std::string_view type, std::string_view preset) {
    return strings::upper(data[type].text()) == preset;
}

// A content that is present wins over a key and is escaped. A key is translated with its
// dictionary, or an empty map if it has none, and an empty translation counts as nothing to say.
std::optional<Markup> contentOf(const Value& data) {
    if (const Value content = data[CONTENT]; content.isPresent())
        return Markup::escape(shownText(content));
    if (!data[KEY])
        return std::nullopt;
    Markup translated = localizeMarkup(data[KEY], data[DICT] ? data[DICT] : Value::map());
    return translated.empty() ? std::nullopt : std::optional(std::move(translated));
}

} // namespace

Markup Format(const Value& data) {
    std::optional<Markup> content = contentOf(data);
    if (!content)
        return {};
    // The content is read back as a number and written as a date and time in the local time zone.
    // Escaping beforehand does no harm, since digits pass through it unchanged.
    if (carries(data, TYPE::TS_FORMAT, "READABLE_ISO_8601"))
        content = Markup::escape(platform::formatDate("%x %X", safenumber(content->str()), platform::TimeZone::Local));

    std::string classes = "attributed_text";
    // A colour given as "grey_text" yields the class list "attributed_text grey_text".
    for (const ClassPreset& preset : PRESET) {
        if (carries(data, preset.type, preset.name))
            classes.append(" ").append(preset.className);
    }
    return markup("<val class='{}'>{}</val>", classes, *content);
}

Value UnpackPayload(Value payload) {
    for (const auto& [name, value] : payload.fields()) {
        // The plain text search spares ordinary values the JSON decoding.
        if (strings::contains(value.view(), IDENTIFIER))
            payload.set(name, Format(json::decode(value.view()).value_or(Value())[IDENTIFIER]).toValue());
    }
    return payload;
}

} // namespace veldrane::AttributedText
