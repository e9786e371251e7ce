/*
 * Keeps the world map's alliance colours, alliance ids and zone colours as texel buffers and
 * uploads them as textures with matching shader globals. The size set by setProvinceSize shapes
 * the buffers, and initializeMap has to return true before entries can be stored; until then it is
 * called again while the textures load. After that setTextureEntry changes texels in memory and
 * raises _needsUpdate, and updateTexture carries the buffers to the texture cache and raises the
 * upload count. The zone buffer is built once per successful initializeMap and uploaded when
 * zoneTextureValid is false.
 */
#include "game/alliance/war/TerritoryVISMap.h"

#include "base/Log.h"
#include "framework/engine/DeviceConfig.h"
#include "game/alliance/AllianceController.h"
#include "game/alliance/war/TerritoryCache.h"
#include "game/world/WorldMapTile.h"
#include "game/world/WorldUtils.h"
#include "game/world/model/WorldMapZoneData.h"
#include "platform/gfx/Image.h"
#include "platform/gfx/TextureCache.h"
#include "platform/scenegraph/mesh/ShaderGlobals.h"

#include <cmath>

namespace veldrane {

namespace {

// These are stems: TextureName adds the platform's extension, and both loading and uploading go
// through it so that they meet at the same cache entry.
constexpr std::string_view kColorTexture = "worldmap_alliance_colors";
constexpr std::string_view kIdTexture = "worldmap_alliance_ids";
constexpr std::string_view kZoneTexture = "worldmap_zone_colors";
// Stands in for the world size until initializeMap is given a background position and computes the
// real one.
constexpr double kDefaultWorldSize = 8192;

constexpr std::array<std::array<std::uint8_t, 3>, 9> kFriendColors = {{{0x00, 0xFF, 0x30},
                                                                       {0x00, 0xF9, 0x5D},
                                                                       {0x00, 0xF8, 0x9F},
                                                                       {0x00, 0xF9, 0xD2},
                                                                       {0x00, 0xEB, 0xFC},
                                                                       {0x00, 0xB5, 0xFC},
                                                                       {0x00, 0xAE, 0xFC},
                                                                       {0x00, 0x4F, 0xFC},
                                                                       {0x00, 0x33, 0xFF}}};
constexpr std::array<std::array<std::uint8_t, 3>, 9> kEnemyColors = {{{0xE5, 0x3C, 0xFF},
                                                                      {0xFF, 0x41, 0xFF},
                                                                      {0xFF, 0x33, 0xB3},
                                                                      {0xFF, 0x2B, 0x74},
                                                                      {0xFF, 0x27, 0x3B},
                                                                      {0xFF, 0x26, 0x0C},
                                                                      {0xFF, 0x2D, 0x05},
                                                                      {0xFE, 0x62, 0x00},
                                                                      {0xFF, 0xA0, 0x00}}};

struct SharedGroup {
    Ref<gfx::TextureGroup> group = make<gfx::TextureGroup>("scene/World/Shared");
};

/// Makes the shared group current for as long as it lives, on every way out.
struct CurrentGroup {
    CurrentGroup() { gfx::TextureCache::GetInstance().pushGroup(TerritoryVISMap::GetSharedWorldTextureGroup()); }
    ~CurrentGroup() { gfx::TextureCache::GetInstance().popGroup(); }
    CurrentGroup(const CurrentGroup&) = delete;
    CurrentGroup& operator=(const CurrentGroup&) = delete;
};

void setGlobal(const std::string& name, const scenegraph::ShaderGlobals::Global& value) {
    scenegraph::ShaderGlobals::GetInstance().set(name, value);
}

Vector2f vec(double x, double y) {
    return {static_cast<float>(x), static_cast<float>(y)};
}

// The row is the id modulo 9, so an alliance keeps its colour between sessions, while ids nine
// apart share one: 20 and 29 both take row 2. Id 0 means no alliance and gives an all-zero texel.
TerritoryVISMap::Texel paletteColor(const std::array<std::array<std::uint8_t, 3>, 9>& palette,
                                    TerritoryVISMap::AllianceId id) {
    if (id == 0)
        return {0, 0, 0, 0};
    const auto& row = palette[id % palette.size()];
    return {row[0], row[1], row[2], 0};
}

// Views the texels as a flat run of bytes, four for each, so the vector must hold width * height
// of them. If no image can be made from the bytes, the texture keeps its present pixels.
void upload(std::string_view stem, int width, int height, const std::vector<TerritoryVISMap::Texel>& texels) {
    const auto bytes = std::span(reinterpret_cast<const std::uint8_t*>(texels.data()), texels.size() * 4);
    if (std::optional<gfx::Image> image = gfx::Image::FromRgbaBytes(width, height, bytes))
        gfx::TextureCache::GetInstance().replacePixels(TerritoryVISMap::TextureName(stem), std::move(*image),
                                                       gfx::TextureFilter::Nearest);
}

} // namespace

TerritoryVISMap::TerritoryVISMap() {
    // Must come first, because the grid and zone globals below read the dimensions it sets.
    setProvinceSize(kDefaultChunks, kDefaultChunks);
    // These are set before the world map's shaders load, so that they find them.
    setGlobal("worldmap_size", vec(kDefaultWorldSize, kDefaultWorldSize));
    setGlobal("worldmap_offset", vec(0, 0));
    setGlobal("worldmap_grid_dimensions", vec(_allianceWidth, _allianceHeight));
    setGlobal("worldmap_zone_dimensions", vec(_zoneWidth, _zoneHeight));
    setGlobal("worldmap_territory_overlay", 0.0);
}

TerritoryVISMap::~TerritoryVISMap() = default;

const Ref<gfx::TextureGroup>& TerritoryVISMap::GetSharedWorldTextureGroup() {
    return Runtime::get<SharedGroup>().group;
}

void TerritoryVISMap::SetSharedWorldTextureGroup(Ref<gfx::TextureGroup> group) {
    Runtime::get<SharedGroup>().group = std::move(group);
}

std::string TerritoryVISMap::TextureName(std::string_view stem) {
    return std::string(stem) + (DeviceConfig::isAndroidDevice() ? ".ktx" : ".pvr");
}

// Packs the number into two bytes, high byte first, and a highlight flag into the third: 300 with
// style 1 becomes {1, 44, 255, 0}. Numbers from 65536 up would wrap round. A missing style counts
// as 0, which is no highlight.
TerritoryVISMap::Texel TerritoryVISMap::idToColor(int number, std::optional<int> displayStyle) {
    return {static_cast<std::uint8_t>((number / 256) % 256), static_cast<std::uint8_t>(number % 256),
            static_cast<std::uint8_t>(displayStyle.value_or(0) > 0 ? 255 : 0), 0};
}

TerritoryVISMap::Texel TerritoryVISMap::colorForFriendAlliance(AllianceId id) {
    return paletteColor(kFriendColors, id);
}

TerritoryVISMap::Texel TerritoryVISMap::colorForEnemyAlliance(AllianceId id) {
    return paletteColor(kEnemyColors, id);
}

// 0 is white, 255 is the empty texel, and the rest cycle through six colours, so 7 gives index 1,
// green.
TerritoryVISMap::Texel TerritoryVISMap::colorForId(int number) {
    if (number == 255)
        return {0, 0, 0, 0};
    if (number == 0)
        return {0xFF, 0xFF, 0xFF, 0};
    constexpr Texel kPrimaries[] = {{0xFF, 0, 0, 0}, {0, 0xFF, 0, 0},    {0xFF, 0xFF, 0, 0},
                                    {0, 0, 0xFF, 0}, {0xFF, 0, 0xFF, 0}, {0, 0xFF, 0xFF, 0}};
    return kPrimaries[static_cast<std::size_t>(number % 6)];
}

std::optional<std::size_t> TerritoryVISMap::texelIndex(int x, int y) const {
    // Visual rows 2r and 2r + 1 share a texture row; their tiles stand on columns of different parity.
    if (x < 0 || y < 0 || x >= _allianceWidth)
        return std::nullopt;
    // In a grid 100 texels wide, x = 5 and y = 7 give 5 + 3 * 100 = 305, and y = 6 with the same x
    // gives 305 too.
    const std::size_t index = static_cast<std::size_t>(x) + static_cast<std::size_t>(y / 2) * _allianceWidth;
    if (index >= static_cast<std::size_t>(_allianceWidth) * _allianceHeight)
        return std::nullopt;
    return index;
}

// A key that can't be unpacked changes nothing.
void TerritoryVISMap::setTextureEntry(std::string_view key, AllianceId allianceId, std::optional<int> displayStyle) {
    if (const std::optional<TerritoryCache::TileKey> tile = TerritoryCache::UnpackTileCacheKey(key))
        setTextureEntry(tile->x, tile->y, allianceId, displayStyle);
}

void TerritoryVISMap::writeEntry(std::uint64_t packedKey, AllianceId allianceId, std::optional<int> displayStyle) {
    const TerritoryCache::TileKey tile = TerritoryCache::Unpack(packedKey);
    setTextureEntry(tile.x, tile.y, allianceId, displayStyle);
}

void TerritoryVISMap::setTextureEntry(int x, int y, AllianceId allianceId, std::optional<int> displayStyle) {
    const std::optional<std::size_t> index = texelIndex(x, y);
    // The buffer size is checked as well, since the buffers are empty until initializeMap fills
    // them and may still have an earlier province's size.
    if (!index || *index >= _colors.size())
        return;
    Texel color{0, 0, 0, 0};
    int number = 0;
    if (allianceId != 0) {
        // Alliances are numbered from 1 in the order they are first written, which keeps the
        // numbers small enough for two bytes whatever the real id. If 4711 comes first it gets 1,
        // the next alliance gets 2, and 4711 stays 1 until initializeMap clears the table. Number
        // 0 is left for tiles without an alliance.
        const auto [entry, added] = alliance_id_to_vis_id.try_emplace(allianceId, next_alliance_vis_id);
        if (added)
            ++next_alliance_vis_id;
        number = entry->second;
        const auto own = static_cast<AllianceId>(AllianceController::GetInstance().getAllianceId());
        color = own != 0 && allianceId == own ? colorForFriendAlliance(allianceId) : colorForEnemyAlliance(allianceId);
    }
    // Written for alliance 0 too, which is how a tile is cleared, though it can still carry a
    // highlight.
    _ids[*index] = idToColor(number, displayStyle);
    _colors[*index] = color;
    _needsUpdate = true;
}

// Changes the dimensions and leaves the buffers alone, so initializeMap has to run afterwards to
// fit them. The alliance grid is doubled in width because two visual rows share each texture row;
// the zone grid has one texel per chunk.
void TerritoryVISMap::setProvinceSize(int chunkWidth, int chunkHeight) {
    _chunkWidth = chunkWidth;
    _chunkHeight = chunkHeight;
    _allianceWidth = 2 * chunkWidth * WorldUtils::CHUNK_TILES_WIDTH;
    _allianceHeight = chunkHeight * WorldUtils::CHUNK_TILES_HEIGHT;
    _zoneWidth = chunkWidth;
    _zoneHeight = chunkHeight;
}

void TerritoryVISMap::setWorldOffset(std::optional<Vector2f> offset) {
    if (offset)
        setGlobal("worldmap_offset", *offset);
}

bool TerritoryVISMap::initializeMap(int provinceId, std::optional<Vector2f> backgroundPosition) {
    // Numbering starts afresh here, which is sound because the id buffer holding the old numbers
    // is wiped below before success is reported.
    alliance_id_to_vis_id.clear();
    next_alliance_vis_id = 1;
    _provinceId = provinceId;
    if (backgroundPosition) {
        setGlobal("worldmap_size", vec(_chunkWidth * WorldUtils::CHUNK_TILES_WIDTH * WorldMapTile::TILE_WIDTH,
                                       _chunkHeight * WorldUtils::CHUNK_TILES_HEIGHT * WorldMapTile::TILE_HEIGHT));
        setGlobal("worldmap_offset", *backgroundPosition);
    }
    // Held across the lookups and requests below, so the textures are handled with the shared
    // group current.
    const CurrentGroup current;
    gfx::TextureCache& textures = gfx::TextureCache::GetInstance();
    bool ready = true;
    for (const std::string_view stem : {kColorTexture, kIdTexture, kZoneTexture}) {
        const std::string name = TextureName(stem);
        if (const Ref<gfx::Texture> loaded = textures.find(name); loaded && loaded->isValid())
            continue;
        // Asking for it starts its loading, once; the map tries again next frame.
        ready = false;
        // The name is remembered so that repeated calls don't request it again, and the reference
        // in _loading keeps the texture held meanwhile.
        if (!_requested.contains(name)) {
            _requested.insert(name);
            _loading.push_back(textures.get(name));
        }
    }
    if (!ready)
        return false;
    // Has to precede updateTexture: it fills the zone buffer and marks the zone texture stale,
    // which makes that call upload it.
    setupZoneData();
    const std::size_t texels = static_cast<std::size_t>(_allianceWidth) * _allianceHeight;
    // Wipes the territory of the previous province, so the entries must be written again after
    // this succeeds.
    _colors.assign(texels, {0, 0, 0, 0});
    _ids.assign(texels, {0, 0, 0, 0});
    updateTexture();
    _isInitialized = true;
    return true;
}

void TerritoryVISMap::setupZoneData() {
    log::info("Setting up zone data");
    struct Cell {
        int zone = 0;
        Texel color{};
    };
    // Zones are gathered in full before the second pass, because a cell is compared with
    // neighbours to its right and below that come later in the order.
    std::vector<Cell> cells(static_cast<std::size_t>(_zoneWidth) * _zoneHeight);
    for (int row = 0; row < _zoneHeight; ++row) {
        for (int column = 0; column < _zoneWidth; ++column) {
            const WorldMapZoneData::ZoneColor zone =
                WorldMapZoneData::GetZoneIdColorByChunkXY(_provinceId, column, row);
            cells[static_cast<std::size_t>(row * _zoneWidth + column)] = {zone.zone_id,
                                                                          {zone.red, zone.green, zone.blue, 0}};
        }
    }
    // Column step, row step and bit value for the eight neighbours, starting at the right and
    // going round through the next row. The bits add up to 255 at most, so they fit the texel's
    // fourth byte.
    constexpr std::array<std::array<int, 3>, 8> kNeighbours = {
        {{1, 0, 1}, {1, 1, 2}, {0, 1, 4}, {-1, 1, 8}, {-1, 0, 16}, {-1, -1, 32}, {0, -1, 64}, {1, -1, 128}}};
    _zones.assign(cells.size(), {0, 0, 0, 0});
    for (int row = 0; row < _zoneHeight; ++row) {
        for (int column = 0; column < _zoneWidth; ++column) {
            const Cell& cell = cells[static_cast<std::size_t>(row * _zoneWidth + column)];
            int bits = 0;
            for (const auto& [dx, dy, bit] : kNeighbours) {
                const int c = column + dx;
                const int r = row + dy;
                // Neighbours beyond the edge count as another zone. In a map of one zone, at least
                // two chunks each way, the cell at column 0, row 0 gets 1 + 2 + 4 = 7.
                if (c >= 0 && r >= 0 && c < _zoneWidth && r < _zoneHeight &&
                    cells[static_cast<std::size_t>(r * _zoneWidth + c)].zone == cell.zone)
                    bits += bit;
            }
            Texel texel = cell.color;
            // The fourth byte carries the neighbour mask, not opacity.
            texel[3] = static_cast<std::uint8_t>(bits);
            _zones[static_cast<std::size_t>(row * _zoneWidth + column)] = texel;
        }
    }
    zoneTextureValid = false;
}

void TerritoryVISMap::updateTexture() {
    const CurrentGroup current;
    // Zones don't change with territory, so their upload is skipped until setupZoneData runs
    // again.
    if (!zoneTextureValid) {
        log::info("Updating zone texture");
        setGlobal("worldmap_zone_dimensions", vec(_zoneWidth, _zoneHeight));
        upload(kZoneTexture, _zoneWidth, _zoneHeight, _zones);
        zoneTextureValid = true;
    }
    setGlobal("worldmap_grid_dimensions", vec(_allianceWidth, _allianceHeight));
    upload(kColorTexture, _allianceWidth, _allianceHeight, _colors);
    upload(kIdTexture, _allianceWidth, _allianceHeight, _ids);
    _needsUpdate = false;
    // TerritoryOverlay compares this count with the one it last saw, so without the increment
    // tiles already tinted would keep their old colours.
    ++_uploads;
}

// Switches the two overlay globals together; buffers and textures stay as they are, so showing the
// overlay again needs no upload.
void TerritoryVISMap::setVisible(bool visible) {
    setGlobal("worldmap_territory_overlay", visible ? 1.0 : 0.0);
    setGlobal("worldmap_zone_overlay", visible ? 1.0 : 0.0);
}

} // namespace veldrane
