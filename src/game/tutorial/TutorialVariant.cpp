/*
 * Fills or hides a document's title banner according to the header text in its data.
 */
#include "game/tutorial/TutorialVariant.h"

#include "framework/engine/Localizator.h"
#include "platform/rml/Document.h"
#include "platform/rml/Element.h"

namespace veldrane::FteBoxVariant {

void setupText(rml::Document& document) {
    const Ref<rml::Element> banner = document.GetElementById("title_banner");
    if (!banner)
        return;
    const Value header = document.GetData()["popupHeader"_k];
    const bool shown = header.isText() && !header.text().empty();
    // The class is set or removed on each call, so a banner hidden earlier shows again once there
    // is a header.
    banner->SetClass("hide", !shown);
    if (!shown)
        return;
    if (const Ref<rml::Element> text = document.GetElementById("title_banner_txt"))
        text->SetInnerText(localize(header));
}

} // namespace veldrane::FteBoxVariant
