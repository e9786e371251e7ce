#pragma once

#include "base/Value.h"

#include <array>
#include <optional>
#include <string>

namespace veldrane {

class Watcher;

/// Places the heroes of the frontline before the monster: the own hero in the middle, the others on the four side
/// places, first come.
class CombatPlayerLocator : public Object {
public:
    struct Place {
        std::string_view name;
        std::array<double, 3> position;
        std::array<double, 3> rotation;
    };
    static constexpr Place MIDDLE{"middle", {0, 0, 200}, {0, 180, 0}};
    static constexpr std::array<Place, 4> SIDES{{{"left1", {-120, 0, 180}, {0, 170, 0}},
                                                 {"right1", {120, 0, 180}, {0, 190, 0}},
                                                 {"left2", {-200, 0, 160}, {0, 160, 0}},
                                                 {"right2", {200, 0, 160}, {0, 200, 0}}}};

    void updateFrontLineHeroPos(const Ref<Watcher>& object);
    void removeFromFrontline(const Ref<Watcher>& object);

    /// The user who holds each side place, in the order above.
    std::array<std::optional<std::int64_t>, 4> front_location_priority;
};

} // namespace veldrane
