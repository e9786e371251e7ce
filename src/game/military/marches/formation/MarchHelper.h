#pragma once

#include "base/Value.h"

#include <functional>
#include <map>
#include <string>
#include <vector>

namespace veldrane {

class FormationScene;
class Fields;
class Hero;
class MarchDelegate;

/// The last step before a march leaves the formation screen: the client's rules, the warnings, and the hand-over to
/// the delegate with the troop map that it sends.
namespace MarchHelper {

struct SendRequest {
    /// Unit id to its allocation record; `allocated` is the count chosen.
    std::map<int, Value> allocations;
    bool bypass_hero = false;
    bool bypass_monsters = false;
    Ref<MarchDelegate> delegate;
    Value rally_time_option;
    FormationScene* scene = nullptr;
    /// Deployment group uid to the count chosen in it.
    std::map<std::string, double> total_units;
    /// Unit id to what the city has of it: `id` and `count`.
    std::map<int, Value> units;
    std::vector<std::string> monster_toggles;
    bool use_hero = false;
    std::vector<Ref<Hero>> selected_heroes;
    std::function<void()> error_callback;
    /// The status record of a combat preset applied on the screen; `troops_mismatch` is written into it.
    Value preset_status;
};

/// True when the march went to the delegate; otherwise a popup or a log line says why not.
bool SendMarchHelper(const SendRequest& request);
/// Whether one more march of that type may leave the current city with those heroes.
bool CanMarchByArmyType(const std::vector<Ref<Hero>>& heroes, std::string_view marchType);
bool ShouldDisableTraps(const Fields& tile, std::string_view marchType);

} // namespace MarchHelper

} // namespace veldrane
