/*
 * Tears down what a bind set up on one element and looks up its original attribute text.
 */
#include "framework/ui/documents/binding/BoundElement.h"

namespace veldrane {

void BoundElement::release() {
    // Moved out before emitting, so a listener that releases this state again cannot run the same
    // listeners twice.
    const Signal<> listeners = std::move(onUnbind);
    listeners.emit();
    for (const Ref<ChangeTracker>& tracker : std::exchange(trackers, {}))
        tracker->stop();
    connections.clear();
    data = {};
}

const std::string* BoundElement::findPattern(std::string_view attribute) const {
    for (const auto& [name, text] : patterns) {
        if (name == attribute)
            return &text;
    }
    return nullptr;
}

} // namespace veldrane
