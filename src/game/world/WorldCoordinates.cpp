/*
 * Converts between map places and the text players write for them, and opens the map at such a
 * place. GetCoordinationFromText walks through the text and tries two readers at each position,
 * one for labelled parts and one for numbers split by colons, and returns the first match. Both
 * readers use the same number parser, which moves a shared position forward as it consumes digits.
 * The link builder relies on this search and on the count of parts it reports.
 */
#include "game/world/WorldCoordinates.h"

#include "framework/scene/navigation/DocumentStack.h"
#include "game/world/WorldScene.h"
#include "game/world/WorldUtils.h"

#include <cctype>
#include <fmt/core.h>

namespace veldrane::WorldUtils {

namespace {

bool isDigit(char c) {
    return std::isdigit(static_cast<unsigned char>(c)) != 0;
}

/// Reads a number at `at`, moving past it; none without a digit there.
std::optional<int> number(std::string_view text, std::size_t& at) {
    // At most six digits are read, so the value stays within 999999 and fits an int. A seventh
    // digit rejects the whole number instead of cutting it short.
    const std::size_t start = at;
    long long value = 0;
    while (at < text.size() && isDigit(text[at]) && at - start < 6)
        value = value * 10 + (text[at++] - '0');
    if (at == start || (at < text.size() && isDigit(text[at])))
        return std::nullopt;
    return static_cast<int>(value);
}

// Moves `at` only on a match, past the letter, the colon and any blanks after it. The letter is
// compared in upper case, so `letter` must be passed as a capital.
bool letterAt(std::string_view text, std::size_t& at, char letter) {
    if (at + 1 < text.size() && std::toupper(static_cast<unsigned char>(text[at])) == letter && text[at + 1] == ':') {
        at += 2;
        while (at < text.size() && text[at] == ' ')
            ++at;
        return true;
    }
    return false;
}

/// "K:1 X:2 Y:3", in that order, with blanks between.
std::optional<TextCoordinates> labelled(std::string_view text, std::size_t at) {
    TextCoordinates found;
    const char letters[] = {'K', 'X', 'Y'};
    int* fields[] = {&found.k, &found.x, &found.y};
    for (int part = 0; part < 3; ++part) {
        // Each part is tried on a copy of the position. If the label or its number is missing, the
        // loop stops and the parts read so far are kept.
        std::size_t here = at;
        while (part > 0 && here < text.size() && (text[here] == ' ' || text[here] == ','))
            ++here;
        if (!letterAt(text, here, letters[part]))
            break;
        const std::optional<int> value = number(text, here);
        if (!value)
            break;
        *fields[part] = *value;
        found.parts = part + 1;
        at = here;
    }
    if (found.parts == 0)
        return std::nullopt;
    return found;
}

/// "1:2:3" (or "2:3"), not inside a longer run of digits.
std::optional<TextCoordinates> colons(std::string_view text, std::size_t at, bool excludeTimeFormat) {
    // Stops a match from starting inside a longer run. Once "12:30:15" is refused as a time, the
    // search cannot come back and take "2:30:15" or "30:15" from it.
    if (at > 0 && (isDigit(text[at - 1]) || text[at - 1] == ':'))
        return std::nullopt;
    std::vector<int> values;
    std::size_t here = at;
    while (values.size() < 3) {
        const std::optional<int> value = number(text, here);
        if (!value)
            break;
        values.push_back(*value);
        if (here >= text.size() || text[here] != ':' || values.size() == 3)
            break;
        ++here;
    }
    if (values.size() < 2)
        return std::nullopt;
    // A time of day has minutes (and seconds) of two digits each, all under 60.
    if (excludeTimeFormat && values[0] < 24 && values[1] < 60 && (values.size() < 3 || values[2] < 60))
        return std::nullopt;
    // Two numbers are read as X and Y, and `k` stays 0, so callers must look at `parts` before
    // using the province.
    if (values.size() == 2)
        return TextCoordinates{.x = values[0], .y = values[1], .parts = 2};
    return TextCoordinates{.k = values[0], .x = values[1], .y = values[2], .parts = 3};
}

} // namespace

std::string getCoordinateString(int province_id, int chunk_id, int tile_id) {
    const auto [x, y] = getTileCoordsVisualXY(chunk_id, tile_id);
    return fmt::format("K:{} X:{} Y:{}", province_id, x, y);
}

std::optional<TextCoordinates> GetCoordinationFromText(std::string_view text, bool excludeTimeFormat) {
    for (std::size_t at = 0; at < text.size(); ++at) {
        if (std::toupper(static_cast<unsigned char>(text[at])) == 'K' || std::toupper(text[at]) == 'X')
            if (const std::optional<TextCoordinates> found = labelled(text, at); found && found->parts >= 2)
                return found;
        if (isDigit(text[at]))
            if (const std::optional<TextCoordinates> found = colons(text, at, excludeTimeFormat))
                return found;
    }
    return std::nullopt;
}

Markup getCoordinationHyperLink(std::string_view text) {
    const std::optional<TextCoordinates> found = GetCoordinationFromText(text, true);
    // A link needs all three parts, because two numbers alone do not name a province. Times are
    // excluded, so a clock time in chat does not become a link.
    if (!found || found->parts < 3)
        return markup("<span>{}</span>", text);
    // The shown place is written from the parsed numbers, so differing spellings get the same
    // form.
    return markup("<span class='coord_link' data-k='{}' data-x='{}' data-y='{}'>K:{} X:{} Y:{}</span>", found->k,
                  found->x, found->y, found->k, found->x, found->y);
}

void moveToLocation(int province, int x, int y) {
    // Players use X and Y across a province, while the scene is opened by chunk and tile ids,
    // hence the conversion before the pages are closed.
    const ChunkAndTile ids = ConvertXYToTileIds(x, y);
    closeNavStack();
    WorldScene::OpenTo(TileLocation{province, ids.chunk_id, ids.tile_id});
}

} // namespace veldrane::WorldUtils
