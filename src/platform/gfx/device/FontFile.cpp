/*
 * Measures characters and draws them into shared atlas pages, with SDL_ttf reading the fonts. A
 * request is answered from a cache if it can be; otherwise the font that provides the character is
 * looked up, the asked one or a fallback, and that one measures or draws it. Open fonts, the
 * fallback order and the atlas sit in one process-wide library, so adding a fallback or filling
 * the atlas through one font affects the others. No lock is taken, so calls must not overlap
 * between threads.
 */
#include "platform/gfx/device/FontFile.h"

#include "base/Errors.h"
#include "platform/gfx/device/Surface.h"

#include <SDL_ttf.h>

#include <algorithm>
#include <tuple>

namespace veldrane::gfx {
namespace {

// Lengths read at this size are divided by it, so rounding by one pixel is an error of 1/2048 em,
// about 0.05 pixels in text of 100 pixels.
constexpr int kMetricsSize = 2048;
constexpr int kPageSide = 512;
// Together 24 pages hold some 6.3 million pixels. Needing one more makes the atlas forget its
// glyphs.
constexpr int kMaxPages = 24;

constexpr const char* kFontDirectories[] = {"/usr/share/fonts/truetype/dejavu/", "/usr/share/fonts/dejavu-sans-fonts/",
                                            "/usr/share/fonts/dejavu/", "/usr/share/fonts/TTF/"};
/// Used if they are installed, for the scripts that DejaVu lacks.
constexpr const char* kSystemFallbacks[] = {"/usr/share/fonts/opentype/noto/NotoSansCJK-Regular.ttc",
                                            "/usr/share/fonts/truetype/droid/DroidSansFallbackFull.ttf",
                                            "/usr/share/fonts/truetype/ancient-scripts/Symbola_hint.ttf"};

/// Packs glyph pictures into pages, shelf by shelf.
class Atlas {
public:
    using Key = std::tuple<const FontFile*, int, char32_t>;

    const Glyph* find(const Key& key) const {
        const auto entry = _glyphs.find(key);
        return entry == _glyphs.end() ? nullptr : &entry->second;
    }

    // A std::map does not move its entries, so the reference holds until the map is cleared or
    // replaced.
    const Glyph& remember(const Key& key, Glyph glyph) { return _glyphs[key] = std::move(glyph); }

    /// Copies a part of `picture`, with a clear pixel all around it.
    Glyph place(const Image& picture, const PixelRect& ink) {
        // The clear border adds a pixel on each side: ink of 10 by 14 takes 12 by 16. Ink over 510
        // pixels either way gets no place, and its glyph has a null page.
        const int width = ink.right - ink.left + 2;
        const int height = ink.bottom - ink.top + 2;
        if (width > kPageSide || height > kPageSide)
            return {};
        makeRoom(width, height);
        // Only alpha is copied. Pages start out white at zero opacity, so the colour stays white
        // up to and beyond the glyph's edge.
        for (int y = ink.top; y < ink.bottom; ++y) {
            for (int x = ink.left; x < ink.right; ++x)
                _page->image.at(_x + 1 + x - ink.left, _y + 1 + y - ink.top).a = picture.at(x, y).a;
        }
        _page->changed({_x, _y, _x + width, _y + height});
        // The source includes the border, so the offset starts one pixel left of and above the
        // ink.
        Glyph glyph{
            .page = _page, .source = RectF(_x, _y, width, height), .offset = Vector2f(ink.left - 1, ink.top - 1)};
        _x += width;
        _shelfHeight = std::max(_shelfHeight, height);
        return glyph;
    }

private:
    // Leaves the position at a free spot of that size. With a shelf 20 high at the top, a picture
    // 30 wide at x 490 would end at 520, past 512, so it goes to x 0, y 20.
    void makeRoom(int width, int height) {
        if (_x + width > kPageSide) {
            _y += _shelfHeight;
            _x = _shelfHeight = 0;
        }
        if (_page && _y + height <= kPageSide)
            return;
        if (++_pageCount > kMaxPages) {
            // Glyphs share ownership of their pages, so a page lives on while a copied glyph still
            // holds it.
            _glyphs.clear();
            _pageCount = 1;
        }
        _page = std::make_shared<Bitmap>(Bitmap{.image = Image(kPageSide, kPageSide, kWhite.withOpacity(0))});
        _x = _y = _shelfHeight = 0;
    }

    std::map<Key, Glyph> _glyphs;
    std::shared_ptr<Bitmap> _page;
    int _pageCount = 0;
    int _x = 0;
    int _y = 0;
    int _shelfHeight = 0;
};

struct Library {
    Library() { TTF_Init(); }
    ~Library() {
        // Members are destroyed only after this body, so the fonts are closed here, while SDL_ttf
        // is still running.
        files.clear();
        TTF_Quit();
    }

    /// By path; null for a file that would not open.
    std::map<std::string, std::unique_ptr<FontFile>> files;
    std::map<std::string, FontFile*> installed;
    std::vector<FontFile*> addedFallbacks;
    Atlas atlas;
};

Library& library() {
    static Library instance;
    return instance;
}

FontFile* openInstalled(const std::string& name) {
    // A null result is remembered too, so a font that is not installed is searched for only once.
    const auto [entry, isNew] = library().installed.try_emplace(name);
    if (isNew) {
        for (const char* directory : kFontDirectories) {
            if (!entry->second)
                entry->second = FontFile::Open(directory + name + ".ttf");
        }
    }
    return entry->second;
}

/// Control characters, joiners, direction marks and variation selectors.
bool isInvisible(char32_t c) {
    return c < 0x20 || c == 0x7F || (c >= 0x200B && c <= 0x200F) || (c >= 0xFE00 && c <= 0xFE0F) || c == 0xFEFF;
}

/// Very large numbers are written with an emoji star, which the built-in fonts only have in its plain form.
char32_t plainForm(char32_t character) {
    return character == U'⭐' ? U'★' : character;
}

std::optional<PixelRect> inkOf(const Image& picture) {
    // Starts inside out, with right and bottom exclusive. The first inked pixel makes right at
    // least 1, so 0 at the end means that no ink was found.
    PixelRect ink{picture.width(), picture.height(), 0, 0};
    for (int y = 0; y < picture.height(); ++y) {
        for (int x = 0; x < picture.width(); ++x) {
            if (picture.at(x, y).a != 0)
                ink = {std::min(ink.left, x), std::min(ink.top, y), std::max(ink.right, x + 1), y + 1};
        }
    }
    return ink.right > 0 ? std::optional(ink) : std::nullopt;
}

} // namespace

void FontFile::FontCloser::operator()(TTF_Font* font) const {
    TTF_CloseFont(font);
}

FontFile* FontFile::Open(const std::string& path) {
    const auto [entry, isNew] = library().files.try_emplace(path);
    if (isNew) {
        // Two handles, so that changing the drawing size leaves the metrics one alone. If the
        // second fails to open, the first is closed and the path stays null.
        std::unique_ptr<TTF_Font, FontCloser> forMetrics(TTF_OpenFont(path.c_str(), kMetricsSize));
        if (TTF_Font* forDrawing = forMetrics ? TTF_OpenFont(path.c_str(), kMetricsSize) : nullptr)
            entry->second = std::make_unique<FontFile>(forMetrics.release(), forDrawing);
    }
    return entry->second.get();
}

FontFile& FontFile::BuiltIn(std::string_view family, FontStyle style) {
    const auto mentions = [&](std::string_view word) {
        const auto sameLetter = [](char a, char b) { return SDL_tolower(a) == b; };
        return std::search(family.begin(), family.end(), word.begin(), word.end(), sameLetter) != family.end();
    };
    // "sans-serif" contains both words and counts as sans.
    const bool serif = mentions("serif") && !mentions("sans");
    const std::string base = mentions("mono") ? "DejaVuSansMono" : serif ? "DejaVuSerif" : "DejaVuSans";
    const std::string weight = style.bold || mentions("bold") ? "Bold" : "";
    const std::string slant = !style.italic ? "" : serif ? "Italic" : "Oblique";
    // Slant is given up before weight: bold italic serif tries DejaVuSerif-BoldItalic, then
    // DejaVuSerif-Bold, then DejaVuSerif.
    for (const std::string& variant : {weight + slant, weight, std::string()}) {
        if (FontFile* file = openInstalled(variant.empty() ? base : base + "-" + variant))
            return *file;
    }
    throw ScriptError("The DejaVu fonts are not installed");
}

void FontFile::AddFallback(FontFile& fallback) {
    std::vector<FontFile*>& fallbacks = library().addedFallbacks;
    if (std::find(fallbacks.begin(), fallbacks.end(), &fallback) != fallbacks.end())
        return;
    fallbacks.push_back(&fallback);
    // Glyphs already drawn may have come from a later fallback, or from none, so they are drawn
    // afresh.
    library().atlas = {};
    for (const auto& [path, file] : library().files) {
        if (file)
            file->_otherAdvances.clear();
    }
}

// SDL_ttf gives the descent as a negative number, which is turned positive here.
FontFile::FontFile(TTF_Font* forMetrics, TTF_Font* forDrawing)
    : _forMetrics(forMetrics), _forDrawing(forDrawing), _ascent(1.0 * TTF_FontAscent(forMetrics) / kMetricsSize),
      _descent(-1.0 * TTF_FontDescent(forMetrics) / kMetricsSize) {
    TTF_SetFontHinting(forMetrics, TTF_HINTING_NONE);
    TTF_SetFontHinting(forDrawing, TTF_HINTING_LIGHT);
}

double FontFile::advance(char32_t character) {
    if (character < _asciiAdvances.size()) {
        std::optional<double>& known = _asciiAdvances[character];
        return known ? *known : known.emplace(measure(character));
    }
    // Measuring must not add to this map, as a rehash would invalidate the entry.
    const auto [entry, isNew] = _otherAdvances.try_emplace(character);
    if (isNew)
        entry->second = measure(plainForm(character));
    return entry->second;
}

const Glyph& FontFile::glyph(char32_t character, int pixelSize) {
    character = plainForm(character);
    const Atlas::Key key{this, pixelSize, character};
    Atlas& atlas = library().atlas;
    if (const Glyph* known = atlas.find(key))
        return *known;
    // The picture is drawn before it is entered, so it survives if placing it clears the atlas.
    // The key names the font asked, not the provider, so a hit needs no search.
    return atlas.remember(key,
                          isInvisible(character) ? Glyph() : providerOf(character).rasterize(character, pixelSize));
}

// System fallbacks are opened only when the earlier candidates lack the character. If none has it,
// this font is used after all.
FontFile& FontFile::providerOf(char32_t character) {
    const auto provides = [&](const FontFile* file) {
        return file && TTF_GlyphIsProvided32(file->_forMetrics.get(), character) != 0;
    };
    if (provides(this))
        return *this;
    for (FontFile* file : library().addedFallbacks) {
        if (provides(file))
            return *file;
    }
    if (FontFile* plain = openInstalled("DejaVuSans"); provides(plain))
        return *plain;
    for (const char* path : kSystemFallbacks) {
        if (FontFile* file = Open(path); provides(file))
            return *file;
    }
    return *this;
}

double FontFile::measure(char32_t character) {
    // Must come before the test for invisible characters, which would give a tab no width.
    if (character == '\t')
        return advance(' ');
    int pixels = 0;
    if (!isInvisible(character)) {
        TTF_GlyphMetrics32(providerOf(character)._forMetrics.get(), character, nullptr, nullptr, nullptr, nullptr,
                           &pixels);
    }
    return 1.0 * pixels / kMetricsSize;
}

Glyph FontFile::rasterize(char32_t character, int pixelSize) {
    TTF_Font* font = _forDrawing.get();
    // The size belongs to the provider's handle and must be set before the bearings and ascent
    // below are read.
    if (std::exchange(_drawingSize, pixelSize) != pixelSize)
        TTF_SetFontSize(font, pixelSize);
    const std::optional<Image> picture = takeSurface(TTF_RenderGlyph32_Blended(font, character, {255, 255, 255, 255}));
    const std::optional<PixelRect> ink = picture ? inkOf(*picture) : std::nullopt;
    if (!ink)
        return {};

    // The picture is a whole line high, and grows to the left and upwards for a glyph that overhangs.
    int leftBearing = 0;
    int top = 0;
    TTF_GlyphMetrics32(font, character, &leftBearing, nullptr, nullptr, &top, nullptr);
    Glyph glyph = library().atlas.place(*picture, *ink);
    // Makes the offset relative to the pen: with ink from row 4 and an ascent of 15, it is 3 - 15
    // = -12, the border row above the ink.
    glyph.offset -= Vector2f(std::max(-leftBearing, 0), std::max(TTF_FontAscent(font), top));
    return glyph;
}

} // namespace veldrane::gfx
