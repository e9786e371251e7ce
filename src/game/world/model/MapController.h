#pragma once

#include "framework/core/Promise.h"
#include "framework/data/StaticData.h"
#include "framework/data/SyncedData.h"
#include "framework/net/PromiseController.h"

namespace veldrane {

/// The map requests that screens wait on.
class MapController final : public PromiseController<MapController> {
public:
    static constexpr std::string_view CONTROLLER = "map";

    static Promise<> GetReinforcements(const std::string& tileKey, RequestOwner owner) {
        return WaitRequest("get_reinforcements", {{"tile_key", tileKey}}, std::move(owner));
    }
    static Promise<> SpawnCity(RequestOwner owner) { return WaitRequest("spawn_city", {}, std::move(owner)); }
};

/// What the city's fog hides; the city scene reads its records.
class CityFog final : public SyncedRecord<CityFog> {};

/// The levels of the radar's intel.
class RadarIntel final : public StaticRecord<RadarIntel> {
public:
    int getMaxLevel() const { return static_cast<int>(rows("levels"_k).size()); }
    /// The entry of that level, counted from 1; a record that does not exist for none.
    static Fields getLevel(std::string_view uid, int level) {
        const RadarIntel* intel = GetByUID(uid);
        if (!intel || level <= 0 || level > intel->getMaxLevel())
            return {};
        return intel->rows("levels"_k)[static_cast<std::size_t>(level) - 1];
    }
};

} // namespace veldrane
