#pragma once

#include "game/buildings/actions/BuildingContext.h"

namespace veldrane {

class CityBuildingViewModel;
class SyncedBuilding;
namespace rml {
class Document;
}

/// What the player can do to a building. A build or upgrade shows its outcome at once, sends its request and closes the
/// pages; a refusal takes the outcome back.
namespace BuildingUtils {

enum ContextKind { kBuild, kUpgrade };

/// Posted with `uid` just before the request of an instant upgrade or an upgrade now.
inline constexpr std::string_view kInstantUpdateRequest = "EVENT_INSTANT_UPDATE_REQUEST";
/// Posted with `uid` and `level`.
inline constexpr std::string_view kBuildingUpgradeComplete = "EVENT_COMPLETE_BUILDING_UPGRADE";
inline constexpr std::string_view kBuildRequest = "EVENT_BUILD_REQUEST";
inline constexpr std::string_view kInstantBuildRequest = "EVENT_INSTANT_BUILD_REQUEST";
inline constexpr std::string_view kUpgradeRequest = "EVENT_UPGRADE_REQUEST";
inline constexpr std::string_view kInstantBuildingUpgradeRequest = "EVENT_REQUEST_INSTANT_BUILDING_UPGRADE";

BuildingContext GetBuildingContext(BuildingContextData data, bool is_expansion, ContextKind kind);
BuildingContext GetCityBuildingContext(BuildingContextData data, ContextKind kind);
BuildingContext GetExpansionBuildingContext(BuildingContextData data, ContextKind kind);
UpgradeCallbacks GetDefaultUpgradeCallbacks(const BuildingContext& context);

constexpr bool AllowInstantBuild() {
    return true;
}

/// Leaves the pages for that scene; with an empty name, for the one that they were opened from.
void ClosePages(std::string_view sceneName);

/// Timed without costs, instant with them. Nothing happens while the queue is full or a resource is short.
void Build(const BuildingContext& context, const CountMap& favor_costs = {},
           const std::function<void()>& build_custom_func = {});
void Upgrade(const BuildingContext& context, const CountMap& favor_costs, const UpgradeCallbacks& callbacks);
/// Buys the time and whatever is missing. It checks nothing and does not ask: the page does.
void BuildNow(const BuildingContext& context, const CountMap& instant_costs);
/// Buys the time, after the cost has been confirmed.
void InstantUpgrade(const BuildingContext& context, const CountMap& cost);
/// Buys the time and whatever is missing, after the cost has been confirmed.
void UpgradeNow(const BuildingContext& context, const CountMap& cost, const UpgradeCallbacks& callbacks = {});
/// Whichever of those two is open to the building.
void TryInstantUpgrade(const CityBuildingViewModel& view_model);
void FreeUpgrade(SyncedBuilding& building);
void PushFreeSpeedupToast();

/// Asks before cancelling the work on a building, or on anything else that can be cancelled.
void ShowCancel(const Ref<SyncedBuilding>& building);
void ShowCancel(std::function<void()> request_cancel);
/// `data` is a building page's: `slot`, `location` and, for a tile expansion, `building`.
void ShowSpeedup(const Value& data);
/// `data` is a building page's, with `uid` and `slot`. Some kinds cannot go while they are in use, and some ask twice.
void ShowDemolish(const Value& data);
/// Plans several levels at once, paid from what the player owns.
void ShowMultiUpgrade(int slot);

bool CanAllianceHelp(int slot);
void AllianceHelp(int slot, const Ref<rml::Document>& document = {}, std::function<void()> callback = {});

void ClearCityObject(int slot, NetCallback callback = {}, NetErrorCallback on_error = {});
void ClearInvadedSlot(int slot);
void ClearBesiegedCity();
void Move(int slot, std::int64_t tile_id, NetErrorCallback on_error = {});
void PlaceNew(int building_id, int slot, std::int64_t tile_id, NetErrorCallback on_error = {});

} // namespace BuildingUtils

} // namespace veldrane
