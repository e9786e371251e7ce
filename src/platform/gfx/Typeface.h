#pragma once

#include "base/math/Size.h"

#include <string>
#include <string_view>
#include <vector>

namespace veldrane::gfx {

class FontFile;

struct FontStyle {
    bool bold = false;
    bool italic = false;
};

/// One line of wrapped text.
struct TextLine {
    /// A part of the text that was wrapped, without the blanks or the line break at its end.
    std::string_view text;
    double width = 0;
};

/// A font at one size; cheap to copy. Text is UTF-8. Lengths are canvas pixels, grow in step with the size, and do not
/// depend on how large the window is. A character that the font lacks comes from a fallback font.
class Typeface {
public:
    /// `family` is a font file of the content. Any other name gives the built-in sans-serif font, or its monospaced
    /// or serif sibling if the name asks for one. `size` is the height of the em square.
    explicit Typeface(std::string_view family = {}, double size = 12, FontStyle style = {});

    /// Adds a font file to those in which missing characters are sought. False if it cannot be read.
    static bool AddFallback(const std::string& path);

    double size() const { return _size; }
    Typeface withSize(double size) const;
    /// From the baseline up, and from the baseline down; both are positive.
    double ascent() const;
    double descent() const;
    double lineHeight() const { return ascent() + descent(); }

    /// The width of the text on one line. That of two texts joined is the sum of theirs.
    double measure(std::string_view text) const;
    /// The size of the block that `wrap` gives.
    SizeF measure(std::string_view text, double maxWidth) const;
    /// The length in bytes of the longest run of whole characters at the start of `text` that fits in `width`.
    std::size_t fit(std::string_view text, double width) const;
    /// Breaks at "\n", after blanks and hyphens, around ideographs, and inside a word that is too long for a line of
    /// its own. A `maxWidth` of 0 or less breaks at "\n" only. There is always at least one line.
    std::vector<TextLine> wrap(std::string_view text, double maxWidth) const;

    bool operator==(const Typeface&) const = default;

private:
    friend class Canvas;

    FontFile* _file;
    double _size;
};

} // namespace veldrane::gfx
