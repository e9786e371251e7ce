#pragma once

#include "framework/data/StaticData.h"
#include "game/world/model/WorldMapLocation.h"

#include <optional>
#include <string>

namespace veldrane {

class Province;

/// The large fixed objects of one province's map (lakes, camps, capitals, other map art): which tiles each covers,
/// what it shows and which terrain its tiles take.
class MapObjectPlacementData final : public StaticRecord<MapObjectPlacementData> {
public:
    /// What stands on one tile of a placed object.
    struct ObjectTile {
        bool is_origin = false;
        std::string image_name;
        int terrain_type = 0;
    };
    struct Origin {
        int chunk_id = 0;
        int tile_id = 0;
    };

    static const MapObjectPlacementData* GetByProvinceId(int provinceId);
    static Origin GetLevelChunkAndTileId(const Fields& level, const Province* province);
    /// Whether a tile next to this one in that direction is blocked. The tile carries `province_id`, `chunk_id` and
    /// its tile id in `tile_id` or `id`.
    static bool IsBlockedByDirection(const Fields& tile, int direction);
    static int GetDataIdByBlockTile(const Fields& tile);
    static std::optional<ObjectTile> GetDataByOriginTile(const Fields& tile);
    /// What a row of `levels` places on each of its tiles; a lake is drawn with its plain image, not its overlay.
    static ObjectTile ObjectTileOf(const Fields& level, bool origin);
    /// "x.y" pairs of whole numbers, comma-separated; a part that is missing or malformed counts 0.
    static std::vector<std::pair<int, int>> ParseBlockTiles(std::string_view text);
};

} // namespace veldrane
