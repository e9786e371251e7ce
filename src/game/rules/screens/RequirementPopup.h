#pragma once

#include "game/rules/flows/RequirementFlow.h"

/// Says what is missing, with a button for each way to get it.
namespace veldrane::RequirementPopup {

void Register();
void Show(std::string_view title, std::string_view message, std::string_view icon,
          RequirementFlow::ButtonCallbacks buttons, const Value& mesh);

} // namespace veldrane::RequirementPopup
