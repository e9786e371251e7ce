/*
 * Puts a small image of a hand beside an element and makes it bounce by switching a margin on a
 * timer. The image's id is also the timer's key, so a document holds one hand at a time and hiding
 * needs nothing but the document.
 */
#include "game/tutorial/TapSliceHandler.h"

#include "base/Markup.h"
#include "framework/ui/documents/UIDocument.h"
#include "platform/rml/Document.h"
#include "platform/rml/Element.h"

#include <fmt/core.h>
#include <memory>

namespace veldrane {
namespace {

constexpr double kBounce = 4;

// Anchors the hand by the side that faces the element. For "top" with baseLocation 0.25 and
// position 0.5 it gives bottom: 75% and left: 50%. An unknown location is treated as "top".
std::string placement(const HandSettings& settings) {
    const double along = settings.position * 100;
    const double off = settings.baseLocation * 100;
    if (settings.handLocation == "bottom")
        return fmt::format("position: absolute; top: {}%; left: {}%;", 100 - off, along);
    if (settings.handLocation == "left")
        return fmt::format("position: absolute; right: {}%; top: {}%;", 100 - off, along);
    if (settings.handLocation == "right")
        return fmt::format("position: absolute; left: {}%; top: {}%;", 100 - off, along);
    return fmt::format("position: absolute; bottom: {}%; left: {}%;", 100 - off, along);
}

} // namespace

void TapSliceHandler::ShowHand(rml::Element& element, const HandSettings& settings) {
    const Ref<rml::Document> document = element.GetOwnerDocument();
    if (!document || document->GetElementById(kHandId))
        return;
    const Ref<rml::Element> hand =
        element.AppendChildFromRML(markup("<img id='__hand_pointer' class='hand_icon' src='tut_arrow.png'/>"), true);
    if (!hand)
        return;
    hand->SetAttribute("style", placement(settings));
    const bool sideways = settings.handLocation == "left" || settings.handLocation == "right";
    const std::string property = sideways ? "margin-left" : "margin-top";
    // Shared, so that copies of the callback flip one and the same flag.
    auto out = std::make_shared<bool>(false);
    setupTimer(
        *document, kHandId,
        [weak = Weak<rml::Element>(hand), property, out] {
            // The timer belongs to the document and may tick after the hand has gone, hence the
            // weak reference.
            const Ref<rml::Element> pointer = weak.lock();
            if (!pointer)
                return;
            *out = !*out;
            pointer->SetProperty(property, fmt::format("{}px", *out ? kBounce : 0.0));
        },
        1 / (2 * settings.freq));
}

void TapSliceHandler::HideHand(rml::Document& document) {
    const Ref<rml::Element> hand = document.GetElementById(kHandId);
    if (!hand)
        return;
    // Stops the timer while the hand is known to exist; without a hand the method has already
    // returned.
    cleanupTimer(document, kHandId);
    if (const Ref<rml::Element> parent = hand->GetParentNode())
        parent->RemoveChild(hand);
}

} // namespace veldrane
