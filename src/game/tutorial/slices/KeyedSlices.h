#pragma once

#include "base/Ref.h"

#include <map>
#include <optional>
#include <string>

namespace veldrane {

class TutorialSlice;

/// The slices that one kind of event nominates, by the event's key and then by slice id.
class KeyedSlices {
public:
    void add(const std::string& key, const Ref<TutorialSlice>& slice);
    void remove(const std::string& key, const Ref<TutorialSlice>& slice);
    const std::map<double, Ref<TutorialSlice>>* find(const std::string& key) const;
    Ref<TutorialSlice> findSliceBySliceId(std::optional<double> sliceId) const;

    /// Starts the first nominated slice that meets its trigger, as a document, click or building starts one: over
    /// whatever is open, and past the first-time queue. Nothing while a slice runs; false when none passed.
    std::optional<bool> trigger(const std::string& key, Ref<TutorialSlice>* started = nullptr) const;

private:
    std::map<std::string, std::map<double, Ref<TutorialSlice>>> _slices;
};

} // namespace veldrane
