#pragma once

#include "base/NotBuilt.h"
#include "base/Runtime.h"

#include <string>
#include <string_view>

namespace veldrane {

namespace rml {
class Document;
class Element;
} // namespace rml

/// Where a hand points at an element from.
struct HandSettings {
    /// "top", "bottom", "left" or "right".
    std::string handLocation = "top";
    /// The share of the element's size cut from the distance.
    double baseLocation = 0;
    /// The share along the edge.
    double position = 0.5;
    /// Bounces a second.
    double freq = 1.8;
};

/// Starts the slices of the tutorial that wait for a tap.
class TapSliceHandler final : public Singleton<TapSliceHandler> {
public:
    static constexpr std::string_view kHandId = "__hand_pointer";

    /// Points a bouncing hand at the element, unless its document shows one already.
    static void ShowHand(rml::Element& element, const HandSettings& settings);
    /// Removes the document's hand, whichever highlight showed it.
    static void HideHand(rml::Document& document);

    /// Whether one waited for that building or slot, and ran. The uid is empty for an empty slot.
    bool onTouchBuilding(std::string_view /*uid*/, int /*slot_id*/) {
        NOT_BUILT("TapSliceHandler::onTouchBuilding");
        return false;
    }
};

} // namespace veldrane
