/*
 * Fills the header shared by report documents and answers what scout reports ask about targets,
 * levels and features. Elements are found by id, and a missing document or element is skipped
 * quietly.
 */
#include "game/social/mail/ReportHeader.h"

#include "framework/data/GameFeatureProvince.h"
#include "framework/engine/Localizator.h"
#include "game/research/Research.h"
#include "game/world/WorldMapTileData.h"
#include "platform/rml/Document.h"

#include <string>

namespace veldrane {

void ReportHeader::initReportHeader(const Ref<rml::Document>& document, std::string_view title,
                                    std::string_view banner_image, const Value& text_parameter) {
    if (!document)
        return;
    if (const Ref<rml::Element> heading = document->GetElementById("report_title"))
        heading->SetInnerText(localize(title, text_parameter));
    // Without a banner name the document keeps the image it already has.
    if (!banner_image.empty())
        if (const Ref<rml::Element> banner = document->GetElementById("report_header_img"))
            banner->SetAttribute("src", banner_image);
}

void ReportHeader::setReportHeaderTint(const Ref<rml::Document>& document, std::string_view tint_class) {
    // The whole class list is set at once, so the base classes are repeated here and a new tint
    // replaces the earlier one.
    if (const Ref<rml::Element> header = document ? document->GetElementById("report_header_color") : nullptr)
        header->SetClassNames("body_header_no_padding email_header_bg " + std::string(tint_class));
}

bool ScoutReportVariant::CanSendTrapsToType(int object_type) {
    return object_type != WorldMapTileObject::kObjectNone && object_type != WorldMapTileObject::kObjectCustomResource;
}

bool ScoutReportVariant::IsMaxLevel(int level) {
    const Research* scouting = Research::Get("research_c_combat_scouting");
    // Without the research definition no level counts as the last, and a level above the maximum
    // does not match either.
    return scouting && level == scouting->getMaxLevel();
}

bool ScoutReportVariant::hasMercTroopFeature() {
    return true;
}

bool ScoutReportVariant::displayOmniTroopsSeparately() {
    return GameFeatureProvince::isActive("OmniTroopFeature");
}

} // namespace veldrane
