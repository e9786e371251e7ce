#pragma once

#include "framework/data/Fields.h"

namespace veldrane {

class CityBuildingViewModel;
class CityTimerBase;
class Hero;
class RenderBuilding;
class SyncedBuilding;

/// What work runs on a building. A view model may be empty.
namespace BuildingUiUtils {

/// Whether the kind does work of its own, which the timer bar times.
bool hasCityTimerKey(const Ref<CityBuildingViewModel>& model);
Ref<CityTimerBase> getActiveCityTimer(const Ref<CityBuildingViewModel>& model);
bool isBuildingBusy(const Ref<CityBuildingViewModel>& model);

struct ActiveTimer {
    bool is_active = false;
    double start_time = 0;
    double end_time = 0;
    double diff = 0;
};
ActiveTimer getActiveTimer(const Ref<CityBuildingViewModel>& model);

struct HeroViewModel {
    std::string_view hero_rank = "bg_frame_ss.png";
    std::string hero_image;
};
std::vector<HeroViewModel> getHeroViewModels(const std::vector<Ref<Hero>>& slotted_heroes);

/// A building to act on, or else the plot on which to build one.
struct FoundBuilding {
    int slot = 0;
    Ref<SyncedBuilding> building;
    Ref<RenderBuilding> renderSlot;
};
/// Takes the highest level that each kind may have.
std::optional<FoundBuilding> FindFirstBuilding(const CountMap& building_uids);

} // namespace BuildingUiUtils

} // namespace veldrane
