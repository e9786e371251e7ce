/*
 * Moves an element's content by one of three sources: a finger, a glide towards a target, or
 * inertia. A drag runs through beginDrag, drag and endDrag, and leaves behind a velocity or a
 * glide that advance then carries on frame by frame. Offsets are written through moveTo, which
 * asks for a frame but raises no event. The frame's advance pulls the offset into range and then
 * raises "scroll", so several moves between two frames give one event.
 */
#include "platform/rml/Scroller.h"

#include "base/Numbers.h"
#include "platform/rml/animation/Easing.h"
#include "platform/rml/layout/Layout.h"

#include <cmath>

namespace veldrane::rml {

namespace {

/// How far the content follows a finger past its ends.
constexpr double kOverscrollShare = 0.5;
/// Inertia falls to 1/e in that many seconds.
constexpr double kInertiaTime = 0.325;
/// Speeds are points a second.
constexpr double kRestingSpeed = 8;
// At release, a slower finger settles on the nearest page instead of turning one. halt measures
// "fast" by the same speed.
constexpr double kFlickSpeed = 150;
constexpr double kTopSpeed = 5000;
/// Speed is taken over at least the first of these times. A finger that rests for the second has none.
constexpr double kSampleTime = 0.015;
constexpr double kPauseTime = 0.1;

struct Inertia {
    bool enabled = true;
};

bool isMainlyHorizontal(Vector2f movement) {
    return std::abs(movement.x) > std::abs(movement.y);
}

// NaN becomes 0 here, since it would spoil every later sum and comparison of offsets.
double bounded(double length) {
    return std::isnan(length) ? 0 : clamp(length, -kMaxLength, kMaxLength);
}

} // namespace

void Scroller::SetInertiaEnabled(bool enabled) {
    Runtime::get<Inertia>().enabled = enabled;
}

Vector2f Scroller::viewSize() const {
    return {_element.GetClientWidth(), _element.GetClientHeight()};
}

// A size that was set replaces the measured one, even if it is smaller than the view. The measured
// extent includes the border, which the view does not, so it is taken off first.
Vector2f Scroller::contentSize() const {
    const Vector2f view = viewSize();
    const Sides<double>& border = styleOf(_element).box.border;
    const Vector2f extent = boxOf(_element).extent - Vector2f(border.horizontal(), border.vertical());
    return {_x.contentSize.value_or(std::max(extent.x, view.x)), _y.contentSize.value_or(std::max(extent.y, view.y))};
}

// The range may shrink with this. The requested frame pulls the offset back through keepInRange.
void Scroller::setContentWidth(double width) {
    _x.contentSize = bounded(width);
    _element.requestFrames();
}

void Scroller::setContentHeight(double height) {
    _y.contentSize = bounded(height);
    _element.requestFrames();
}

// Content of 300 in a view of 400 gives 0, not -100, so that clamped gets a valid interval.
Vector2f Scroller::GetRange() const {
    const Vector2f spare = contentSize() - viewSize();
    return {std::max(spare.x, 0.0), std::max(spare.y, 0.0)};
}

Vector2f Scroller::clamped(Vector2f offset) const {
    offset = {bounded(offset.x), bounded(offset.y)};
    if (!_bounded)
        return offset;
    const Vector2f range = GetRange();
    return {clamp(offset.x, 0, range.x), clamp(offset.y, 0, range.y)};
}

void Scroller::moveTo(Vector2f offset) {
    if (offset == GetOffset())
        return;
    _x.offset = offset.x;
    _y.offset = offset.y;
    _element.requestFrames();
}

// A drag may hold the content past its ends, and a glide may still be on its way back, so both are
// left alone. When a glide ends, the same advance comes here and corrects a target that no longer
// fits. Without a view size there is no range to judge by, and the offset is kept.
void Scroller::keepInRange() {
    if (!_dragging && !_glide && GetOffset() != Vector2f() && viewSize() != Vector2f())
        moveTo(clamped(GetOffset()));
}

void Scroller::ScrollTo(Vector2f offset, bool animated) {
    const Vector2f target = clamped(offset);
    // Remaining inertia would otherwise go on from the target.
    _x.velocity = _y.velocity = 0;
    if (!animated || _duration <= 0 || target == GetOffset()) {
        _glide.reset();
        moveTo(target);
    } else if (!_glide || _glide->to != target) {
        // A repeated request for the same target lets the running glide finish. A new target
        // starts from the present offset with the full duration.
        _glide = Glide{GetOffset(), target};
        _element.requestFrames();
    }
}

int Scroller::GetHorizontalPageCount() const {
    const double width = viewSize().x;
    // The 1 taken off forgives a sliver of content: at a width of 100, content of 201 makes 2
    // pages and 202 makes 3. Empty content still has one page, a view without width none.
    return width > 0 ? std::max(toInt(std::ceil((contentSize().x - 1) / width)), 1) : 0;
}

int Scroller::GetHorizontalPage() const {
    const double width = viewSize().x;
    // During a glide the page is the one it leads to, so a "horizontalpage" handler already reads
    // the new page.
    const double offset = _glide ? _glide->to.x : _x.offset;
    if (width <= 0 || offset <= 0)
        return 0;
    // The last page may be narrower than the view. With a width of 100 and content of 230 the
    // range ends at 130, which would round to page 1, though it shows the end of page 2.
    return offset >= GetRange().x ? GetHorizontalPageCount() - 1 : toInt(std::round(offset / width));
}

void Scroller::ScrollToHorizontalPage(int page, bool animated) {
    ScrollTo({page * viewSize().x, _y.offset}, animated);
}

bool Scroller::canScroll(bool horizontal) const {
    const ComputedStyle& style = styleOf(_element);
    if (style.scroll.isLocked)
        return false;
    const Axes mode = style.box.scrollMode;
    const Overflow overflow = horizontal ? style.box.overflowX : style.box.overflowY;
    const bool isAllowed = mode == Axes::Auto
                               ? overflow == Overflow::Auto || overflow == Overflow::Scroll
                               : mode == Axes::Both || mode == (horizontal ? Axes::Horizontal : Axes::Vertical);
    // An element with a pull or lift height can be dragged vertically even when its content fits,
    // or the refresh distance could not be reached.
    const bool refreshes = !horizontal && !(style.scroll.pullHeight.isAuto && style.scroll.liftHeight.isAuto);
    return isAllowed && (refreshes || (horizontal ? GetRange().x : GetRange().y) > kTolerance);
}

bool Scroller::accepts(Vector2f movement) const {
    return canScroll(isMainlyHorizontal(movement));
}

// With a locked axis, the first movement decides which axis follows for the whole drag. An exact
// diagonal counts as vertical.
void Scroller::beginDrag(Vector2f movement) {
    const bool locks = styleOf(_element).scroll.locksAxis;
    _x.follows = canScroll(true) && (!locks || isMainlyHorizontal(movement));
    _y.follows = canScroll(false) && (!locks || !isMainlyHorizontal(movement));
    // A finger that interrupts a glide starts from the glide's target, because turnPage compares
    // with this to tell whether the page has changed.
    _dragStart = _glide ? _glide->to : GetOffset();
    _glide.reset();
    _sampleTime.reset();
    _x.velocity = _y.velocity = 0;
    _dragging = true;
    _refreshAnnounced = false;
}

void Scroller::drag(Vector2f movement, double timestamp) {
    const Vector2f step(_x.follows ? -movement.x : 0, _y.follows ? -movement.y : 0);
    // Where the content would be without the resistance past its ends.
    const Vector2f inside = clamped(GetOffset());
    // The shown offset holds half of the way past an end, so that half is undone before the step
    // is added and applied again after it. At -20 with a step of -10, the free offset is -40 - 10
    // = -50, and the content is shown at -25.
    const Vector2f free = inside + (GetOffset() - inside) / kOverscrollShare + step;
    moveTo(clamped(free) + (free - clamped(free)) * kOverscrollShare);

    // The first step only sets the starting time, as nothing tells how long it took. Later steps
    // add up until the sample is long enough: with events 8 ms apart, every second one gives a
    // velocity. The minimum also keeps the division away from zero.
    _travel = _sampleTime ? _travel + step : Vector2f();
    const double time = timestamp - _sampleTime.value_or(timestamp);
    if (time >= kSampleTime) {
        const double top = kTopSpeed * styleOf(_element).units.pointScale;
        _x.velocity = clamp(_travel.x / time, -top, top);
        _y.velocity = clamp(_travel.y / time, -top, top);
        _travel = {};
    }
    if (!_sampleTime || time >= kSampleTime)
        _sampleTime = timestamp;
    announceRefresh();
}

void Scroller::announceRefresh() {
    const ScrollStyle& style = styleOf(_element).scroll;
    const double beyond = _y.offset - clamped(GetOffset()).y;
    const auto height = (beyond < 0 ? style.pullHeight : style.liftHeight).resolve(viewSize().y);
    // The exchange stands last, so the flag is set only when the event is really raised. Pull and
    // lift share it, and beginDrag clears it, which allows one refresh event in a drag.
    if (beyond != 0 && height && std::abs(beyond) >= *height && !std::exchange(_refreshAnnounced, true))
        _element.DispatchEvent(beyond < 0 ? "pullrefreshenable" : "liftrefreshenable");
}

void Scroller::endDrag(double timestamp) {
    _dragging = false;
    _element.requestFrames();
    // drag is not called while the finger rests, so the last velocity would still be there. A
    // release 0.2 seconds after the last sample drops it.
    if (timestamp - _sampleTime.value_or(timestamp) > kPauseTime)
        _x.velocity = _y.velocity = 0;

    const ComputedStyle& style = styleOf(_element);
    // Paging comes first: its target is clamped, so it also brings content back from past an end.
    // Without paging, content past an end glides back, and otherwise the velocity is left for
    // advance to use.
    if (style.scroll.paging != Axes::None) {
        const double speed = style.scroll.paging == Axes::Horizontal ? _x.velocity : _y.velocity;
        turnPage(std::abs(speed) < kFlickSpeed * style.units.pointScale ? 0 : speed > 0 ? 1 : -1);
    } else if (clamped(GetOffset()) != GetOffset()) {
        ScrollTo(GetOffset(), true);
    } else if (!Runtime::get<Inertia>().enabled) {
        halt();
    }
}

/// Settles on the nearest page, or with a `step` on the next one in that direction.
void Scroller::turnPage(int step) {
    const bool horizontal = styleOf(_element).scroll.paging == Axes::Horizontal;
    const double length = horizontal ? viewSize().x : viewSize().y;
    if (length <= 0)
        return;
    const double pages = (horizontal ? _x.offset : _y.offset) / length;
    // With pages of 100 and an offset of 130, a step of 1 leads to page 2, a step of -1 to page 1,
    // and no step to page 1. From exactly 200, the steps lead to 3 and 1.
    const double page = step > 0 ? std::floor(pages) + 1 : step < 0 ? std::ceil(pages) - 1 : std::round(pages);
    const Vector2f target =
        clamped(horizontal ? Vector2f(page * length, _y.offset) : Vector2f(_x.offset, page * length));
    // This comes before the event, since GetHorizontalPage reads the glide's target. Falling back
    // to the page where the drag began raises nothing.
    ScrollTo(target, true);
    if (horizontal && target.x != _dragStart.x)
        _element.DispatchEvent("horizontalpage", {{"page", GetHorizontalPage()}});
}

// Takes both velocities and leaves them at 0. A glide is not stopped here but in beginDrag.
bool Scroller::halt() {
    const double speed = Vector2f(std::exchange(_x.velocity, 0), std::exchange(_y.velocity, 0)).getLength();
    return speed > kFlickSpeed * styleOf(_element).units.pointScale;
}

bool Scroller::wheel(Vector2f movement) {
    // A plain wheel also drives a strip that only scrolls sideways.
    if (!canScroll(false) && movement.x == 0)
        movement = {movement.y, 0};
    const Vector2f step(canScroll(true) ? movement.x : 0, canScroll(false) ? movement.y : 0);
    // At the end of the range the step changes nothing, and false tells the caller that the wheel
    // was not used.
    if (_dragging || clamped(GetOffset() + step) == GetOffset())
        return false;
    _dragStart = GetOffset();
    if (styleOf(_element).scroll.paging == Axes::None)
        ScrollTo(GetOffset() + step);
    else if (!_glide)
        turnPage(step.x + step.y > 0 ? 1 : -1);
    return true;
}

bool Scroller::advance(double seconds) {
    if (_glide) {
        const Glide glide = {_glide->from, _glide->to, _glide->elapsed += seconds};
        const bool isOver = glide.elapsed >= _duration;
        // Easing::named has to know this name, as its result is used without a check.
        moveTo(isOver
                   ? glide.to
                   : glide.from + (glide.to - glide.from) * (*Easing::named("easeOutQuad"))(glide.elapsed / _duration));
        if (isOver)
            _glide.reset();
    } else if (!_dragging && IsScrolling()) {
        // The distance is the integral of the decaying speed, so it does not depend on the frame
        // rate. A speed of 1000 carries the content about 325 in all.
        const double decay = std::exp(-seconds / kInertiaTime);
        const Vector2f free = GetOffset() + Vector2f(_x.velocity, _y.velocity) * (kInertiaTime * (1 - decay));
        moveTo(clamped(free));
        const double resting = kRestingSpeed * styleOf(_element).units.pointScale;
        // An axis whose wanted offset was clamped has hit its end and stops there, while the other
        // one may go on.
        for (const auto& [axis, wanted] : {std::pair(&_x, free.x), std::pair(&_y, free.y)})
            axis->velocity = axis->offset == wanted && std::abs(axis->velocity) > resting ? axis->velocity * decay : 0;
    }
    keepInRange();
    announceOffset();
    return IsScrolling();
}

void Scroller::announceOffset() {
    // Both remembered states are updated before any event goes out, so a handler that scrolls
    // again is compared with the new ones.
    const bool hasMoved = std::exchange(_announced, GetOffset()) != GetOffset();
    const auto threshold = styleOf(_element).scroll.bottomThreshold.resolve(boxOf(_element).size.h);
    // With a range of 300 and a threshold of 50, the event comes on reaching 250, and again only
    // after the offset has been below that. Content that has not been scrolled down does not
    // count.
    const bool isPast = threshold && _y.offset > 0 && GetRange().y - _y.offset <= *threshold;
    const bool wasPast = std::exchange(_pastThreshold, isPast);
    if (hasMoved)
        _element.DispatchEvent("scroll");
    if (isPast && !wasPast)
        _element.DispatchEvent("bottomthreshold");
}

} // namespace veldrane::rml
