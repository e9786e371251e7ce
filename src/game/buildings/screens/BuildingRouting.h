#pragma once

#include "base/Value.h"

namespace veldrane {

class Building;

/// Which page opens for a slot or a kind of building. Page data is `CityBuildingViewModel::toValue()` unless noted.
namespace BuildingUtils {

/// `data` has `uid` and `slot_id`.
void showBuildNewBuilding(const Value& data);
void showUnlockBuilding(const Value& data);
void showUpgradeBuilding(const Value& data);

/// The data of the new-building page for a slot that takes exactly one kind; otherwise absent.
Value getBuildingData(int slot_id);
/// What can be built on an empty slot.
void showBuildingList(int slot_id);

struct InfoDocument {
    std::string name;
    bool isView = false;
};
bool ShouldShowBuildingInformationPage(std::string_view uid);
/// Nothing for a kind that makes do with the general information page.
std::optional<InfoDocument> GetInfoRMLName(const Value& data);
void ShowInfo(const Value& data);

/// Where one more of the kind would go: a free slot, or else one that has yet to be unlocked.
std::optional<int> FindSlotToBuild(const Building& kind);
/// Whatever fits the kind now: its new-building page, its upgrade page, its context menu or its own page.
void OpenBuildOrUpgradePopup(std::string_view building_uid);

} // namespace BuildingUtils

} // namespace veldrane
