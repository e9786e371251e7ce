#pragma once

#include "game/alliance/war/AlliancePrivateTile.h"

namespace veldrane {

/// A PvE target that the player's alliance found, shown on the map to its members only. Keyed by alliance id and id.
class LocatePveAlliancePrivateTile final : public SyncedRecord<LocatePveAlliancePrivateTile, AlliancePrivateTile> {
public:
    static constexpr std::string_view kTypeName = "LocatePveAlliancePrivateTile";

    int alliance_id() const { return keyInteger(0); }
    int id() const { return keyInteger(1); }
    int province_id() const { return integer("province_id"_k); }
    int chunk_id() const { return integer("chunk_id"_k); }
    int tile_id() const { return integer("tile_id"_k); }
    /// Asks the server to take it off the map.
    void despawn() const;
};

} // namespace veldrane
