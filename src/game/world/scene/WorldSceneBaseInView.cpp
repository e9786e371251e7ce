#include "framework/scene/HudHooks.h"
#include "game/world/scene/WorldBar.h"
#include "game/world/scene/WorldSceneBase.h"
#include "platform/gfx/Window.h"
#include "platform/scenegraph/camera/Camera.h"
#include "platform/scenegraph/camera/Scrollers.h"
#include "platform/scenegraph/graph/Node.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <optional>
#include <vector>

namespace veldrane {
namespace {

/// A span of the screen along one of its axes, in the pixels of documents.
struct Span {
    double low = 0;
    double high = 0;
};

/// How far `shown` moves along the axis to lie within `free`; where it does not fit, its low end comes first.
double shiftInto(const Span& shown, const Span& free) {
    if (shown.high - shown.low > free.high - free.low || shown.low < free.low)
        return free.low - shown.low;
    return shown.high > free.high ? free.high - shown.high : 0;
}

RectF moved(const RectF& rect, PointF by) {
    return {{rect.pos.x + by.x, rect.pos.y + by.y}, rect.size};
}

bool overlaps(const RectF& a, const RectF& b) {
    return a.left() < b.left() + b.size.w && b.left() < a.left() + a.size.w && a.top() < b.top() + b.size.h &&
           b.top() < a.top() + a.size.h;
}

bool within(const RectF& rect, const RectF& free) {
    constexpr double kSlack = 0.5;
    return rect.left() >= free.left() - kSlack && rect.top() >= free.top() - kSlack &&
           rect.left() + rect.size.w <= free.left() + free.size.w + kSlack &&
           rect.top() + rect.size.h <= free.top() + free.size.h + kSlack;
}

/// The four least moves that take `rect` clear of `area`: left, right, up and down.
std::array<PointF, 4> movesClearOf(const RectF& rect, const RectF& area) {
    return {PointF{area.left() - (rect.left() + rect.size.w), 0}, PointF{area.left() + area.size.w - rect.left(), 0},
            PointF{0, area.top() - (rect.top() + rect.size.h)}, PointF{0, area.top() + area.size.h - rect.top()}};
}

/// The least move of `rect`, in the pixels of documents, that keeps it within `free` and off every one of `covered`;
/// where no move of one or two steps clears them all, only the one that keeps it within `free`.
PointF leastMove(const RectF& rect, const RectF& free, const std::vector<RectF>& covered) {
    const PointF fit{shiftInto({rect.left(), rect.left() + rect.size.w}, {free.left(), free.left() + free.size.w}),
                     shiftInto({rect.top(), rect.top() + rect.size.h}, {free.top(), free.top() + free.size.h})};
    const auto clear = [&](PointF by) {
        const RectF at = moved(rect, by);
        return within(at, free) && std::ranges::none_of(covered, [&](const RectF& area) { return overlaps(at, area); });
    };
    if (clear(fit))
        return fit;
    std::vector<PointF> tried;
    for (const RectF& first : covered) {
        for (const PointF step : movesClearOf(moved(rect, fit), first)) {
            const PointF once{fit.x + step.x, fit.y + step.y};
            tried.push_back(once);
            for (const RectF& second : covered)
                for (const PointF more : movesClearOf(moved(rect, once), second))
                    tried.push_back({once.x + more.x, once.y + more.y});
        }
    }
    std::optional<PointF> best;
    for (const PointF by : tried) {
        if (clear(by) && (!best || std::hypot(by.x, by.y) < std::hypot(best->x, best->y)))
            best = by;
    }
    return best.value_or(fit);
}

} // namespace

std::optional<WorldSceneBase::Glide> WorldSceneBase::bringIntoView(const scenegraph::Node& node) {
    return bringIntoView(std::vector<const scenegraph::Node*>{&node});
}

std::optional<WorldSceneBase::Glide> WorldSceneBase::bringIntoView(const std::vector<const scenegraph::Node*>& nodes) {
    const Ref<scenegraph::Camera> camera = getCamera();
    if (!camera || !scroller)
        return std::nullopt;
    std::optional<RectF> shown;
    for (const scenegraph::Node* node : nodes) {
        const std::optional<RectF> part = node ? node->getScreenRect(*camera) : std::nullopt;
        if (!part)
            continue;
        if (!shown) {
            shown = part;
            continue;
        }
        const double left = std::min(shown->left(), part->left());
        const double low = std::min(shown->pos.y, part->pos.y);
        const double right = std::max(shown->left() + shown->size.w, part->left() + part->size.w);
        const double high = std::max(shown->pos.y + shown->size.h, part->pos.y + part->size.h);
        shown = RectF{{left, low}, {right - left, high - low}};
    }
    if (!shown)
        return std::nullopt;

    // The free part of the screen, in the pixels of documents, y down: below the top bars, above the bottom bar, and
    // off the scene's own buttons and panels.
    const HudHooks& hud = HudHooks::GetInstance();
    const SizeF screen = gfx::Window::GetInstance().getDimensions();
    double top = hud.getTopBarHeight();
    if (world_bar) {
        for (const RectF& bar : world_bar->coveredAreas())
            top = std::max(top, bar.top() + bar.size.h);
    }
    const double bottom = screen.h - (hud.isBottomBarVisible() ? hud.getBottomBarHeight() : 0);
    if (bottom <= top)
        return std::nullopt;
    // A little room along the edges, so that a button's label stays clear of them.
    const double margin = 4 * gfx::Window::GetInstance().getContentScale();
    if (bottom - top <= 2 * margin || screen.w <= 2 * margin)
        return std::nullopt;
    const RectF free{{margin, top + margin}, {screen.w - 2 * margin, bottom - top - 2 * margin}};

    // What the node shows, from window points (y up, its box standing on its lower left corner) to documents.
    const std::optional<Vector3f> lowLeft = camera->windowToWorld(shown->pos);
    const std::optional<Vector3f> highRight =
        camera->windowToWorld({shown->pos.x + shown->size.w, shown->pos.y + shown->size.h});
    if (!lowLeft || !highRight)
        return std::nullopt;
    const PointF corners[] = {camera->worldToDocument(*lowLeft), camera->worldToDocument(*highRight)};
    const double left = std::min(corners[0].x, corners[1].x);
    const double upper = std::min(corners[0].y, corners[1].y);
    const RectF box{{left, upper},
                    {std::max(corners[0].x, corners[1].x) - left, std::max(corners[0].y, corners[1].y) - upper}};

    const PointF by = leastMove(box, free, coveredAreas());
    if (by.x == 0 && by.y == 0)
        return std::nullopt;
    // The node moves on the screen by `by` when the camera moves the other way by as much of the map.
    const std::optional<Vector3f> from = camera->documentToWorld({box.left(), box.top()});
    const std::optional<Vector3f> to = camera->documentToWorld({box.left() + by.x, box.top() + by.y});
    if (!from || !to)
        return std::nullopt;
    const Vector3f at = scroller->getPosition();
    const Vector3f target{at.x + from->x - to->x, at.y + from->y - to->y, at.z};
    scroller->scrollTo(target, {}, true);
    return Glide{at, target};
}

void WorldSceneBase::glideBack(const Glide& glide) {
    if (!scroller)
        return;
    const Vector3f at = scroller->getPosition();
    const double dx = glide.to.x - glide.from.x;
    const double dy = glide.to.y - glide.from.y;
    const double length = dx * dx + dy * dy;
    const double along =
        length > 0 ? std::clamp(((at.x - glide.from.x) * dx + (at.y - glide.from.y) * dy) / length, 0.0, 1.0) : 0.0;
    const double offX = at.x - (glide.from.x + along * dx);
    const double offY = at.y - (glide.from.y + along * dy);
    // Within a unit of the way: the map stands where the glide took it, or where a tap stopped it.
    if (std::hypot(offX, offY) > 1)
        return;
    scroller->scrollTo({glide.from.x, glide.from.y, at.z}, {}, true);
}

} // namespace veldrane
