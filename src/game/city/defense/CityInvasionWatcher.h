#pragma once

#include "base/Runtime.h"
#include "base/Signal.h"

#include <optional>
#include <set>
#include <vector>

namespace veldrane {

/// Follows the city's buildings and its invasion time, and hands the invasion popups what has changed: the
/// buildings that invaders took or lost, and the moment that the city falls to them or is free of them again.
class CityInvasionWatcher final : public Singleton<CityInvasionWatcher> {
public:
    CityInvasionWatcher();

private:
    void update();

    std::set<int> _invadedSlots;
    /// Absent until the city is first seen, so that a city that is free at the start is not told so.
    std::optional<bool> _wasInvaded;
    std::vector<Connection> _connections;
};

} // namespace veldrane
