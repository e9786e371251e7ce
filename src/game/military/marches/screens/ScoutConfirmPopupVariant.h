#pragma once

#include "base/Ref.h"

#include <string_view>

namespace veldrane {

namespace rml {
class Document;
}

/// What the scout confirmation shows besides its buttons.
namespace ScoutConfirmPopupVariant {

void getCoordination(const Ref<rml::Document>& document, std::string_view provinceName, std::string_view coord);
void setLoyalty(const Ref<rml::Document>& document);

} // namespace ScoutConfirmPopupVariant

} // namespace veldrane
