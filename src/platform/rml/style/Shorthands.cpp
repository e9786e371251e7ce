#include "base/Strings.h"
#include "platform/rml/animation/Easing.h"
#include "platform/rml/style/Properties.h"
#include "platform/rml/style/Tokens.h"

#include <algorithm>
#include <utility>

namespace veldrane::rml {

namespace {

using Words = std::vector<std::string_view>;

/// Shares a shorthand's words out among its `count` longhands. Any other number of results means malformed.
using Spread = Words (*)(Words words, size_t count);

/// One to four values, clockwise from the top.
Words clockwise(Words words, size_t count) {
    while (words.size() < count)
        words.push_back(words[words.size() == 3 ? 1 : 0]);
    return words;
}

/// A border whose width is not given is "medium", as in CSS.
Words border(Words words, size_t count) {
    std::string_view width = "3px", color = "auto";
    for (const auto word : words) {
        if (word == "none") {
            width = "0";
        } else if (word == "thin" || word == "medium" || word == "thick") {
            width = word == "thin" ? "1px" : word == "medium" ? "3px" : "5px";
        } else if (values::length(word)) {
            width = word;
        } else if (word != "solid") {
            color = word;
        }
    }
    Words result(count / 2, width);
    result.resize(count, color);
    return result;
}

Words background(Words words, size_t) {
    Words result{"transparent", "none"};
    for (const auto word : words)
        result[values::image(word) ? 1 : 0] = word;
    return result;
}

Words flex(Words words, size_t) {
    if (words[0] == "none")
        return {"0", "0", "auto"};
    if (words[0] == "auto")
        return {"1", "1", "auto"};
    if (!values::number(words[0]))
        return {"1", "1", words[0]};
    if (words.size() == 1)
        return {words[0], "1", "0%"};
    if (words.size() == 2) {
        return values::number(words[1]) ? Words{words[0], words[1], "0%"} : Words{words[0], "1", words[1]};
    }
    return words;
}

Words origin(Words words, size_t) {
    if (words.size() == 1)
        words.emplace_back("center");
    if (words[0] == "top" || words[0] == "bottom" || words[1] == "left" || words[1] == "right") {
        std::swap(words[0], words[1]);
    }
    return words;
}

Words animation(Words words, size_t) {
    enum { Name, Duration, Delay, Easing, Count, Direction, Fill, State };
    Words result{"none", "0", "0", "linear", "1", "normal", "none", "running"};
    bool hasDuration = false;
    const auto slotOf = [&](std::string_view word) {
        if (word == "infinite" || (hasDuration && values::number(word)))
            return Count;
        if (values::seconds(word))
            return std::exchange(hasDuration, true) ? Delay : Duration;
        if (word == "normal" || word == "reverse" || word == "alternate")
            return Direction;
        if (word == "forwards" || word == "backwards" || word == "both")
            return Fill;
        if (word == "running" || word == "paused")
            return State;
        return rml::Easing::named(word) ? Easing : Name;
    };
    for (const auto word : words)
        result[slotOf(word)] = word;
    return result;
}

struct Shorthand {
    std::string_view name, longhands;
    Spread spread;
};

constexpr Shorthand kShorthands[] = {
    {"margin", "margin-top margin-right margin-bottom margin-left", clockwise},
    {"padding", "padding-top padding-right padding-bottom padding-left", clockwise},
    {"inset", "top right bottom left", clockwise},
    {"border-width", "border-top-width border-right-width border-bottom-width border-left-width", clockwise},
    {"border-color", "border-top-color border-right-color border-bottom-color border-left-color", clockwise},
    {"border-radius",
     "border-top-left-radius border-top-right-radius border-bottom-right-radius border-bottom-left-radius", clockwise},
    {"border",
     "border-top-width border-right-width border-bottom-width border-left-width "
     "border-top-color border-right-color border-bottom-color border-left-color",
     border},
    {"border-top", "border-top-width border-top-color", border},
    {"border-right", "border-right-width border-right-color", border},
    {"border-bottom", "border-bottom-width border-bottom-color", border},
    {"border-left", "border-left-width border-left-color", border},
    {"background", "background-color background-image", background},
    {"overflow", "overflow-x overflow-y", clockwise},
    {"scroll", "scroll-mode", clockwise},
    {"gap", "row-gap column-gap", clockwise},
    {"flex", "flex-grow flex-shrink flex-basis", flex},
    {"transform-origin", "transform-origin-x transform-origin-y", origin},
    {"animation",
     "animation-name animation-duration animation-delay animation-timing-function animation-iteration-count "
     "animation-direction animation-fill-mode animation-play-state",
     animation},
};

const Shorthand* findShorthand(std::string_view name) {
    const auto* found = std::ranges::find(kShorthands, name, &Shorthand::name);
    return found == std::end(kShorthands) ? nullptr : found;
}

std::optional<StyleValue> readKeyword(std::string_view keywords, std::string_view text) {
    const std::string word = strings::lower(text);
    int index = 0;
    for (size_t begin = 0; begin < keywords.size();) {
        const size_t end = std::min(keywords.find_first_of(" |", begin), keywords.size());
        if (keywords.substr(begin, end - begin) == word)
            return Keyword{index};
        if (end < keywords.size() && keywords[end] == ' ')
            ++index;
        begin = end + 1;
    }
    return std::nullopt;
}

std::optional<Declaration> declareLonghand(std::string_view name, std::string_view text) {
    const Property* property = findProperty(name);
    std::optional<StyleValue> value = std::string();
    if (text == "inherit") {
        value = Inherit{};
    } else if (property) {
        value = property->read ? property->read(text) : readKeyword(property->keywords, text);
    }
    if (!value)
        return std::nullopt;
    return Declaration{property, std::string(name), std::string(text), std::move(*value)};
}

} // namespace

std::vector<std::string_view> longhandsOf(std::string_view name) {
    const Shorthand* shorthand = findShorthand(name);
    return shorthand ? tokens::split(shorthand->longhands) : Words{name};
}

std::optional<Declarations> declare(std::string_view name, std::string_view text) {
    const Words names = longhandsOf(name);
    Words texts(names.size(), strings::trim(text));
    if (const Shorthand* shorthand = findShorthand(name); shorthand && texts[0] != "inherit") {
        if (texts[0].empty())
            return std::nullopt;
        texts = shorthand->spread(tokens::split(text), names.size());
        if (texts.size() != names.size())
            return std::nullopt;
    }

    Declarations result;
    for (size_t i = 0; i < names.size(); ++i) {
        auto declaration = declareLonghand(names[i], texts[i]);
        if (!declaration)
            return std::nullopt;
        result.push_back(std::move(*declaration));
    }
    return result;
}

} // namespace veldrane::rml
