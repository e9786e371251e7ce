/*
 * Answers questions about a dungeon floor from flat server fields such as room_8 and connection_8,
 * and counts chests and enemies over the floor plan. Coordinates pass through getIndex to a field
 * name, and getRoom, with its bounds check, is the base of the room queries. Width and height are
 * read through side, so a size out of range makes the rooms read as absent. The plan is JSON text,
 * decoded on demand and cached. CityExplorerDungeonLevel separately keeps the unlocked levels per
 * city.
 */
#include "game/modes/dungeon/model/DungeonPartyFloorInfo.h"

#include "base/Json.h"
#include "base/Log.h"
#include "game/city/City.h"

#include <array>
#include <fmt/core.h>

namespace veldrane {
namespace {

struct Letter {
    std::string_view code;
    std::string_view image;
};
constexpr std::array<Letter, 5> kEntityImages = {{{"B", "ed_minimap_boss.png"},
                                                  {"M", "ed_minimap_enemy.png"},
                                                  {"C", "ed_minimap_chest.png"},
                                                  {"I", "ed_minimap_entrance.png"},
                                                  {"O", "ed_minimap_exit.png"}}};

std::optional<int> hexDigit(std::string_view text) {
    if (text.size() != 1)
        return std::nullopt;
    const char digit = text[0];
    if (digit >= '0' && digit <= '9')
        return digit - '0';
    if (digit >= 'a' && digit <= 'f')
        return digit - 'a' + 10;
    return std::nullopt;
}

struct Tally {
    int chests = 0;
    int enemies = 0;
};

// A chest wins over an enemy: "CM" adds one chest and no enemy. With enemyCountsAsChest an "M"
// room adds one to both totals. The letters are searched for anywhere in the text, unlike the
// exact match in EntityImageOf.
void classify(std::string_view room, bool enemyCountsAsChest, Tally& counts) {
    if (room.find('C') != std::string_view::npos) {
        ++counts.chests;
    } else if (room.find('B') != std::string_view::npos || room.find('M') != std::string_view::npos) {
        ++counts.enemies;
        counts.chests += enemyCountsAsChest;
    }
}

struct LevelState {
    bool forceSync = true;
};

} // namespace

std::optional<int> DungeonPartyFloorInfo::side(Key key) const {
    const std::optional<int> rooms = optionalInteger(key);
    return rooms && *rooms >= 1 && *rooms <= kLongestSide ? rooms : std::nullopt;
}

bool DungeonPartyFloorInfo::_update(const Delta& what) {
    if (!SyncedRecord::_update(what))
        return false;
    // Looks only at sides named in this delta, so a bad size is reported when it arrives and not
    // on every later update.
    const auto oversized = [&](Key key) { return what.has(key) && optionalInteger(key) && !side(key); };
    if (oversized("width"_k) || oversized("height"_k))
        log::warning("The server sized a dungeon floor %s by %s rooms, where a side has from 1 to %d; it is shown "
                     "without rooms",
                     field("width"_k).text(), field("height"_k).text(), kLongestSide);
    return true;
}

std::int64_t DungeonPartyFloorInfo::getIndex(int x, int y) const {
    // On a floor 5 rooms wide, x 2 and y 1 give 5 × 1 + 2 + 1 = 8, hence room_8. The 64-bit factor
    // comes first so that the product is not computed in int.
    return std::int64_t{optionalInteger("width"_k).value_or(0)} * y + x + 1;
}

std::optional<std::string> DungeonPartyFloorInfo::getRoom(int x, int y) const {
    const std::optional<int> w = width();
    const std::optional<int> h = height();
    if (!w || !h || x < 0 || x >= *w || y < 0 || y >= *h)
        return std::nullopt;
    return optionalText(fmt::format("room_{}", getIndex(x, y)));
}

bool DungeonPartyFloorInfo::hasRoom(int x, int y) const {
    const std::optional<std::string> room = getRoom(x, y);
    return room && !room->empty();
}

std::optional<std::string> DungeonPartyFloorInfo::getConnection(int x, int y) const {
    return optionalText(fmt::format("connection_{}", getIndex(x, y)));
}

std::string DungeonPartyFloorInfo::getConnectionHex(int x, int y) const {
    const std::optional<int> digit = hexDigit(getConnection(x, y).value_or(""));
    std::string form = "0000";
    // The highest bit is written first: "a" is 10, binary 1010, so north and west are open.
    // Without a valid digit the loop does not run.
    for (int bit = 0; digit && bit < 4; ++bit)
        form[static_cast<std::size_t>(bit)] = (*digit >> (3 - bit)) & 1 ? '1' : '0';
    return form;
}

std::string DungeonPartyFloorInfo::getRoomConnectionImage(int x, int y) const {
    return "ed_minimap_" + getConnectionHex(x, y) + ".png";
}

std::optional<std::string> DungeonPartyFloorInfo::getRoomEntityImage(int x, int y) const {
    const std::string_view image = EntityImageOf(getRoom(x, y).value_or(""));
    return image.empty() ? std::nullopt : std::optional<std::string>(image);
}

std::string_view DungeonPartyFloorInfo::EntityImageOf(std::string_view room) {
    for (const Letter& letter : kEntityImages) {
        if (room == letter.code)
            return letter.image;
    }
    return {};
}

bool DungeonPartyFloorInfo::isBossRoom(int x, int y) const {
    return getRoom(x, y) == "B";
}

bool DungeonPartyFloorInfo::hasConnection(int x, int y, std::string_view dir) const {
    // The order must match the characters of getConnectionHex, because the position found here
    // indexes that string: W is at 2, its third character.
    constexpr std::string_view kSides = "NSWE";
    const std::size_t side = dir.size() == 1 ? kSides.find(dir[0]) : std::string_view::npos;
    if (side == std::string_view::npos || !hasRoom(x, y))
        return false;
    return getConnectionHex(x, y)[side] == '1';
}

DungeonPartyFloorInfo::Exit DungeonPartyFloorInfo::getExit() const {
    const std::optional<int> w = width();
    const std::optional<int> h = height();
    if (!w || !h)
        return {};
    for (int x = 0; x < *w; ++x) {
        for (int y = 0; y < *h; ++y) {
            if (getRoom(x, y) == "O")
                return {.found = true, .x = x, .y = y};
        }
    }
    return {};
}

const Value& DungeonPartyFloorInfo::decodedMap() const {
    const std::string source = text("map_data"_k);
    // _isDecoded marks the first call, when an empty source would already equal the initial
    // _decodedFrom. A failed decode is stored as an empty Value, so bad text is not parsed again
    // until it changes.
    if (!_isDecoded || source != _decodedFrom) {
        _decoded = json::decode(source).value_or(Value());
        _decodedFrom = source;
        _isDecoded = true;
    }
    return _decoded;
}

DungeonPartyFloorInfo::Remaining DungeonPartyFloorInfo::getRemaining(bool enemyCountsAsChest) const {
    if (!has("map_data"_k))
        return {};
    const Value& plan = decodedMap();
    const std::optional<int> w = plan["w"_k].optionalInteger();
    const std::optional<int> h = plan["h"_k].optionalInteger();
    const Value data = plan["data"_k];
    // Zero passes here, unlike in side, and yields zero counts. The upper limit keeps the loops
    // below to 100 by 100 rooms.
    const auto fits = [](std::optional<int> rooms) { return rooms && *rooms >= 0 && *rooms <= kLongestSide; };
    if (!fits(w) || !fits(h) || !data.isTable())
        return {};
    Tally counts;
    for (int x = 1; x <= *w; ++x) {
        // The plan is stored by column, so data is indexed by x first and y second.
        const Value column = data.at(static_cast<std::size_t>(x - 1));
        for (int y = 1; y <= *h; ++y) {
            // An explored room takes precedence; the plan fills in only where the record has no
            // text for the room.
            const std::optional<std::string> explored = getRoom(x - 1, y - 1);
            if (explored && !explored->empty())
                classify(*explored, enemyCountsAsChest, counts);
            else if (const Value planned = column.at(static_cast<std::size_t>(y - 1)); planned.isText())
                classify(planned.view(), enemyCountsAsChest, counts);
        }
    }
    return {.chest_remaining = counts.chests, .enemy_remaining = counts.enemies};
}

void CityExplorerDungeonLevel::init() {
    const Ref<City> city = City::current();
    // A record of another city neither becomes current nor ends the forced sync.
    if (city && city_id() == city->id()) {
        setCurrent(this);
        Runtime::get<LevelState>().forceSync = false;
    }
}

bool CityExplorerDungeonLevel::forceSync() {
    return Runtime::get<LevelState>().forceSync;
}

int CityExplorerDungeonLevel::GetUnlockedLevel(int cityId, int dungeonDataId) {
    const Ref<CityExplorerDungeonLevel> record = Get(cityId, dungeonDataId);
    // A missing record and a level below 1 both read as level 1.
    return record ? std::max(record->level(), DEFAULTLEVEL) : DEFAULTLEVEL;
}

} // namespace veldrane
