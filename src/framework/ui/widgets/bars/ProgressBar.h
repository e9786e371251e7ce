#pragma once

#include "base/Numbers.h"
#include "framework/ui/documents/Subtree.h"

namespace veldrane {

/// Sizes the "bar_fill" within an element, such as the "bar" component.
class ProgressBar {
public:
    ProgressBar(const Ref<rml::Element>& element, double current, double limit) : _elem(element) {
        updateProgress(limit > 0 ? current / limit : 0);
    }

    void updateProgress(double fraction) const {
        _elem.setProperty("bar_fill", "width", formatText("%s%%", clamp(fraction, 0, 1) * 100));
    }
    void close() { _elem = {}; }

private:
    Subtree _elem;
};

} // namespace veldrane
