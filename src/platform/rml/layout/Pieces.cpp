/*
 * Flattens the inline nodes of a container into pieces, in document order, for lines to be built
 * from. One Cutter walks the nodes once, descending into inline elements, and carries two flags
 * across element borders: whether a collapsible space has just gone by, and whether a line may
 * start at the next piece. Text becomes words and spaces; a word, an atomic box or an opening
 * takes the permission to break and clears it. Pieces hold views and raw pointers, so they must
 * not outlive the nodes they came from.
 */
#include "platform/rml/layout/Pieces.h"

#include "base/Utf8.h"
#include "platform/rml/style/Cascade.h"
#include "platform/rml/style/Tokens.h"

namespace veldrane::rml::layout {

namespace {

using Kind = Piece::Kind;

/// Scripts that are written without blanks break between any two characters, though not before punctuation.
bool isIdeograph(char32_t c) {
    return (c >= 0x3040 && c <= 0x9fff) || (c >= 0xf900 && c <= 0xfaff) || (c >= 0x20000 && c <= 0x3ffff);
}

bool isWidePunctuation(char32_t c) {
    return (c >= 0x3001 && c <= 0x303f) || (c >= 0xff01 && c <= 0xff1f);
}

/// The length in bytes of the unbreakable start of a text that does not begin with a blank.
std::size_t wordLength(std::string_view text) {
    std::string_view rest = text;
    // The first character is taken without a test, so the result is at least one character and the
    // loop in addText moves on.
    char32_t previous = utf8::next(rest);
    while (!rest.empty() && !tokens::isBlank(rest.front())) {
        std::string_view after = rest;
        const char32_t c = utf8::next(after);
        // A break falls on either side of an ideograph and after wide punctuation, but not before
        // the latter. So "日本。x" is cut into "日", "本。" and "x".
        const bool breaks = isIdeograph(c) || isIdeograph(previous) || isWidePunctuation(previous);
        if (breaks && !isWidePunctuation(c))
            break;
        previous = c;
        rest = after;
    }
    return text.size() - rest.size();
}

// Its flags are not reset, so one Cutter serves one container.
class Cutter {
public:
    Cutter(const Element& container, std::optional<double> width)
        : _width(width), _isMarquee(container.state().marquee.has_value()) {}

    void addNodes(Element& parent, Nodes nodes) {
        for (const Ref<Node>& node : nodes) {
            Element* element = node->asElement();
            switch (roleOf(*node)) {
            case Role::Text: addText(parent, static_cast<const TextNode&>(*node).text()); break;
            case Role::Inline: addInline(*element); break;
            case Role::Atomic: addAtomic(*element); break;
            // Floats and absolutes leave both flags alone, so blanks on either side of one still
            // collapse into a single space.
            case Role::Float: pieces.push_back({Kind::Float, element}); break;
            case Role::Absolute: pieces.push_back({Kind::Absolute, element}); break;
            case Role::Absent:
            case Role::Block: break;
            }
        }
    }

    std::vector<Piece> pieces;

private:
    // A marquee stops wrapping for whatever it holds, whatever the inner styles say; explicit
    // breaks still get through.
    bool wraps(const Element& element) const { return !_isMarquee && styleOf(element).text.wraps(); }

    void addStarter(Piece piece) {
        // In "a <b>word", the opening of `b` takes the permission that the space gave, so the line
        // breaks before the tag and not between it and the word.
        piece.mayStartLine = std::exchange(_mayBreak, false);
        pieces.push_back(piece);
    }

    void addBreak(Element& parent) {
        pieces.push_back({Kind::Break, &parent});
        // Blanks at the start of the new line collapse as they do at the start of the container.
        _followsSpace = true;
        _mayBreak = false;
    }

    void addInline(Element& element) {
        const Metrics metrics(element, _width, std::nullopt);
        const bool isBreak = element.GetTagName() == "br";
        const Piece open{Kind::Open, &element, {}, metrics.margin.left + metrics.frame.left};
        // The opening of a `br` takes no permission, so the `br` stays on the line that it ends.
        isBreak ? pieces.push_back(open) : addStarter(open);
        addNodes(element, element.nodes());
        pieces.push_back({Kind::Close, &element, {}, metrics.frame.right + metrics.margin.right});
        if (isBreak)
            addBreak(*element.parent());
    }

    void addAtomic(Element& element) {
        // Right after an opening, the permission goes to that opening, or its margin and border
        // would be left behind on the line above.
        const bool followsOpen = !pieces.empty() && pieces.back().kind == Kind::Open;
        (followsOpen ? pieces.back().mayStartLine : _mayBreak) |= wraps(*element.parent());
        addStarter({Kind::Atomic, &element});
        _mayBreak = wraps(*element.parent());
        _followsSpace = false;
    }

    void addText(Element& parent, std::string_view text) {
        const TextStyle& style = styleOf(parent).text;
        const gfx::Typeface font = cascade::fontOf(styleOf(parent));
        while (!text.empty()) {
            std::size_t length = 1;
            if (text.front() == '\n' && style.keepsBreaks()) {
                addBreak(parent);
            } else if (tokens::isBlank(text.front())) {
                addSpace(parent, font);
            } else {
                length = addWord(parent, font, text.substr(0, wordLength(text)));
                // Covers a word that goes on without a blank, after an ideograph or a cut by
                // width. At the end of the text it is false, so "foo<b>bar</b>" stays whole.
                _mayBreak = length < text.size() && !tokens::isBlank(text[length]) && wraps(parent);
            }
            text.remove_prefix(length);
        }
    }

    void addSpace(Element& parent, const gfx::Typeface& font) {
        const bool isKept = styleOf(parent).text.keepsBlanks();
        if (!isKept && _followsSpace)
            return;
        // A kept blank counts as content and does not collapse. Neither sort may start a line; the
        // break comes after it.
        pieces.push_back({isKept ? Kind::Word : Kind::Space, &parent, " ", font.measure(" ")});
        _followsSpace = !isKept;
        _mayBreak = wraps(parent);
    }

    /// Returns how much of the word it took.
    std::size_t addWord(Element& parent, const gfx::Typeface& font, std::string_view word) {
        double width = font.measure(word);
        if (_width && width > *_width + kTolerance && styleOf(parent).text.breaksWords() && wraps(parent)) {
            // Takes at least one character even when the line is narrower than that, since a
            // length of 0 would keep addText looping. The rest comes back as the next word.
            word = word.substr(0, std::max(font.fit(word, *_width), utf8::substr(word, 0, 1).size()));
            width = font.measure(word);
        }
        addStarter({Kind::Word, &parent, word, width});
        _followsSpace = false;
        return word.size();
    }

    std::optional<double> _width;
    bool _isMarquee;
    bool _followsSpace = true;
    bool _mayBreak = false;
};

} // namespace

std::vector<Piece> cutIntoPieces(Element& container, Nodes nodes, std::optional<double> width) {
    Cutter cutter(container, width);
    cutter.addNodes(container, nodes);
    // A member is not moved implicitly on return, so without the move the vector would be copied.
    return std::move(cutter.pieces);
}

} // namespace veldrane::rml::layout
