/*
 * Makes the research top bar available to views under the name "research_top".
 */
#include "game/progression/Register.h"

#include "framework/ui/views/MVCView.h"
#include "game/progression/skilltree/TreeTopBar.h"

namespace veldrane::ProgressionFeature {

void Register() {
    MVCView::Register<TreeTopBar>("research_top");
}

} // namespace veldrane::ProgressionFeature
