#pragma once

namespace veldrane {

/// Marks a scene in which the tutorial polls its triggers.
class ITutorialPeriodicUpdate {
public:
    virtual ~ITutorialPeriodicUpdate() = default;
};

} // namespace veldrane
