#pragma once

#include "platform/gfx/Typeface.h"
#include "platform/gfx/device/Backend.h"

#include <array>
#include <unordered_map>

struct _TTF_Font;

namespace veldrane::gfx {

/// Where the picture of one character lies in the atlas.
struct Glyph {
    /// Null for a character that leaves no ink.
    std::shared_ptr<Bitmap> page;
    RectF source;
    /// From the pen on the baseline to the picture's top left corner.
    Vector2f offset;
};

/// One font file. Font files stay open for the life of the process; lengths are fractions of the em.
class FontFile {
public:
    /// Null when the file is not a font.
    static FontFile* Open(const std::string& path);
    /// The installed font that comes closest to a family name. Throws when none is installed.
    static FontFile& BuiltIn(std::string_view family, FontStyle style);
    static void AddFallback(FontFile& fallback);

    FontFile(_TTF_Font* forMetrics, _TTF_Font* forDrawing);

    double ascent() const { return _ascent; }
    double descent() const { return _descent; }
    double advance(char32_t character);
    /// The character drawn in white, with an em of that many pixels. Valid until the next call on any font.
    const Glyph& glyph(char32_t character, int pixelSize);

private:
    struct FontCloser {
        void operator()(_TTF_Font* font) const;
    };

    /// This font or the first fallback that has the character.
    FontFile& providerOf(char32_t character);
    double measure(char32_t character);
    Glyph rasterize(char32_t character, int pixelSize);

    /// Open at a size so large that whole pixels are exact enough.
    std::unique_ptr<_TTF_Font, FontCloser> _forMetrics;
    std::unique_ptr<_TTF_Font, FontCloser> _forDrawing;
    int _drawingSize = 0;
    double _ascent;
    double _descent;
    std::array<std::optional<double>, 128> _asciiAdvances;
    std::unordered_map<char32_t, double> _otherAdvances;
};

} // namespace veldrane::gfx
