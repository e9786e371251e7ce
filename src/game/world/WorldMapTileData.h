#pragma once

#include "framework/data/Fields.h"
#include "game/world/TileLocation.h"
#include "game/world/model/WorldMapLocation.h"

namespace veldrane {

class UserPrivateTile;

/// The kinds of thing that can stand on a tile, as the server numbers them in a tile's `overlay`. Every kind but
/// none is above 0; the dig sites are in WorldUtils.
namespace WorldMapTileObject {

inline constexpr int kObjectNone = 0;
inline constexpr int kObjectCity = 1;
inline constexpr int kObjectPveCity = 2;
inline constexpr int kObjectCreature = 3;
inline constexpr int kObjectWonder = 4;
inline constexpr int kObjectArmy = 5;
inline constexpr int kObjectCustomResource = 6;
inline constexpr int kObjectMarket = 7;
inline constexpr int kObjectRuinControlPoint = 8;
inline constexpr int kObjectAllianceTerritory = 9;
inline constexpr int kObjectResourceTileExpansion = 10;
inline constexpr int kObjectMonumentTileExpansion = 11;
inline constexpr int kObjectGarrisonTileExpansion = 12;
inline constexpr int kObjectTileExpansionReserved = 13;

} // namespace WorldMapTileObject

/// What a world controller keeps of one tile: the server's fields merged flat, and a few of the client's own. The
/// table is shared, so a change through one view is seen by every holder of the record.
class WorldMapTileData final : public Fields {
public:
    enum class Type { None, City, Resource, PveCity, Creature, Wonder, Army, Other };

    using Fields::Fields;

    /// A record of that place with these fields; without them an empty one, with no owner and no object.
    static WorldMapTileData Create(WorldMapLocation::Id locationId, const Value& fields = {});
    static bool IsResourceTile(const Fields& record);
    static Type GetTileType(const Fields& record);
    /// The record to keep once the player's private tile that it names has been laid over it.
    static WorldMapTileData SetPrivateTileData(const WorldMapTileData& record);
    /// The player's private tile shown here, or empty.
    static Ref<UserPrivateTile> GetPrivateTile(const Fields& record);

    WorldMapLocation::Id locationId() const { return static_cast<WorldMapLocation::Id>(number("locationId"_k)); }
    TileLocation location() const { return TileLocation::From(*this); }
    int tile_id() const { return has("tile_id"_k) ? integer("tile_id"_k) : integer("id"_k); }
    /// A WorldMapTileObject kind.
    int overlay() const { return integer("overlay"_k); }
    int object_id() const { return integer("object_id"_k); }
    std::int64_t user_id() const { return integer64("user_id"_k); }
    int empire_id() const { return integer("empire_id"_k); }
    int city_id() const { return integer("city_id"_k); }
    int alliance_id() const { return integer("alliance_id"_k); }
    double last_updated() const { return number("last_updated"_k); }
    int r_level() const { return integer("r_level"_k); }
    int ruin_type() const { return integer("ruin_type"_k); }
    bool dirty() const { return flag("dirty"_k); }

    /// Absent clears the field.
    void set(Key key, Value value) const;
};

} // namespace veldrane
