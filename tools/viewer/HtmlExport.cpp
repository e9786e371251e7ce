/*
 * Walks a document's element tree once and turns each element into a `div`, `img` or `br` whose
 * inline style is built from the engine's computed style. Box properties, text properties and
 * natural sizes are written by separate helpers, and small keyword tables translate the engine's
 * enums into CSS words. While text styles are written, the font metrics they need are gathered in
 * a map shared by the whole walk. The head of the page is put together last, because its font
 * rules come from that map.
 */
#include "HtmlExport.h"

#include "platform/rml/ElementState.h"
#include "platform/rml/layout/BoxModel.h"
#include "platform/rml/style/Cascade.h"

#include <fmt/core.h>

#include <map>

namespace veldrane::viewer {

namespace {

using namespace rml;

// Fixed notation with four decimals, so a very small or large value never comes out with an
// exponent: 12.5 becomes "12.5000".
std::string number(double value) {
    return fmt::format("{:.4f}", value);
}

// A length can hold pixels and a percentage at once, so the cases go from the simplest form to the
// sum: 10 px with 50 percent becomes "calc(10.0000px + 50.0000%)". Auto is asked first, since the
// numbers do not count then.
std::string length(const Length& length) {
    if (length.isAuto)
        return "auto";
    if (!length.isRelative())
        return number(length.px) + "px";
    if (length.px == 0)
        return number(length.percent) + "%";
    return fmt::format("calc({}px + {}%)", number(length.px), number(length.percent));
}

// Serves both text and attribute values. Single quotes pass through unchanged, so a value escaped
// here must stand in an attribute with double quotes. Each input character is looked at once, so
// the ampersands this adds are not escaped again.
std::string escape(std::string_view text) {
    std::string escaped;
    for (const char c : text) {
        switch (c) {
        case '&': escaped += "&amp;"; break;
        case '<': escaped += "&lt;"; break;
        case '>': escaped += "&gt;"; break;
        case '"': escaped += "&quot;"; break;
        default: escaped += c;
        }
    }
    return escaped;
}

/// The font file that the engine takes for a family, named as the system knows it.
std::string fontFileOf(const TextStyle& text) {
    // Looks for a lower-case word anywhere in the family name, lowering ASCII letters only; `word`
    // itself must already be in lower case.
    const auto mentions = [&](std::string_view word) {
        std::string lower;
        for (const char c : text.family)
            lower += static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
        return lower.find(word) != std::string::npos;
    };
    // "sans-serif" contains "serif" too, so a name that mentions "sans" does not count as serif.
    const bool serif = mentions("serif") && !mentions("sans");
    const std::string base = mentions("mono") ? "DejaVuSansMono" : serif ? "DejaVuSerif" : "DejaVuSans";
    const std::string weight = text.bold || mentions("bold") ? "Bold" : "";
    const std::string slant = !text.italic ? "" : serif ? "Italic" : "Oblique";
    // The hyphen appears only when a style follows it: a bold italic sans text gives
    // "DejaVuSans-BoldOblique", a plain one just "DejaVuSans".
    return weight.empty() && slant.empty() ? base : base + "-" + weight + slant;
}

// This table and those below are indexed by the numeric value of an enum, so their order must
// follow the order of its enumerators. Reordering an enum without its table would write wrong
// keywords with no error.
constexpr std::string_view kDisplays[] = {"block", "inline", "inline-block", "flex", "inline-flex", "none"};
// Serves both `float` and `clear`; "both" has a meaning only for the latter.
constexpr std::string_view kFloats[] = {"none", "left", "right", "both"};
constexpr std::string_view kVerticalAligns[] = {"baseline", "middle", "top", "bottom", "text-top", "text-bottom"};
constexpr std::string_view kJustify[] = {"flex-start",    "flex-end",     "center",
                                         "space-between", "space-around", "space-evenly"};
constexpr std::string_view kAlign[] = {"auto", "stretch", "flex-start", "flex-end", "center"};
constexpr std::string_view kAlignContent[] = {"stretch",       "flex-start",   "flex-end",    "center",
                                              "space-between", "space-around", "space-evenly"};
constexpr std::string_view kTextAlign[] = {"left", "center", "right", "justify"};
constexpr std::string_view kOverflowWrap[] = {"normal", "break-word", "anywhere"};
constexpr std::string_view kWhiteSpace[] = {"normal", "nowrap", "pre", "pre-wrap", "pre-line"};

// A value beyond the table falls back to its first word. A negative one becomes a huge index in
// the cast and takes the same way.
template <std::size_t N, class E> std::string_view keyword(const std::string_view (&names)[N], E value) {
    const auto index = static_cast<std::size_t>(value);
    return index < N ? names[index] : names[0];
}

// Holds the state of a single export. The font faces pile up in it, so a new export takes a new
// instance.
class Exporter {
public:
    std::string run(Document& document) {
        std::string body;
        // The body has to be written before the head, since this walk fills `_faces`, which the
        // loop below turns into font rules.
        writeElement(document, body, true, false);
        std::string page = "<!DOCTYPE html>\n<html><head><meta charset=\"utf-8\"><style>\n";
        // The metrics are kept as fractions of the font size and written as percentages: an ascent
        // of 15 at size 16 is stored as 0.9375 and written as 93.7500%. The overrides make the
        // browser use the engine's ascent and descent instead of those it reads from the font.
        for (const auto& [file, face] : _faces) {
            page += fmt::format("@font-face {{ font-family: \"v-{}\"; src: local(\"{}\"); ascent-override: {}%; "
                                "descent-override: {}%; line-gap-override: 0%; }}\n",
                                file, file, number(face.first * 100), number(face.second * 100));
        }
        const SizeF viewport = document.documentState().viewport;
        // The rule for `body *` clears the browser's default margins, paddings and borders. The
        // inline styles of the elements win over it, so it only decides what they leave unsaid.
        page += fmt::format("html, body {{ margin: 0; padding: 0; }}\n"
                            "body {{ position: relative; width: {}px; height: {}px; overflow: hidden; }}\n"
                            "body * {{ margin: 0; padding: 0; border: 0 solid transparent; font-kerning: none; "
                            "font-variant-ligatures: none; font-synthesis: none; text-rendering: optimizeSpeed; }}\n"
                            "::-webkit-scrollbar {{ display: none; }}\n"
                            "</style></head><body>\n",
                            number(viewport.w), number(viewport.h));
        return page + body + "</body></html>\n";
    }

private:
    /// Writes the element and what is in it; `hidden` says whether an ancestor takes it out of CSS layout.
    void writeElement(Element& element, std::string& out, bool isRoot, bool hidden) {
        const ComputedStyle& style = styleOf(element);
        const BoxStyle& box = style.box;
        const std::string& tag = element.GetTagName();
        // The flag is a copy handed down to the children, so everything below an undisplayed
        // element is marked as hidden as well, whatever its own display says.
        hidden = hidden || box.display == Display::None;
        const std::optional<SizeF> natural = element.naturalSize();
        // A box with a natural size and no shape, such as a text field, becomes a picture that has only a width, and
        // the height that the engine gives it where the style leaves the height to it.
        const bool hasShape = element.keepsAspectRatio();
        // An `img` cannot hold children, so a box with a natural size that has some is written as
        // a `div`, with that size in its style.
        const bool isImage = natural && !element.HasChildNodes();

        std::string css = boxCss(element, isRoot);
        css += textCss(style);
        // Comes after `boxCss`, which has already written "auto" for these sides: of two
        // declarations of one property the later wins. A childless picture with a shape needs none
        // of this, as its SVG source carries both sides.
        if (natural && (!hasShape || !isImage))
            css += sizedByNatureCss(box, *natural, hasShape);

        std::string attributes;
        if (!element.GetId().empty())
            attributes += fmt::format(" data-vid=\"{}\"", escape(element.GetId()));
        // The `g` format keeps six significant digits, so 1234.567 is written as 1234.57; a
        // comparison of boxes has to allow for that.
        attributes += fmt::format(" data-box=\"{:g} {:g} {:g} {:g}\"", element.GetAbsoluteLeft(),
                                  element.GetAbsoluteTop(), element.GetOffsetWidth(), element.GetOffsetHeight());
        // Only one reason is written, and the order decides which: a frame inside a hidden element
        // is reported as hidden.
        if (hidden)
            attributes += " data-skip=\"hidden\"";
        else if (natural && !isImage && hasShape)
            attributes += " data-skip=\"image with children\"";
        else if (element.GetContentDocument())
            attributes += " data-skip=\"frame\"";
        attributes += fmt::format(" data-tag=\"{}\"", escape(tag));

        // The source is an empty SVG that exists only for its size. It stands within a
        // double-quoted attribute, so its own attributes use single quotes and its angle brackets
        // are percent-encoded.
        if (isImage) {
            const std::string height = hasShape ? fmt::format(" height='{}'", number(natural->h)) : "";
            out += fmt::format("<img{} style=\"{}\" src=\"data:image/svg+xml,%3Csvg xmlns='http://www.w3.org/2000/svg' "
                               "width='{}'{}%3E%3C/svg%3E\">",
                               attributes, css, number(natural->w), height);
            return;
        }
        // A line break gets its attributes but no style, and its children are not visited.
        if (tag == "br") {
            out += fmt::format("<br{}>", attributes);
            return;
        }
        out += fmt::format("<div{} style=\"{}\">", attributes, css);
        writeChildren(element, out, hidden);
        out += "</div>";
    }

    // A node that is not an element is cast to a text node unchecked, so a further kind of node
    // would need its own branch here.
    void writeChildren(Element& element, std::string& out, bool hidden) {
        for (const Ref<Node>& node : element.nodes()) {
            if (Element* child = node->asElement())
                writeElement(*child, out, false, hidden);
            else
                out += escape(static_cast<const TextNode&>(*node).text());
        }
    }

    std::string boxCss(Element& element, bool isRoot) {
        const BoxStyle& box = styleOf(element).box;
        std::string css;
        const auto add = [&](std::string_view name, std::string_view value) {
            css += fmt::format("{}: {}; ", name, value);
        };
        // An inline element that holds a block is a block here.
        const bool isBlockInline = box.display == Display::Inline && layout::roleOf(element) == layout::Role::Block;
        add("display", isBlockInline ? "block" : keyword(kDisplays, box.display));
        // A copy, because the root's insets are changed below and the computed style must stay as
        // it is.
        Sides<Length> inset = box.inset;
        std::string_view position = "static";
        // The engine's `Fixed` is written as "absolute"; only `DeviceAbsolute` becomes the
        // browser's "fixed".
        switch (box.position) {
        case Position::Static: break;
        case Position::Relative: position = "relative"; break;
        case Position::Absolute:
        case Position::Fixed: position = "absolute"; break;
        case Position::DeviceAbsolute: position = "fixed"; break;
        }
        if (isRoot) {
            // The root is placed in the window as an absolute box that spans its width unless told otherwise.
            if (!box.isAbsolute()) {
                // The left side stays auto only when the right side and the width are both given,
                // as with right 20px and width 300px, where the box hangs from the right.
                // Otherwise its pixel and percentage values are written. This must run before the
                // next line, which clears the right side's flag that it reads.
                inset.left.isAuto = inset.left.isAuto && !inset.right.isAuto && !box.width.isAuto;
                inset.right.isAuto = false;
            }
            position = "absolute";
        }
        add("position", position);
        add("top", length(inset.top));
        add("right", length(inset.right));
        add("bottom", length(inset.bottom));
        add("left", length(inset.left));
        if (box.isFloat())
            add("float", keyword(kFloats, box.floating));
        if (box.clear != Side::None)
            add("clear", keyword(kFloats, box.clear));
        const bool scrolls = box.scrollMode != Axes::Auto && box.scrollMode != Axes::None;
        // CSS turns `visible` on one axis into `auto` when the other axis is hidden. A clip on
        // either axis is therefore written as hidden on both.
        const bool clipsX = box.overflowX != Overflow::Visible || scrolls;
        const bool clipsY = box.overflowY != Overflow::Visible || scrolls;
        add("overflow-x", clipsX || clipsY ? "hidden" : "visible");
        add("overflow-y", clipsX || clipsY ? "hidden" : "visible");
        add("box-sizing", box.sizing == BoxSizing::BorderBox ? "border-box" : "content-box");
        add("vertical-align", keyword(kVerticalAligns, box.verticalAlign));
        // Browsers also align blocks and absolute boxes by these, which the engine does not: they are written only
        // where they speak of flex layout.
        if (box.isFlex()) {
            add("flex-direction", box.direction == FlexDirection::Column ? "column" : "row");
            add("flex-wrap", box.wrap == FlexWrap::Wrap ? "wrap" : "nowrap");
            add("justify-content", keyword(kJustify, box.justify));
            // CSS has no "auto" for `align-items`, so it is written as the initial behaviour,
            // stretch. `align-self` below does know the word and keeps it.
            add("align-items", box.alignItems == Align::Auto ? "stretch" : keyword(kAlign, box.alignItems));
            add("align-content", keyword(kAlignContent, box.alignContent));
            add("row-gap", length(box.rowGap));
            add("column-gap", length(box.columnGap));
        }
        // These speak of the element as a flex item, so the parent's style decides, not its own.
        // An absolute box is left out because it takes no part in the parent's flex layout.
        if (element.parent() && styleOf(*element.parent()).box.isFlex() && !box.isAbsolute()) {
            add("align-self", keyword(kAlign, box.alignSelf));
            add("flex-grow", number(box.grow));
            add("flex-shrink", number(box.shrink));
            add("flex-basis", length(box.basis));
        }
        add("width", length(box.width));
        add("height", length(box.height));
        add("min-width", length(box.minWidth));
        add("min-height", length(box.minHeight));
        // "auto" is not a valid maximum in CSS, where the word for no limit is "none".
        add("max-width", box.maxWidth.isAuto ? "none" : length(box.maxWidth));
        add("max-height", box.maxHeight.isAuto ? "none" : length(box.maxHeight));
        add("margin", fmt::format("{} {} {} {}", length(box.margin.top), length(box.margin.right),
                                  length(box.margin.bottom), length(box.margin.left)));
        add("padding", fmt::format("{} {} {} {}", length(box.padding.top), length(box.padding.right),
                                   length(box.padding.bottom), length(box.padding.left)));
        add("border-width", fmt::format("{}px {}px {}px {}px", number(box.border.top), number(box.border.right),
                                        number(box.border.bottom), number(box.border.left)));
        // Borders of style `none` have a computed width of zero, which would shrink the box.
        add("border-style", "solid");
        return css;
    }

    std::string textCss(const ComputedStyle& style) {
        const TextStyle& text = style.text;
        const std::string file = fontFileOf(text);
        const gfx::Typeface font = cascade::fontOf(style);
        // Skips a font of size zero, which would divide by zero. The first size met for a file
        // sets its fractions; later ones leave the entry alone.
        if (font.size() > 0)
            _faces.try_emplace(file, font.ascent() / font.size(), font.descent() / font.size());
        // Browsers round the font's own line height to whole pixels; the engine's figure is written out instead.
        const std::string lineHeight = number(cascade::lineHeightOf(style, font)) + "px";
        // The family is in single quotes because the whole style stands within a double-quoted
        // attribute.
        return fmt::format("font-family: 'v-{}'; font-size: {}px; line-height: {}; text-align: {}; "
                           "white-space: {}; overflow-wrap: {}; ",
                           file, number(text.size), lineHeight, keyword(kTextAlign, text.align),
                           keyword(kWhiteSpace, text.whiteSpace), keyword(kOverflowWrap, text.overflowWrap));
    }

    /// The natural height of a box that has no natural shape, and the whole natural size of one that holds children.
    static std::string sizedByNatureCss(const BoxStyle& box, SizeF natural, bool hasShape) {
        // Writes one side, or nothing where the style gives that side itself. A content box takes
        // the natural size as it is; a border box must also make room for padding and border. A
        // natural width of 100 with 4px padding on each side and 2px of border in total sums to
        // 110px.
        const auto side = [&](std::string_view name, const Length& given, double size, const Length& before,
                              const Length& after, double frame) {
            if (!given.isAuto)
                return std::string();
            if (box.sizing == BoxSizing::ContentBox)
                return fmt::format("{}: {}px; ", name, number(size));
            return fmt::format("{}: calc({}px + {} + {} + {}px); ", name, number(size), length(before), length(after),
                               number(frame));
        };
        const std::string width =
            hasShape ? side("width", box.width, natural.w, box.padding.left, box.padding.right, box.border.horizontal())
                     : std::string();
        return width +
               side("height", box.height, natural.h, box.padding.top, box.padding.bottom, box.border.vertical());
    }

    // Ascent and descent as fractions of the font size, by font file. The map is sorted, so the
    // font rules come out in the same order on each run.
    std::map<std::string, std::pair<double, double>> _faces;
};

} // namespace

std::string exportHtml(rml::Document& document) {
    return Exporter().run(document);
}

} // namespace veldrane::viewer
