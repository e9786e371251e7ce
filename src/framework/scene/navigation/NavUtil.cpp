/*
 * Computes in pixels the height left for a page between the bars, and converts to points at the
 * very end.
 */
#include "framework/scene/navigation/NavUtil.h"

#include "framework/engine/ZRGraphics.h"
#include "framework/scene/HudHooks.h"
#include "framework/scene/SceneManager.h"
#include "framework/scene/navigation/NavStackSceneVariant.h"

namespace veldrane {

NavUtil::DocumentDimension NavUtil::GetDocumentDimension(double topBarHeight, std::string_view sourceUrl) {
    const HudHooks& hud = HudHooks::GetInstance();
    const NavLayoutConfig layout = NavStackSceneVariant::GetInstance().GetLayoutConfig(sourceUrl);
    // A configured height of 0 also replaces the bar's.
    const double bottom = layout.bottom_height.value_or(hud.isBottomBarVisible() ? hud.getBottomBarHeight() : 0);
    const double taken = layout.nav_bar_top_offset + topBarHeight + layout.contextual_bottom_height + bottom;
    const double screenHeight = SceneManager::GetInstance().getUIContext()->GetDimensions().h;

    const double scale = ZRGraphics::getPTScale();
    // With a screen of 2000 pixels, 400 of them taken, and a scale of 2, the page is 800 points
    // high.
    return {.doc_height = (screenHeight - taken) / scale,
            .nav_bar_top_offset = layout.nav_bar_top_offset / scale,
            .top = topBarHeight / scale};
}

} // namespace veldrane
