#pragma once

#include "framework/data/SyncedData.h"
#include "platform/app/ServerTime.h"

#include <string_view>
#include <vector>

namespace veldrane {

class WorldMapCombatObjects;
class WorldMapObjects;

/// A tile that only this player sees, such as a radar intel objective, keyed by its id. `tile_data` holds the fields
/// that it lays over the public tile of its place.
class UserPrivateTile final : public SyncedRecord<UserPrivateTile> {
public:
    struct TYPES {
        static constexpr std::string_view RADAR_INTEL = "radar_intel";
        static constexpr std::string_view RTC = "rtc";
    };

    /// The active private tiles of that type whose time has not run out.
    static std::vector<Ref<UserPrivateTile>> GetActiveUnexpiredTiles(std::string_view type);
    /// While the player's city teleports, radar intel tiles are drawn as the public tiles beneath them.
    static void SetTeleporting(bool teleporting);
    /// Marks whether one of the player's marches is on its way to the private tile of that id.
    static void SetIncomingMarch(int tileId, bool incoming);

    int id() const { return integer("id"_k, keyInteger(0)); }
    std::string type() const { return text("type"_k); }
    int province_id() const { return integer("province_id"_k); }
    int chunk_id() const { return integer("chunk_id"_k); }
    int tile_id() const { return integer("tile_id"_k); }
    Value tile_data() const { return field("tile_data"_k); }
    bool isActive() const { return !has("is_active"_k) || flag("is_active"_k); }
    /// A tile without an expiry never expires.
    bool isExpired() const {
        const double expires = number("expire_ts"_k);
        return expires > 0 && expires <= serverTime();
    }
    /// Whether it stands for a creature that the player fights alone.
    bool isRTCType() const { return type() == TYPES::RTC; }
    /// The objective has been reached.
    bool isCompleted() const { return flag("is_completed"_k); }
    bool hasIncomingMarch() const { return flag("incoming_march"_k); }
    /// What stands on it, from the object that its tile data names; null when it names none.
    const WorldMapObjects* getWorldMapObjects() const;
    const WorldMapCombatObjects* getWorldMapCombatObjects() const;
};

} // namespace veldrane
