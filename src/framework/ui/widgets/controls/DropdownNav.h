#pragma once

#include "framework/ui/views/ViewModel.h"

namespace veldrane::DropdownNav {

/// Binds the view "dropdown_nav" to the document the first time, and gives its model each time.
Ref<ViewModel> Bind(const Ref<rml::Document>& document, std::string_view parentViewName = {});

} // namespace veldrane::DropdownNav
