#pragma once

#include "base/Ref.h"
#include "base/Value.h"

#include <string_view>

namespace veldrane::rml {
class Document;
}

/// The header that report documents share: a title, a banner image and a tint.
namespace veldrane::ReportHeader {

void initReportHeader(const Ref<rml::Document>& document, std::string_view title, std::string_view banner_image,
                      const Value& text_parameter = {});
void setReportHeaderTint(const Ref<rml::Document>& document, std::string_view tint_class);

} // namespace veldrane::ReportHeader

/// What the scout report documents ask of this deployment.
namespace veldrane::ScoutReportVariant {

/// Traps can go to anything scouted but an empty tile and a custom resource.
bool CanSendTrapsToType(int object_type);
/// Whether a level is the last that combat scouting reveals.
bool IsMaxLevel(int level);
bool hasMercTroopFeature();
bool displayOmniTroopsSeparately();

} // namespace veldrane::ScoutReportVariant
