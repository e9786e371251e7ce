#pragma once

#include "base/Runtime.h"
#include "base/Signal.h"
#include "game/tutorial/slices/KeyedSlices.h"

#include <optional>
#include <string>

namespace veldrane {

/// Starts the contextual slices that wait for a click on an element of some id. The click goes on all the same.
class ClickSliceHandler final : public Singleton<ClickSliceHandler> {
public:
    ClickSliceHandler();

    bool tryToAdd(const Ref<TutorialSlice>& slice);
    std::optional<bool> tryToTrigger(const std::string& elementId);
    Ref<TutorialSlice> findSliceBySliceId(std::optional<double> sliceId) const {
        return _slices.findSliceBySliceId(sliceId);
    }
    void removeSlice(const Ref<TutorialSlice>& slice);

private:
    KeyedSlices _slices;
    Connection _check;
};

} // namespace veldrane
