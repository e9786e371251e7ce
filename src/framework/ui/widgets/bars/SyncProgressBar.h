/*
 * Writes a percentage as an element's width and keeps no progress value itself.
 */
#pragma once

#include "framework/ui/documents/Subtree.h"

namespace veldrane {

/// Sizes the "loading_bar" within an element.
class SyncProgressBar {
public:
    explicit SyncProgressBar(const Ref<rml::Element>& element) : _elem(element) {}

    // Takes percent, not a fraction: half is 50. Above 100 the width stays at 100%.
    void setProgress(double percent) const {
        _elem.setProperty("loading_bar", "width", formatText("%s%%", percent < 100 ? percent : 100));
    }
    void reset() const { setProgress(0); }

private:
    Subtree _elem;
};

} // namespace veldrane
