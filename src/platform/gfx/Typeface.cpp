/*
 * Measures UTF-8 text and breaks it into lines from the advance that a font file gives for each
 * character. `wrap` cuts at line breaks first, then asks `fit` how much of the rest a line holds
 * and `firstLineLength` where in that it may end. Advances are scaled by the size only when used,
 * so typefaces of different sizes can share one font file.
 */
#include "platform/gfx/Typeface.h"

#include "base/Utf8.h"
#include "platform/gfx/device/FontFile.h"
#include "platform/storage/FileManager.h"

#include <algorithm>
#include <utility>

namespace veldrane::gfx {
namespace {

/// Lets text fit a width that was itself measured, whatever was rounded on the way.
constexpr double kSlack = 0.01;

FontFile& fileFor(std::string_view family, FontStyle style) {
    if (family.ends_with(".ttf") || family.ends_with(".otf")) {
        // A content file that is not found or does not open is no error here: its name goes on to
        // `BuiltIn` like any other.
        const std::optional<std::string> path = platform::FileManager::GetInstance().findContent(family);
        if (FontFile* file = path ? FontFile::Open(*path) : nullptr)
            return *file;
    }
    return FontFile::BuiltIn(family, style);
}

bool isIdeograph(char32_t c) {
    return (c >= 0x2E80 && c <= 0x9FFF) || (c >= 0xF900 && c <= 0xFAFF) || (c >= 0xFF00 && c <= 0xFFEF);
}

bool mayBreakBetween(char32_t before, char32_t after) {
    constexpr std::u32string_view kNeverFirst = U" .,!?:;)、。」』！），：；？";
    // Blanks are listed too, so a run of them stays whole and the break comes after the last. The
    // other marks may start a line only after a blank: "a )" can break before the bracket, "a)"
    // cannot.
    if (kNeverFirst.find(after) != kNeverFirst.npos)
        return before == ' ' && after != ' ';
    // A hyphen before a digit may be a minus sign: "well-known" breaks after it, "-5" does not.
    const bool afterHyphen = before == '-' && (after < '0' || after > '9');
    return before == ' ' || afterHyphen || isIdeograph(before) || isIdeograph(after);
}

/// The length of the first line of a paragraph, with its trailing blanks. `fitting` bytes are known to fit.
std::size_t firstLineLength(std::string_view paragraph, std::size_t fitting) {
    if (paragraph.empty())
        return 0;
    std::string_view rest = paragraph;
    const auto position = [&] { return paragraph.size() - rest.size(); };
    char32_t before = utf8::next(rest);
    // A line takes at least one character, and blanks may overhang it.
    fitting = paragraph.find_first_not_of(' ', std::max(fitting, position()));
    if (fitting == paragraph.npos)
        return paragraph.size();

    // With "hello world" and 7 bytes that fit, the break at 6 wins, as a blank precedes the "w".
    // "abcdefgh" with 3 that fit has no break and is cut at 3.
    std::size_t lastBreak = 0;
    while (position() <= fitting) {
        const std::size_t boundary = position();
        const char32_t after = utf8::next(rest);
        if (mayBreakBetween(std::exchange(before, after), after))
            lastBreak = boundary;
    }
    return lastBreak > 0 ? lastBreak : fitting;
}

} // namespace

Typeface::Typeface(std::string_view family, double size, FontStyle style)
    : _file(&fileFor(family, style)), _size(size) {}

bool Typeface::AddFallback(const std::string& path) {
    FontFile* file = FontFile::Open(path);
    if (file)
        FontFile::AddFallback(*file);
    return file != nullptr;
}

Typeface Typeface::withSize(double size) const {
    Typeface resized = *this;
    resized._size = size;
    return resized;
}

double Typeface::ascent() const {
    return _file->ascent() * _size;
}

double Typeface::descent() const {
    return _file->descent() * _size;
}

double Typeface::measure(std::string_view text) const {
    double width = 0;
    while (!text.empty())
        width += _file->advance(utf8::next(text));
    return width * _size;
}

SizeF Typeface::measure(std::string_view text, double maxWidth) const {
    SizeF size;
    for (const TextLine& line : wrap(text, maxWidth))
        size = {std::max(size.w, line.width), size.h + lineHeight()};
    return size;
}

std::size_t Typeface::fit(std::string_view text, double width) const {
    double used = 0;
    for (std::string_view rest = text; !rest.empty();) {
        const std::size_t start = text.size() - rest.size();
        used += _file->advance(utf8::next(rest)) * _size;
        // Gives the start of the character that overflows, so no UTF-8 sequence is cut in two.
        if (used > width + kSlack)
            return start;
    }
    return text.size();
}

std::vector<TextLine> Typeface::wrap(std::string_view text, double maxWidth) const {
    std::vector<TextLine> lines;
    // With `<=`, an empty text gives one empty line and "a\n" gives two, since `start` may equal
    // the size once.
    for (std::size_t start = 0; start <= text.size();) {
        std::string_view rest = text.substr(start, text.find('\n', start) - start);
        start += rest.size() + 1;
        do {
            const std::size_t length = maxWidth > 0 ? firstLineLength(rest, fit(rest, maxWidth)) : rest.size();
            std::string_view line = rest.substr(0, length);
            // In a line of blanks only, npos plus 1 wraps to 0 and leaves it empty. The width is
            // taken after the cut, as blanks may overhang.
            line = line.substr(0, line.find_last_not_of(" \r") + 1);
            lines.push_back({line, measure(line)});
            rest.remove_prefix(length);
        } while (!rest.empty());
    }
    return lines;
}

} // namespace veldrane::gfx
