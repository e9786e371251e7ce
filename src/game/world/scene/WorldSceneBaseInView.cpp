#include "framework/scene/HudHooks.h"
#include "game/world/scene/WorldBar.h"
#include "game/world/scene/WorldSceneBase.h"
#include "platform/gfx/Window.h"
#include "platform/scenegraph/camera/Camera.h"
#include "platform/scenegraph/camera/Scrollers.h"
#include "platform/scenegraph/graph/Node.h"

#include <algorithm>

namespace veldrane {
namespace {

/// A span of the map along one of the screen's axes, in world units.
struct Span {
    double low = 0;
    double high = 0;
};

/// How far the camera moves along the axis to bring `shown` within `free`; where it does not fit, its low end.
double shiftInto(const Span& shown, const Span& free) {
    if (shown.high - shown.low > free.high - free.low || shown.low < free.low)
        return shown.low - free.low;
    return shown.high > free.high ? shown.high - free.high : 0;
}

} // namespace

void WorldSceneBase::bringIntoView(const scenegraph::Node& node) {
    const Ref<scenegraph::Camera> camera = getCamera();
    if (!camera || !scroller)
        return;
    const std::optional<RectF> shown = node.getScreenRect(*camera);
    if (!shown)
        return;

    // The free part of the screen, in the pixels of documents, y down.
    const HudHooks& hud = HudHooks::GetInstance();
    const SizeF screen = gfx::Window::GetInstance().getDimensions();
    double top = hud.getTopBarHeight();
    if (world_bar) {
        for (const RectF& bar : world_bar->coveredAreas())
            top = std::max(top, bar.top() + bar.size.h);
    }
    const double bottom = screen.h - (hud.isBottomBarVisible() ? hud.getBottomBarHeight() : 0);
    const std::optional<Vector3f> freeTopLeft = camera->documentToWorld({0, top});
    const std::optional<Vector3f> freeBottomRight = camera->documentToWorld({screen.w, bottom});
    // What the node shows, in window points, y up: its box stands on its lower left corner.
    const std::optional<Vector3f> shownLowLeft = camera->windowToWorld(shown->pos);
    const std::optional<Vector3f> shownHighRight =
        camera->windowToWorld({shown->pos.x + shown->size.w, shown->pos.y + shown->size.h});
    if (!freeTopLeft || !freeBottomRight || !shownLowLeft || !shownHighRight || bottom <= top)
        return;

    // The map's camera looks straight down, x to the right and y up.
    const double across = shiftInto({shownLowLeft->x, shownHighRight->x}, {freeTopLeft->x, freeBottomRight->x});
    // Along y the top is what must stay in view, so it counts as the low end.
    const double up = -shiftInto({-shownHighRight->y, -shownLowLeft->y}, {-freeTopLeft->y, -freeBottomRight->y});
    if (across == 0 && up == 0)
        return;
    const Vector3f at = scroller->getPosition();
    scroller->scrollTo({at.x + across, at.y + up, at.z}, {}, true);
}

} // namespace veldrane
