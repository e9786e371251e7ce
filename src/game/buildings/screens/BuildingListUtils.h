#pragma once

#include "game/buildings/model/SyncedBuilding.h"

namespace veldrane {

class BuildingSlot;

/// The city's buildings and special plots as one list, with what the player can act on first.
namespace BuildingListUtils {

struct Data {
    std::string uid;
    bool upgradable = false;
    /// 0 for an empty plot.
    int level = 0;
    /// 0 while no work runs.
    double upgrade_complete_time = 0;
    int slot_id = 0;
    bool can_unlock_now = false;
    Ref<SyncedBuilding> synced_building;

    /// CreateData() sets these two.
    bool slot_locked = false;
    double order = 0;
};

Data CreateData(Data data);
/// These log why they give nothing.
std::optional<Data> GetDataFromSyncedBuilding(const Ref<SyncedBuilding>& synced_building);
std::optional<Data> GetDataFromBuildingSlot(const BuildingSlot& building_slot);
/// Whether the two would show the same.
bool CompareData(const Data& a, const Data& b);
/// Whether `a` is listed before `b`.
bool CompareInfo(const Data& a, const Data& b);
std::vector<Data> GenerateBuildingList();

} // namespace BuildingListUtils

} // namespace veldrane
