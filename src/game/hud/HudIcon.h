#pragma once

#include "base/Value.h"

#include <vector>

namespace veldrane::rml {
class Document;
}

/// At most one icon document for each slot, behind all other documents. Icons are not popups.
namespace veldrane::HudIcon {

/// Does nothing without parameters, when the document's requirements refuse it, or when the slot has it already.
void showHudIcons(std::string_view documentName, const Value& params, std::string_view slot);
void HideIconsById(std::string_view slot);
Ref<rml::Document> GetVisibleHudIconById(std::string_view slot);
/// Every slot's icon that is on screen.
std::vector<Ref<rml::Document>> ShownIcons();

/// These forget one slot, or all, and leave the documents loaded.
void ClearIconsById(std::string_view slot);
void InitEventIcons();

} // namespace veldrane::HudIcon
