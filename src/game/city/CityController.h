#pragma once

#include "framework/core/containers/Counts.h"
#include "framework/net/PromiseController.h"

namespace veldrane {

class Hero;

/// The requests about the city's heroes, training and reinforcements.
class CityController : public PromiseController<CityController> {
public:
    using SlottedHeroes = std::map<int, Ref<Hero>>;

    struct Training {
        int unit_id = 0;
        double train_count = 0;
        int location = 0;
        /// What is paid to finish at once.
        CountMap instant_train_costs;
        SlottedHeroes slotted_heroes;
        std::optional<int> building_slot_id;
    };

    static constexpr const char* CONTROLLER = "city";

    static Promise<> SetDisplayHero(int heroId, RequestOwner owner = {});
    /// With an owner the screen waits for the answer. The promise settles even if that owner has gone.
    static Promise<> SetLandingPageHero(int heroId, const Object* owner = nullptr);
    static Promise<> TrainUnits(const Training& training, RequestOwner owner = {});
    static Promise<> AddHeroDefendingSlot(const SlottedHeroes& heroes, RequestOwner owner = {});
    static Promise<> SendLineupReinforcementBack(int armyId, RequestOwner owner = {});
};

} // namespace veldrane
