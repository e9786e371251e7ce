#pragma once

#include "base/Runtime.h"
#include "base/Signal.h"
#include "game/tutorial/slices/KeyedSlices.h"

#include <optional>
#include <string>

namespace veldrane {

/// Starts the contextual slices that wait for a building of some kind to finish an upgrade to some level.
class BuildingLevelSliceHandler final : public Singleton<BuildingLevelSliceHandler> {
public:
    BuildingLevelSliceHandler();

    bool tryToAdd(const Ref<TutorialSlice>& slice);
    std::optional<bool> tryToTrigger(const std::string& uid, int level);
    Ref<TutorialSlice> findSliceBySliceId(std::optional<double> sliceId) const {
        return _slices.findSliceBySliceId(sliceId);
    }
    void removeSlice(const Ref<TutorialSlice>& slice);

private:
    static std::string keyOf(std::string_view uid, int level);

    KeyedSlices _slices;
    Connection _upgrades;
};

} // namespace veldrane
