/*
 * Fills a wonder banner's elements from plain strings, and separately puts together the localised
 * messages of the great wonder popup. Configure looks up each child by id and skips those that the
 * layout lacks, so layouts may leave parts out.
 */
#include "game/alliance/screens/AllianceWonders.h"

#include "framework/data/GameFeatureProvince.h"
#include "framework/engine/Localizator.h"
#include "platform/rml/Element.h"

namespace veldrane {

namespace AllianceWonderBar {

void Configure(const Ref<rml::Element>& element, const std::string& wonderName, const std::string& wonderTitle,
               const std::string& wonderImage, const std::string& wonderText, std::function<void()> onClick,
               const std::string& wonderProvinceName) {
    // A null element is accepted and nothing is done.
    if (!element)
        return;
    if (const Ref<rml::Element> banner = element->GetElementById("alliance_wonder_banner")) {
        // From here on the banner carries the wonder's name as its id, so the lookup by the
        // layout's id has to come first.
        banner->SetId(wonderName);
        if (onClick)
            banner->BindEvent("click", [onClick](rml::Event&) { onClick(); });
    }
    if (const Ref<rml::Element> image = element->GetElementById("alliance_wonder_banner_image"))
        image->SetAttribute("src", wonderImage);
    if (const Ref<rml::Element> title = element->GetElementById("alliance_wonder_banner_title"))
        title->SetInnerText(wonderTitle);
    if (const Ref<rml::Element> kingdom = element->GetElementById("alliance_wonder_banner_kingdom"))
        kingdom->SetInnerText(wonderProvinceName);
    if (const Ref<rml::Element> text = element->GetElementById("alliance_wonder_banner_text"))
        text->SetInnerText(wonderText);
}

} // namespace AllianceWonderBar

namespace SuperWonderPopupVariant {

std::vector<std::string> GetSuperWonderInformation() {
    std::vector<std::string> messages{localize("superwonderpopupinfo_message_1"),
                                      localize("superwonderpopupinfo_message_2")};
    // The third message depends on the feature and keeps its place between the second and the
    // fourth, so the list holds five messages or four.
    if (GameFeatureProvince::isActive("RegionalProvinceTitleFeature"))
        messages.push_back(localize("superwonderpopupinfo_message_3"));
    messages.push_back(localize("superwonderpopupinfo_message_4"));
    messages.push_back(localize("superwonderpopupinfo_message_5"));
    return messages;
}

} // namespace SuperWonderPopupVariant
} // namespace veldrane
