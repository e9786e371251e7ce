/*
 * Turns the text of a style sheet, a declaration list or a keyframe list into rules, declarations
 * and frames. The entry points each build a parser around its own comment-free copy of the text,
 * and the steps hand views of that copy to one another: blocks are cut out by their braces, heads
 * are split into selectors or offsets, and bodies go through one declaration reader. A malformed
 * piece is logged and dropped while the rest carries on. The parser lives for a single call, so
 * the results have to own what they keep.
 */
#include "platform/rml/style/StyleParser.h"

#include "base/Log.h"
#include "base/Sort.h"
#include "base/Strings.h"
#include "platform/rml/style/Tokens.h"

#include <algorithm>

namespace veldrane::rml {

namespace {

/// Blanks comments out and keeps their line breaks.
std::string withoutComments(std::string_view source) {
    std::string text(source);
    for (std::size_t begin = text.find("/*"); begin != std::string::npos; begin = text.find("/*", begin)) {
        const std::size_t close = text.find("*/", begin + 2);
        for (const std::size_t end = close == std::string::npos ? text.size() : close + 2; begin < end; ++begin)
            text[begin] = text[begin] == '\n' ? '\n' : ' ';
    }
    return text;
}

// Gives 0 for "from", 1 for "to" and 0.25 for "25%". A bare "25" or a "120%" is refused.
std::optional<double> keyframeOffset(std::string_view text) {
    if (text == "from" || text == "to")
        return text == "to" ? 1 : 0;
    const auto quantity = tokens::quantity(text);
    if (!quantity || quantity->unit != "%" || quantity->number < 0 || quantity->number > 100)
        return std::nullopt;
    return quantity->number / 100;
}

/// Every view that its steps take is a part of its own text, which is how a message finds its line.
class StyleParser {
public:
    StyleParser(std::string_view source, Origin origin) : _text(withoutComments(source)), _origin(origin) {}

    std::string_view text() const { return _text; }

    RuleSet rules() {
        constexpr std::string_view kKeyframes = "@keyframes";
        RuleSet set;
        forEachBlock(_text, [&](std::string_view head, std::string_view body) {
            if (head.starts_with(kKeyframes))
                set.addKeyframes(std::string(strings::trim(head.substr(kKeyframes.size()))), keyframes(body));
            else
                addRules(set, head, body);
        });
        return set;
    }

    Keyframes keyframes(std::string_view text) {
        Keyframes frames;
        forEachBlock(text, [&](std::string_view head, std::string_view body) {
            const Declarations values = declarations(body);
            // `50%, to { top: 9px }` makes two frames, at 0.5 and 1, with a copy of the same
            // values in both. A bad offset costs its own frame and no other.
            for (const std::string_view word : tokens::split(head, ",")) {
                if (const auto offset = keyframeOffset(word))
                    frames.push_back({*offset, values});
                else
                    report("malformed keyframe", word);
            }
        });
        // Blocks may be written in any order, but the frames leave in ascending order of offset.
        sortBy(frames, [](const Keyframe& frame) { return frame.offset; });
        return frames;
    }

    Declarations declarations(std::string_view text) {
        Declarations list;
        for (const std::string_view entry : tokens::split(text, ";")) {
            if (!addDeclaration(list, entry))
                report("malformed declaration", entry);
        }
        return list;
    }

private:
    void forEachBlock(std::string_view text, FunctionRef<void(std::string_view head, std::string_view body)> visit) {
        while (!(text = strings::trim(text)).empty()) {
            const std::size_t open = text.find_first_of("{};");
            if (open == std::string_view::npos)
                return report("a block is missing after", text);
            // A stray "}" or ";" is dropped along with the text before it: in "a; b { }" the "a;"
            // is reported and the block of "b" is still visited.
            if (text[open] != '{') {
                report("unexpected", text.substr(0, open + 1));
                text.remove_prefix(open + 1);
                continue;
            }
            const std::size_t close = closingBrace(text, open);
            if (close == text.size())
                return report("unclosed block", text.substr(0, open));
            visit(strings::trim(text.substr(0, open)), text.substr(open + 1, close - open - 1));
            text.remove_prefix(close + 1);
        }
    }

    /// Counts braces only, so that a stray quote or bracket spoils no more than its own rule.
    static std::size_t closingBrace(std::string_view text, std::size_t open) {
        int depth = 0;
        for (std::size_t i = open; i < text.size(); ++i) {
            depth += text[i] == '{' ? 1 : text[i] == '}' ? -1 : 0;
            if (depth == 0)
                return i;
        }
        return text.size();
    }

    void addRules(RuleSet& set, std::string_view head, std::string_view body) {
        std::vector<Selector> selectors;
        // One bad selector drops the whole rule, because nothing is added to the set until all the
        // parts have parsed.
        for (const std::string_view part : tokens::split(head, ",")) {
            auto selector = Selector::Parse(part);
            if (!selector)
                return report("malformed selector", part);
            selectors.push_back(std::move(*selector));
        }
        // Splitting drops empty parts, so a head that is blank or just commas ends up here. The
        // body is quoted instead, since `report` cannot place an empty view.
        if (selectors.empty())
            return report("a selector is missing before", body);
        // The body is read once and shared by all selectors of the rule, so a bad declaration in
        // it is logged once.
        const auto values = std::make_shared<const Declarations>(declarations(body));
        for (Selector& selector : selectors)
            set.add({std::move(selector), values});
    }

    /// Takes "!important" off the end of the value, where blanks may stand after the mark and the word may be in
    /// any case.
    static bool takeImportant(std::string_view& value) {
        constexpr std::string_view kImportant = "important";
        const std::string_view text = strings::trim(value);
        // The text has to be longer than the word to leave room for the "!". From "red !
        // IMPORTANT" the value becomes "red "; without the mark it stays as it was.
        if (text.size() <= kImportant.size() ||
            strings::lower(text.substr(text.size() - kImportant.size())) != kImportant)
            return false;
        const std::string_view before = strings::trim(text.substr(0, text.size() - kImportant.size()));
        if (!before.ends_with('!'))
            return false;
        value = before.substr(0, before.size() - 1);
        return true;
    }

    static bool addDeclaration(Declarations& list, std::string_view entry) {
        // The first colon ends the name, so later ones, as in `url(a:b)`, stay in the value.
        const std::size_t colon = entry.find(':');
        if (colon == std::string_view::npos || colon == 0)
            return false;
        std::string_view value = entry.substr(colon + 1);
        const bool important = takeImportant(value);

        auto declared = declare(strings::lower(strings::trim(entry.substr(0, colon))), value);
        if (!declared)
            return false;
        for (Declaration& declaration : *declared) {
            declaration.important = important;
            // A later declaration wins unless it is plain and the earlier one is important: "top:
            // 1px !important; top: 2px" keeps 1px.
            const Declaration* earlier = findDeclaration(list, declaration.name);
            if (important || !earlier || !earlier->important)
                putDeclaration(list, std::move(declaration));
        }
        return true;
    }

    void report(std::string_view problem, std::string_view where) {
        constexpr int kMaxReports = 50;
        constexpr std::size_t kMaxQuote = 60;
        if (++_reports > kMaxReports)
            return;
        const char* begin = _text.data();
        const auto line = _origin.line + std::count(begin, where.empty() ? begin : where.data(), '\n');
        log::error("%s:%s: %s '%s'", _origin.file, line, problem, where.substr(0, kMaxQuote));
    }

    std::string _text;
    Origin _origin;
    int _reports = 0;
};

} // namespace

RuleSet parseRules(std::string_view text, Origin origin) {
    return StyleParser(text, origin).rules();
}

Declarations parseDeclarations(std::string_view text, Origin origin) {
    StyleParser parser(text, origin);
    // The parser's own text is passed, not the argument: `report` measures from the start of that
    // copy.
    return parser.declarations(parser.text());
}

Keyframes parseKeyframes(std::string_view text, Origin origin) {
    StyleParser parser(text, origin);
    return parser.keyframes(parser.text());
}

} // namespace veldrane::rml
