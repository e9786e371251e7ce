#pragma once

#include "base/Runtime.h"
#include "base/Signal.h"
#include "game/tutorial/slices/KeyedSlices.h"

#include <optional>
#include <string>

namespace veldrane {

/// Starts the contextual slices that wait for a document to open.
class RmlSliceHandler final : public Singleton<RmlSliceHandler> {
public:
    RmlSliceHandler();

    std::optional<bool> tryToAdd(const Ref<TutorialSlice>& slice);
    /// True when a slice started, false when none is held for the document, nothing while a slice runs or when the
    /// document went to the tap handler.
    std::optional<bool> tryToTrigger(const std::string& document);
    Ref<TutorialSlice> findSliceBySliceId(std::optional<double> sliceId) const {
        return _slices.findSliceBySliceId(sliceId);
    }
    void removeSlice(const Ref<TutorialSlice>& slice);
    void onTutorialEnd();

private:
    KeyedSlices _slices;
    Connections _observers;
};

} // namespace veldrane
