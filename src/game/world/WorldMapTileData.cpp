/*
 * Builds, classifies and overlays tile records, which are flat tables of named fields. Create and
 * SetPrivateTileData fill a fresh table and leave their input as it was, while set writes into the
 * table that the holders of a record share. The private overlay finds its tile through the
 * record's private_tile_id.
 */
#include "game/world/WorldMapTileData.h"

#include "game/world/model/UserPrivateTile.h"

namespace veldrane {

WorldMapTileData WorldMapTileData::Create(WorldMapLocation::Id locationId, const Value& fields) {
    Value record = Value::map();
    for (const auto& [key, value] : fields.fields())
        record.set(key, value);
    // Set after the copy, so the argument wins over a locationId among the fields; the parts below
    // only fill gaps.
    record.set("locationId", static_cast<double>(locationId));
    const LocationParts parts = WorldMapLocation::PartsFromId(locationId);
    if (!record["province_id"].isPresent())
        record.set("province_id", parts.province_id);
    if (!record["chunk_id"].isPresent())
        record.set("chunk_id", parts.chunk_id);
    if (!record["tile_id"].isPresent() && !record["id"].isPresent())
        record.set("tile_id", parts.tile_id);
    return WorldMapTileData(record);
}

bool WorldMapTileData::IsResourceTile(const Fields& record) {
    return record.number("r_level"_k) > 0;
}

// The order of the tests decides for a tile with several traits: a city first, then a resource
// level. Overlay 5 (army) with r_level 3 gives Resource, and with r_level 0 Army; a creature with
// r_level 3 stays Creature.
WorldMapTileData::Type WorldMapTileData::GetTileType(const Fields& record) {
    using namespace WorldMapTileObject;
    const int overlay = record.integer("overlay"_k);
    if (overlay == kObjectCity)
        return Type::City;
    if (IsResourceTile(record) && (overlay == kObjectNone || overlay == kObjectArmy))
        return Type::Resource;
    switch (overlay) {
    case kObjectNone: return Type::None;
    case kObjectPveCity: return Type::PveCity;
    case kObjectCreature: return Type::Creature;
    case kObjectWonder: return Type::Wonder;
    case kObjectArmy: return Type::Army;
    default: return Type::Other;
    }
}

WorldMapTileData WorldMapTileData::SetPrivateTileData(const WorldMapTileData& record) {
    const Ref<UserPrivateTile> privateTile = GetPrivateTile(record);
    if (!privateTile)
        return record;
    Value merged = Value::map();
    for (const auto& [key, value] : record.values().fields())
        merged.set(key, value);
    for (const auto& [key, value] : privateTile->tile_data().fields())
        merged.set(key, value);
    // Written last, so a later GetPrivateTile on the merged record finds the same tile whatever
    // tile_data held.
    merged.set("private_tile_id", privateTile->id());
    return WorldMapTileData(merged);
}

Ref<UserPrivateTile> WorldMapTileData::GetPrivateTile(const Fields& record) {
    const int id = record.integer("private_tile_id"_k);
    return id > 0 ? UserPrivateTile::Get(id) : Ref<UserPrivateTile>();
}

// Const because it changes the shared table and not this view; a record without a table ignores
// the write.
void WorldMapTileData::set(Key key, Value value) const {
    if (values().isTable())
        values().table()->set(key, std::move(value));
}

} // namespace veldrane
