#pragma once

#include "framework/data/SyncedData.h"

namespace veldrane {

/// One of the player's settings that the server keeps, keyed by its type id.
class SyncedSettings final : public SyncedRecord<SyncedSettings> {
public:
    /// The server's type ids. 2 is not used.
    static constexpr int LOOTING = 1;
    static constexpr int PROVINCE_INVITE_BLOCK = 3;
    static constexpr int HIDE_ON_MAP_OVERVIEW = 4;
    static constexpr int HIDE_CAPTURED_HERO_ICON = 5;
    static constexpr int HIDE_PROVINCE_TITLE_ICON = 6;
    static constexpr int BLOCK_ALLIANCE_INVITE_ICON = 7;
    static constexpr int BLOCK_SCOUTED_REPORTS = 8;
    static constexpr int BLOCK_CITY_BATTLE_REPORTS = 9;
    static constexpr int BLOCK_ENCAMPMENT_BATTLE_REPORTS = 10;
    static constexpr int BLOCK_WONDER_BATTLE_REPORTS = 11;
    static constexpr int BLOCK_MISSILE_TARGET_REPORTS = 12;
    static constexpr int BLOCK_CANCEL_WAR_REPORTS = 13;

    int type_id() const { return keyInteger(0); }
    /// For looting a map of currency uid to boolean; for the others a boolean.
    Value settings() const { return field("settings"_k); }

    /// Sends the new value. Reads keep the old one until the server's update has arrived.
    static void SetByType(int typeId, const Value& settings);
    /// The server's value, or the type's default: looting of every resource, and absent for the others.
    static Value GetByType(int typeId);
    /// Whether the server's value of a boolean type equals the on-state of that game option.
    static bool MatchesGameSetting(int typeId, Key gameOption);
};

} // namespace veldrane
