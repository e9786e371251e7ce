/*
 * Breaks text and inline elements into lines between floats, and finds the least and the greatest
 * width such content can take. `Lines` first sizes the pieces, then takes turns filling a line and
 * placing it, while the current height, the inline elements still open and the floats that did not
 * fit carry over from line to line. Positions count from the container until `settle` walks the
 * pieces backwards and makes them relative to each parent. `lineWidths` adds up the same kind of
 * pieces without placing anything.
 */
#include "base/Utf8.h"
#include "platform/rml/layout/FloatList.h"
#include "platform/rml/layout/Pieces.h"
#include "platform/rml/style/Cascade.h"

#include <deque>

namespace veldrane::rml::layout {

namespace {

using Kind = Piece::Kind;

constexpr std::string_view kEllipsis = "\u2026";

/// How far something reaches above and below the baseline.
struct Reach {
    double above = 0, below = 0;

    double height() const { return above + below; }
    void include(Reach other) { *this = {std::max(above, other.above), std::max(below, other.below)}; }
};

// The line height is spread evenly round the font: an ascent of 12, a descent of 4, a font line
// height of 16 and a line height of 20 give 14 above and 6 below. A line height below the font's
// takes away instead.
Reach textReach(const Element& element) {
    const gfx::Typeface font = cascade::fontOf(styleOf(element));
    const double halfLeading = (cascade::lineHeightOf(styleOf(element), font) - font.lineHeight()) / 2;
    return {font.ascent() + halfLeading, font.descent() + halfLeading};
}

/// Pieces that stay on one line together.
struct Chunk {
    std::size_t end = 0;
    double width = 0;
    /// Without the blanks at its end, which may hang over the edge.
    double solidWidth = 0;
    bool hasContent = false;
};

// Takes at least the piece at `begin`, which must exist, so `fillLine` always gets on. A word of
// 40 and a blank of 5 make a width of 45 and a solid width of 40; a later word in the chunk makes
// the blank solid too.
Chunk chunkAt(std::span<const Piece> pieces, std::size_t begin) {
    Chunk chunk{begin};
    double hanging = 0;
    do {
        const Piece& piece = pieces[chunk.end++];
        chunk.width += piece.width;
        chunk.hasContent = chunk.hasContent || piece.makesLine();
        if (piece.kind == Kind::Space)
            hanging += piece.width;
        else if (piece.kind == Kind::Word || piece.kind == Kind::Atomic)
            hanging = 0;
        if (piece.kind == Kind::Break)
            break;
    } while (chunk.end < pieces.size() && !pieces[chunk.end].mayStartLine && pieces[chunk.end].kind != Kind::Float);
    chunk.solidWidth = chunk.width - hanging;
    return chunk;
}

/// Breaks pieces into lines. Until `settle`, all positions are in the coordinates of the container.
class Lines {
public:
    Lines(Element& container, Nodes nodes, const Area& area, FloatScope scope)
        : _container(container), _area(area), _scope(scope), _pieces(cutIntoPieces(container, nodes, area.width)),
          _strut(textReach(container)), _y(area.origin.y) {}

    ContentResult run() {
        // All boxes in the lines get their size first, because filling a line adds up widths
        // before anything is placed.
        for (Piece& piece : _pieces)
            prepare(piece);
        for (std::size_t begin = 0; begin < _pieces.size();) {
            const std::size_t end = fillLine(begin);
            const bool endsParagraph = end == _pieces.size() || _pieces[end - 1].kind == Kind::Break;
            placeLine(std::span(_pieces).subspan(begin, end - begin), endsParagraph);
            // `placeLine` has moved `_y` on, so these floats land below the line they did not fit
            // beside.
            for (Element* waiting : std::exchange(_waitingFloats, {}))
                placeFloat(*waiting);
            begin = end;
        }
        settle();
        return {_y - _area.origin.y, _baseline};
    }

private:
    struct OpenInline {
        Element* element;
        double left;
    };

    Metrics metricsOf(Element& element) const { return {element, _area.width, _area.percentBase()}; }

    SizeF outerSize(Element& element) const {
        const Sides<double> margin = metricsOf(element).margin;
        return boxOf(element).size + SizeF(margin.horizontal(), margin.vertical());
    }

    FloatList::Band wholeBand() const {
        return {_scope.origin.x + _area.origin.x, _scope.origin.x + _area.origin.x + _area.width};
    }

    // In the coordinates of the float list. The height of a line is not known before it is filled,
    // so the strut stands in for it.
    FloatList::Band band() const { return _scope.floats->narrow(wholeBand(), _scope.origin.y + _y, _strut.height()); }

    void prepare(Piece& piece) {
        Element& element = *piece.element;
        if (piece.kind == Kind::Open) {
            Box& box = boxOf(element);
            // Placing lines only adds to these, so what an earlier layout left must go.
            box.runs.clear();
            box.fragments.clear();
            box.frame = metricsOf(element).frame;
        } else if (piece.kind == Kind::Atomic || piece.kind == Kind::Float) {
            const Metrics metrics = metricsOf(element);
            layoutBox(element, metrics.constraints(metrics.fittingWidth(_area.width)));
            // Needs the size that the layout above has just set. A float takes no width in the
            // line; it narrows the band instead.
            piece.width = piece.kind == Kind::Atomic ? outerSize(element).w : 0;
        }
    }

    /// Returns where the next line begins.
    std::size_t fillLine(std::size_t index) {
        double used = 0;
        bool hasContent = false;
        while (index < _pieces.size()) {
            if (_pieces[index].kind == Kind::Float) {
                Element& element = *_pieces[index++].element;
                // A float also waits behind one that waits already, which keeps them in order.
                // Before any content it is placed at once, whatever its width.
                const bool fits = _waitingFloats.empty() && used + outerSize(element).w <= band().width() + kTolerance;
                !hasContent || fits ? placeFloat(element) : _waitingFloats.push_back(&element);
                continue;
            }
            const Chunk chunk = chunkAt(_pieces, index);
            // What makes no line, such as an empty inline element, stays at the end of this one whatever the room:
            // the blanks before it hang over the edge as they would without it.
            const bool overflows = used + chunk.solidWidth > band().width() + kTolerance;
            // Blanks at the end do not count: with 60 used of 100, a chunk of 45 with 40 solid
            // still fits. The first chunk with content stays however wide it is, or no line could
            // take it. The band is asked for anew each time, as floats placed meanwhile may narrow
            // it.
            if (hasContent && chunk.hasContent && _pieces[index].mayStartLine && overflows)
                break;
            if (!hasContent && chunk.hasContent) {
                const SizeF size(chunk.solidWidth, _strut.height());
                // The first content decides where the line stands: it moves down to where the
                // floats leave room for it.
                _y = _scope.floats->findRoom(wholeBand(), _scope.origin.y + _y, size) - _scope.origin.y;
            }
            used += chunk.width;
            hasContent = hasContent || chunk.hasContent;
            index = chunk.end;
            if (_pieces[index - 1].kind == Kind::Break)
                break;
        }
        return index;
    }

    void placeFloat(Element& element) {
        const BoxStyle& style = styleOf(element).box;
        const Sides<double> margin = metricsOf(element).margin;
        const double top = std::max(_scope.origin.y + _y, _scope.floats->bottom(style.clear));
        const PointF corner = _scope.floats->add(style.floating, outerSize(element), wholeBand(), top);
        // The list answers with the corner of the margin box in its own coordinates: (130, 40),
        // with a scope origin of (100, 10) and margins of 5, puts the box at (35, 35).
        boxOf(element).position = corner - _scope.origin + PointF(margin.left, margin.top);
    }

    // Blanks lose their text and width up to the first word or atomic box from either end; the
    // edges of inline elements in between are passed over. The pieces themselves stay in the line.
    static void dropOuterSpaces(std::span<Piece> line) {
        const auto drop = [](auto first, auto last) {
            for (; first != last && first->kind != Kind::Word && first->kind != Kind::Atomic; ++first) {
                if (first->kind == Kind::Space)
                    *first = {Kind::Space, first->element};
            }
        };
        drop(line.begin(), line.end());
        drop(line.rbegin(), line.rend());
    }

    Reach atomicReach(Element& element) const {
        // Half the height of a small letter, near enough for any font.
        constexpr double kMiddleOfText = 0.26;
        const BoxStyle& style = styleOf(element).box;
        const Box& box = boxOf(element);
        const double height = outerSize(element).h;
        // By default the lower margin edge stands on the baseline. With the middle alignment, a
        // height of 40 beside text of size 20 gives 25.2 above and 14.8 below.
        double above = height;
        if (style.verticalAlign == VerticalAlign::Middle)
            above = height / 2 + styleOf(*element.parent()).text.size * kMiddleOfText;
        else if (style.verticalAlign == VerticalAlign::TextTop)
            above = cascade::fontOf(styleOf(*element.parent())).ascent();
        else if (style.verticalAlign == VerticalAlign::TextBottom)
            above = height - cascade::fontOf(styleOf(*element.parent())).descent();
        else if (box.baseline && !style.clips() && !element.naturalSize())
            above = metricsOf(element).margin.top + *box.baseline;
        return {above, height - above};
    }

    Reach lineReach(std::span<const Piece> line) const {
        Reach reach = _strut;
        // Boxes aligned to the top or bottom of the line have no place relative to the baseline,
        // so they wait until the rest is known.
        double fromTop = 0, fromBottom = 0;
        // Every inline element on the line takes the height of its own font and line height, even with no text of
        // its own, and so do those that hold it.
        const Element* measured = &_container;
        const auto includeInlines = [&](Element* inner) {
            if (inner == measured)
                return;
            measured = inner;
            for (Element* element = inner; element && element != &_container; element = element->parent())
                reach.include(textReach(*element));
        };
        for (const Piece& piece : line) {
            if (piece.kind == Kind::Word || piece.kind == Kind::Open || piece.kind == Kind::Close)
                includeInlines(piece.element);
            else if (piece.kind == Kind::Atomic)
                includeInlines(piece.element->parent());
            if (piece.kind != Kind::Atomic)
                continue;
            switch (styleOf(*piece.element).box.verticalAlign) {
            case VerticalAlign::Top: fromTop = std::max(fromTop, outerSize(*piece.element).h); break;
            case VerticalAlign::Bottom: fromBottom = std::max(fromBottom, outerSize(*piece.element).h); break;
            default: reach.include(atomicReach(*piece.element));
            }
        }
        // From 12 above and 4 below, a top box of 30 makes it 18 below, and a bottom box of 35
        // then makes it 17 above, 35 in all.
        reach.below = std::max(reach.below, fromTop - reach.above);
        reach.above = std::max(reach.above, fromBottom - reach.below);
        return reach;
    }

    double lineStart(std::span<const Piece> line) const {
        const FloatList::Band room = band();
        double free = room.width();
        for (const Piece& piece : line)
            free -= piece.width;
        const TextAlign align = styleOf(_container).text.align;
        const double share = align == TextAlign::Center ? 0.5 : align == TextAlign::Right ? 1 : 0;
        // With a band from 35 to 235, a scope origin of 30 and pieces 120 wide, a centred line
        // starts at 5 + 40 = 45. A line that is too wide starts at the left edge whatever its
        // alignment.
        return room.left - _scope.origin.x + std::max(free, 0.0) * share;
    }

    /// A line wider than the box that clips it, where the box asks for an ellipsis, ends its text at the last
    /// character before which an ellipsis still fits, with the ellipsis; the text after it is not drawn.
    void ellipsize(std::span<Piece> line) {
        const BoxStyle& style = styleOf(_container).box;
        if (!style.ellipsis || style.overflowX == Overflow::Visible)
            return;
        const double room = band().width();
        double used = 0;
        for (const Piece& piece : line)
            used += piece.width;
        if (used <= room + kTolerance)
            return;
        used = 0;
        auto piece = line.begin();
        for (; piece != line.end(); ++piece) {
            if (piece->kind == Kind::Word || piece->kind == Kind::Space) {
                const gfx::Typeface font = cascade::fontOf(styleOf(*piece->element));
                const double free = room - used - font.measure(kEllipsis);
                // With a room of 100 and an ellipsis of 10, pieces of 50 and 5 pass; a word of 60
                // then finds 35 free and is cut to what fits there. A blank that does not fit
                // gives way to the ellipsis alone.
                if (piece->width > free + kTolerance) {
                    const std::string_view kept =
                        piece->kind == Kind::Word ? piece->text.substr(0, font.fit(piece->text, std::max(free, 0.0)))
                                                  : std::string_view();
                    // A deque does not move its strings when it grows at the end, so views into
                    // earlier ones stay valid.
                    const std::string& shown = _cutTexts.emplace_back(std::string(kept) + std::string(kEllipsis));
                    *piece = {Kind::Word, piece->element, shown, font.measure(shown)};
                    break;
                }
            }
            used += piece->width;
        }
        if (piece == line.end())
            return;
        // Later text becomes blanks without width, which `addText` skips; atomic boxes stay in the
        // line.
        for (++piece; piece != line.end(); ++piece)
            if (piece->kind == Kind::Word || piece->kind == Kind::Space)
                *piece = {Kind::Space, piece->element};
    }

    /// What a justified line adds to each blank between its words; nothing on a paragraph's last line.
    double justifiedSpace(std::span<const Piece> line, bool endsParagraph) const {
        if (endsParagraph || styleOf(_container).text.align != TextAlign::Justify)
            return 0;
        // A room of 200, pieces of 170 and three blanks give 10 to each. Blanks dropped at the
        // ends have no width and do not count.
        double free = band().width();
        int blanks = 0;
        for (const Piece& piece : line) {
            free -= piece.width;
            blanks += piece.kind == Kind::Space && piece.width > 0 ? 1 : 0;
        }
        return blanks > 0 && free > 0 ? free / blanks : 0;
    }

    void placeLine(std::span<Piece> line, bool endsParagraph) {
        // Goes first, since the ellipsis, the justification and the alignment all add up the
        // widths that are left.
        dropOuterSpaces(line);
        ellipsize(line);
        const bool hasContent = std::ranges::any_of(line, &Piece::makesLine);
        // A line without content gets no height, so `_y` stays where it is and the last baseline
        // holds.
        const Reach reach = hasContent ? lineReach(line) : Reach();
        const double baseline = _y + reach.above;
        const double spread = justifiedSpace(line, endsParagraph);
        double x = lineStart(line);
        for (OpenInline& open : _open)
            open.left = x;

        bool followsContent = false;
        for (const Piece& piece : line) {
            Element& element = *piece.element;
            switch (piece.kind) {
            case Kind::Word:
            case Kind::Space: addText(piece, {x, baseline}); break;
            case Kind::Open: _open.push_back({&element, x + metricsOf(element).margin.left}); break;
            case Kind::Close:
                addFragment(_open.back(), x + boxOf(element).frame.right, baseline, hasContent);
                _open.pop_back();
                break;
            case Kind::Atomic: placeAtomic(element, x, reach); break;
            case Kind::Absolute: noteStaticPosition(element, x, followsContent ? reach.height() : 0); break;
            case Kind::Break:
            case Kind::Float: break;
            }
            x += piece.width + (piece.kind == Kind::Space && piece.width > 0 ? spread : 0);
            followsContent = followsContent || piece.isContent();
        }
        // An element that does not end here gets a fragment up to the end of the line and stays
        // open for the next one.
        for (const OpenInline& open : _open)
            addFragment(open, x, baseline, hasContent);
        _y += reach.height();
        if (hasContent)
            _baseline = baseline;
    }

    static void addText(const Piece& piece, PointF origin) {
        if (piece.text.empty())
            return;
        auto& runs = boxOf(*piece.element).runs;
        // Text joins the last run only if it follows on the same baseline without a gap. A run at
        // 10 with a width of 50 takes text at 60; if justification moves that text to 64, a new
        // run begins.
        if (runs.empty() || runs.back().origin.y != origin.y ||
            std::abs(runs.back().origin.x + runs.back().width - origin.x) > kTolerance)
            runs.push_back({{}, origin});
        runs.back().text += piece.text;
        runs.back().width += piece.width;
    }

    static void addFragment(const OpenInline& open, double right, double baseline, bool hasHeight) {
        Box& box = boxOf(*open.element);
        const gfx::Typeface font = cascade::fontOf(styleOf(*open.element));
        const Reach reach = hasHeight ? Reach{font.ascent(), font.descent()} : Reach();
        // The font sets the height here, not the line height: a baseline of 40, an ascent of 12, a
        // descent of 4 and a frame of 3 above and below give a top of 25 and a height of 22.
        box.fragments.emplace_back(open.left, baseline - reach.above - box.frame.top, std::max(right - open.left, 0.0),
                                   reach.height() + box.frame.vertical());
    }

    void placeAtomic(Element& element, double x, Reach line) const {
        const VerticalAlign align = styleOf(element).box.verticalAlign;
        // In a line with 18 above the baseline and 12 below, a bottom box 20 high drops by 10, and
        // a box on the baseline with 12 above it drops by 6.
        const double drop = align == VerticalAlign::Top      ? 0
                            : align == VerticalAlign::Bottom ? line.height() - outerSize(element).h
                                                             : line.above - atomicReach(element).above;
        const Sides<double> margin = metricsOf(element).margin;
        boxOf(element).position = {x + margin.left, _y + drop + margin.top};
    }

    void noteStaticPosition(Element& element, double x, double dropIfBlock) const {
        const Display display = styleOf(element).box.display;
        const bool isInline = display == Display::Inline || display == Display::InlineBlock;
        // An inline element would stand where the line has got to; any other starts at the left
        // edge, below the line if content comes before it.
        boxOf(element).staticPosition = isInline ? PointF(x, _y) : PointF(_area.origin.x, _y + dropIfBlock);
    }

    /// Gives an inline element the bounds of its fragments, and moves its text and fragments into those.
    static void enclose(Box& box) {
        // There is at least one fragment, as `placeLine` adds one for each Close piece. Fragments
        // of 60 by 20 at (40, 0) and 30 by 20 at (0, 20) make a box of 100 by 40 at (0, 0).
        PointF least = box.fragments.front().pos, most = least;
        for (const RectF& fragment : box.fragments) {
            least = {std::min(least.x, fragment.left()), std::min(least.y, fragment.top())};
            most = {std::max(most.x, fragment.right()), std::max(most.y, fragment.bottom())};
        }
        for (RectF& fragment : box.fragments)
            fragment.pos -= least;
        for (TextRun& run : box.runs)
            run.origin -= least;
        box.position = least;
        box.extent = most - least;
        box.size = {box.extent.x, box.extent.y};
        box.isInline = true;
        // The size comes from the fragments, so a change inside must reach the parent.
        box.isIsolated = false;
    }

    /// Makes positions count from each element's own parent. Going backwards, a parent's turn comes after its
    /// children's.
    void settle() {
        for (auto piece = _pieces.rbegin(); piece != _pieces.rend(); ++piece) {
            Element& element = *piece->element;
            Box& box = boxOf(element);
            // On this walk the parent's Close piece has already given it its bounds, and its Open
            // piece is still to come, so its position counts from the container just as the
            // child's does.
            const auto parentCorner = [&] {
                return element.parent() == &_container ? PointF() : boxOf(*element.parent()).position;
            };
            if (piece->kind == Kind::Close)
                enclose(box);
            if (piece->kind == Kind::Absolute)
                box.staticPosition -= parentCorner();
            if (piece->kind == Kind::Open || piece->kind == Kind::Atomic || piece->kind == Kind::Float)
                place(element, box.position - parentCorner(), _area);
            // What the element holds has its final place by now, which `finishBox` needs for the
            // extent and for absolute elements.
            if (piece->kind == Kind::Open)
                finishBox(element);
        }
    }

    Element& _container;
    const Area& _area;
    FloatScope _scope;
    std::vector<Piece> _pieces;
    Reach _strut;
    double _y;
    std::optional<double> _baseline;
    std::vector<OpenInline> _open;
    std::vector<Element*> _waitingFloats;
    /// The texts of lines cut short, which the pieces point into until the runs have copied them.
    std::deque<std::string> _cutTexts;
};

} // namespace

namespace {

/// A word that may break anywhere needs no more room than its widest letter; any other, all of its own.
double leastWidthOf(const Piece& word) {
    const TextStyle& style = styleOf(*word.element).text;
    if (style.overflowWrap != OverflowWrap::Anywhere || !style.wraps())
        return word.width;
    const gfx::Typeface font = cascade::fontOf(styleOf(*word.element));
    double widest = 0;
    for (std::string_view rest = word.text; !rest.empty();) {
        const char* start = rest.data();
        utf8::next(rest);
        widest = std::max(widest, font.measure(std::string_view(start, rest.data())));
    }
    return widest;
}

} // namespace

// `scope` must carry a float list, even an empty one, as each line asks it for room.
ContentResult layoutLines(Element& container, Nodes nodes, const Area& area, FloatScope scope) {
    return Lines(container, nodes, area, scope).run();
}

WidthRange lineWidths(Element& container, Nodes nodes) {
    WidthRange widths;
    double line = 0, chunk = 0, hanging = 0;
    // Words of 40 and 60 with a blank of 5 between them give a least width of 60 and a greatest of
    // 105; if no line may start at the second word, both are 105.
    for (const Piece& piece : cutIntoPieces(container, nodes, std::nullopt)) {
        if (piece.kind == Kind::Space) {
            // Blanks wait for content behind them, so those at the end of a line are not counted.
            hanging += piece.width;
            continue;
        }
        const bool isFloat = piece.kind == Kind::Float;
        if (piece.kind == Kind::Break || (isFloat && styleOf(*piece.element).box.clear != Side::None))
            line = chunk = hanging = 0;
        const WidthRange own = isFloat || piece.kind == Kind::Atomic ? outerWidths(*piece.element)
                               : piece.kind == Kind::Word            ? WidthRange{leastWidthOf(piece), piece.width}
                                                                     : WidthRange{piece.width, piece.width};
        const double gap = piece.isContent() ? std::exchange(hanging, 0) : 0;
        line += gap + own.most;
        // A float stands beside the text, so it neither ends a chunk nor adds to one, though its
        // own least width counts below.
        if (!isFloat)
            chunk = piece.mayStartLine ? own.least : chunk + (chunk > 0 ? gap : 0) + own.least;
        widths = {std::max({widths.least, chunk, own.least}), std::max(widths.most, line)};
    }
    // Negative margins can make the whole line narrower than its widest piece, but content never fits in less than
    // its least width.
    return {widths.least, std::max(widths.most, widths.least)};
}

} // namespace veldrane::rml::layout
