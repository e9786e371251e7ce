#include "platform/rml/input/Pointer.h"

#include "platform/app/ZRNotificationCenter.h"
#include "platform/gfx/Window.h"
#include "platform/rml/Context.h"
#include "platform/rml/Document.h"
#include "platform/rml/input/InputNotifications.h"
#include "platform/rml/paint/DisplayList.h"
#include "platform/rml/style/Cascade.h"

#include <cmath>

namespace veldrane::rml {

namespace {

using input::CursorPhase;

constexpr double kPointsPerWheelStep = 40;

bool covers(const RectF& rect, PointF point) {
    return rect.contains(point) && point.x < rect.right() && point.y < rect.bottom();
}

bool isUnder(const DisplayItem& item, PointF point) {
    const Element& element = *item.element;
    if (item.part != DisplayItem::Part::Box || !covers(item.clip, point) || styleOf(element).ink.ignoresPointer ||
        element.HasAttribute(Element::kPassthroughDocument))
        return false;
    const std::optional<gfx::Affine> inverse = item.transform.inverse();
    if (!inverse)
        return false;
    const PointF local = inverse->apply(point);
    const Box& box = boxOf(element);
    return box.isInline ? std::ranges::any_of(box.fragments, [&](const RectF& rect) { return covers(rect, local); })
                        : covers({{}, box.size}, local);
}

/// The element itself or the nearest of its ancestors, through iframes, that is wanted.
Element* closest(Element* element, FunctionRef<bool(Element&)> wanted) {
    while (element && !wanted(*element))
        element = element->host();
    return element;
}

/// The same for the passing element of a hit, and failing that for the solid one.
Element* closest(const Hit& hit, FunctionRef<bool(Element&)> wanted) {
    Element* found = closest(hit.passing.get(), wanted);
    return found ? found : closest(hit.solid.get(), wanted);
}

bool letsClicksPass(Element& element) {
    return closest(&element, [](Element& e) { return e.HasAttribute(Element::kPassthroughClicks); }) != nullptr;
}

/// The outermost element from here up that ignores clicks.
Element* ignorerOf(Element* element) {
    Element* found = nullptr;
    for (; element; element = element->host())
        found = element->IsClassSet(Element::kIgnoreClicksClass) ? element : found;
    return found;
}

Element* commonAncestor(Element* first, const Element* second) {
    return second ? closest(first, [&](Element& element) { return element.Contains(*second); }) : nullptr;
}

Ref<Element> live(const Weak<Element>& link) {
    const Ref<Element> element = link.lock();
    return element && element->isAttached() && !element->owner()->isClosing() ? element : nullptr;
}

PointF localPoint(const Element& element, PointF point) {
    return screenTransformOf(element, Transforms::Apply).inverse().value_or(gfx::Affine()).apply(point);
}

void addDocumentHit(Hit& hit, Document& document, PointF point, const Element* except) {
    const DisplayList list = buildDisplayList(document);
    for (auto item = list.rbegin(); item != list.rend() && !hit.isTaken; ++item) {
        if (!isUnder(*item, point) || (except && except->Contains(*item->element)))
            continue;
        Element* ignorer = ignorerOf(item->element);
        if (!letsClicksPass(*item->element)) {
            hit.solid = ignorer ? ignorer->host() : item->element;
            hit.ignoresClicks = ignorer != nullptr;
            hit.isTaken = true;
        } else if (!hit.passing && !ignorer) {
            hit.passing = item->element;
        }
    }
    hit.isTaken = hit.isTaken || document.IsModal();
}

void announceClick(const Ref<Element>& target) {
    if (const Ref<Document> document = target ? target->GetOwnerDocument() : nullptr)
        ZRNotificationCenter::GetInstance().post(kScriptEventWillFire,
                                                 {{"event", "click"}, {"document", document->GetSourceURL()}});
}

} // namespace

Hit Pointer::hitAt(PointF point, const Element* except) const {
    Hit hit;
    const std::vector<Ref<Document>> documents = _context.GetDocuments();
    for (auto document = documents.rbegin(); document != documents.rend() && !hit.isTaken; ++document)
        addDocumentHit(hit, **document, point, except);
    return hit;
}

Ref<Element> Pointer::hovered() const {
    return _hovered.empty() ? nullptr : live(_hovered.front());
}

bool Pointer::process(const input::Cursor& cursor) {
    const CursorPhase phase = cursor.phase;
    const bool isOtherFinger = _gesture && cursor.startLocation != _gesture->deviceStart;
    if (isOtherFinger && (phase == CursorPhase::Move || phase == CursorPhase::Drag))
        return _lastGestureTaken;
    if (phase != CursorPhase::Add && phase != CursorPhase::Remove)
        _position = gfx::Window::GetInstance().deviceToPixels(cursor.changedLocation);

    switch (phase) {
    case CursorPhase::Down: press(cursor); break;
    case CursorPhase::Move: move(); break;
    case CursorPhase::Drag: drag(cursor.timestamp); break;
    case CursorPhase::LongPress: longPress(); break;
    case CursorPhase::Up: release(cursor.timestamp); break;
    case CursorPhase::Cancel: cancel(); break;
    case CursorPhase::Add:
        if (_gesture)
            _gesture->mayClick = false;
        break;
    case CursorPhase::Remove:
    case CursorPhase::Press: break;
    case CursorPhase::Hover: {
        const Hit hit = hitAt(_position);
        hover(hit);
        send(hit, "mousemove");
        return hit.isTaken;
    }
    case CursorPhase::Scroll: return wheel(cursor.wheelDelta);
    case CursorPhase::Magnify: return hitAt(_position).isTaken;
    }
    return _lastGestureTaken;
}

void Pointer::press(const input::Cursor& cursor) {
    cancel();
    const Hit hit = hitAt(_position);
    _lastGestureTaken = hit.isTaken;
    // A touch that catches a moving list only stops it.
    const bool catches = closest(hit, [](Element& e) { return e.state().scroller && e.state().scroller->halt(); });
    _gesture = Gesture{.solid = hit.solid,
                       .passing = hit.passing,
                       .start = _position,
                       .last = _position,
                       .deviceStart = cursor.startLocation,
                       .isTaken = hit.isTaken,
                       .mayClick = !catches && !hit.ignoresClicks};
    markChain(_active, _gesture->mayClick ? hit.front().get() : nullptr, kActive);
    hover(hit);
    send(hit, "mousedown");

    const Ref<Element> target = _gesture && _gesture->mayClick ? live(_gesture->solid) : nullptr;
    if (target && target->followPointer(localPoint(*target, _position)) && _gesture)
        _gesture->follower = target;
}

void Pointer::move() {
    if (!_gesture)
        return;
    if (const Ref<Element> follower = live(_gesture->follower))
        follower->followPointer(localPoint(*follower, _position));
    const Hit hit = hitAt(_position);
    if (_gesture && _gesture->scrolled.expired())
        hover(hit);
    send(hit, "mousemove");
}

void Pointer::drag(double timestamp) {
    if (_gesture && !std::exchange(_gesture->hasMoved, true) && _gesture->follower.expired())
        beginDrag();
    if (!_gesture)
        return;
    const Vector2f movement = _position - std::exchange(_gesture->last, _position);
    if (const Ref<Element> scrolled = live(_gesture->scrolled)) {
        scrolled->GetScroller().drag(movement, timestamp);
    } else if (const Ref<Element> dragged = live(_gesture->dragged)) {
        dragged->DispatchEvent("drag", parameters());
        dragOver(*dragged);
    }
}

/// The nearest element that wants to be dragged, or that scrolls in this direction, gets the gesture.
void Pointer::beginDrag() {
    const Vector2f movement = _position - _gesture->start;
    const auto isDraggable = [](Element& e) { return e.HasEventListener("dragstart") || e.HasEventListener("drag"); };
    const Ref<Element> taker = closest(Hit{live(_gesture->solid), live(_gesture->passing)}, [&](Element& element) {
        return isDraggable(element) || (styleOf(element).box.clips() && element.GetScroller().accepts(movement));
    });
    if (!taker)
        return;
    _gesture->mayClick = false;
    markChain(_active, nullptr, kActive);
    if (isDraggable(*taker)) {
        _gesture->dragged = taker;
        const PointF start = _gesture->start;
        taker->DispatchEvent("dragstart", {{"mouse_x", std::floor(start.x)}, {"mouse_y", std::floor(start.y)}});
    } else {
        _gesture->scrolled = taker;
        taker->GetScroller().beginDrag(movement);
    }
}

void Pointer::dragOver(Element& dragged) {
    if (!_gesture)
        return;
    const Ref<Element> over = hitAt(_position, &dragged).front();
    const Ref<Element> before = live(std::exchange(_gesture->draggedOver, over));
    if (before == over)
        return;
    if (before)
        before->DispatchEvent("dragout", parameters());
    if (over)
        over->DispatchEvent("dragover", parameters());
}

void Pointer::longPress() {
    if (!_gesture || !_gesture->mayClick)
        return;
    const Hit hit{live(_gesture->solid), live(_gesture->passing)};
    // Where nobody waits for a long press, a slow tap is still a click.
    _gesture->mayClick = !closest(hit, [](Element& element) { return element.HasEventListener("longpress"); });
    send(hit, "longpress");
}

void Pointer::release(double timestamp) {
    if (!_gesture)
        return;
    const Gesture gesture = *std::exchange(_gesture, std::nullopt);
    const Hit hit = hitAt(_position);
    send(hit, "mouseup");
    finish(gesture, timestamp, true);
    if (gesture.mayClick && !hit.ignoresClicks)
        click(gesture, hit);
}

void Pointer::cancel() {
    if (_gesture)
        finish(*std::exchange(_gesture, std::nullopt), std::numeric_limits<double>::infinity(), false);
}

void Pointer::leave() {
    cancel();
    hover({});
}

void Pointer::finish(Gesture gesture, double timestamp, bool drops) {
    markChain(_active, nullptr, kActive);
    if (const Ref<Element> scrolled = gesture.scrolled.lock())
        scrolled->GetScroller().endDrag(timestamp);
    const Ref<Element> dragged = gesture.dragged.lock();
    if (const Ref<Element> over = live(gesture.draggedOver)) {
        if (drops && live(dragged))
            over->DispatchEvent("dragdrop", parameters());
        over->DispatchEvent("dragout", parameters());
    }
    if (dragged)
        dragged->DispatchEvent("dragend", parameters());
}

/// The click goes to what lay under the finger both when it came down and when it lifted.
void Pointer::click(const Gesture& gesture, const Hit& hit) {
    const Hit both{commonAncestor(live(gesture.solid).get(), hit.solid.get()),
                   commonAncestor(live(gesture.passing).get(), hit.passing.get())};
    if (gesture.hasMoved && (!gesture.isTaken || both.solid != gesture.solid.lock()))
        return;
    Element* const focused = closest(both.solid.get(), [](Element& element) {
        return element.HasFocus() || element.GetTagName() == "input" || element.GetTagName() == "textarea";
    });
    if (focused || !closest(both.solid.get(), [](Element& element) { return element.HasAttribute("keeps-focus"); }))
        _context.setFocus(focused);
    announceClick(both.solid);
    send(both, "click");
}

bool Pointer::wheel(Vector2f steps) {
    const Hit hit = hitAt(_position);
    const Vector2f movement =
        Vector2f(steps.x, -steps.y) * (kPointsPerWheelStep * gfx::Window::GetInstance().getPointScale());
    Ref<Element> element = hit.solid ? hit.solid : hit.passing;
    while (element && !(styleOf(*element).box.clips() && element->GetScroller().wheel(movement)))
        element = element->host();
    return element || hit.isTaken;
}

void Pointer::hover(const Hit& hit) {
    const Ref<Element> before = hovered(), now = hit.front();
    if (before == now)
        return;
    markChain(_hovered, now.get(), kHover);
    // Only the elements that the pointer really leaves or enters hear of it.
    const Ref<Element> common = commonAncestor(before.get(), now.get());
    if (before && before != common)
        before->dispatchBelow(common.get(), "mouseout", parameters());
    if (now && now != common)
        now->dispatchBelow(common.get(), "mouseover", parameters());
}

/// Both elements of the hit get the event, and their common ancestors get it once.
void Pointer::send(const Hit& hit, std::string_view type) const {
    if (!hit.passing || !hit.solid || hit.solid->Contains(*hit.passing)) {
        if (const Ref<Element> target = live(hit.front()))
            target->DispatchEvent(type, parameters());
        return;
    }
    const Element* common = commonAncestor(hit.passing.get(), hit.solid.get());
    const Element* limit = common ? common : hit.passing->owner();
    if (hit.passing->dispatchBelow(limit, type, parameters()) && live(hit.solid))
        hit.solid->DispatchEvent(type, parameters());
}

Value Pointer::parameters() const {
    return {{"mouse_x", std::floor(_position.x)}, {"mouse_y", std::floor(_position.y)}};
}

void Pointer::markChain(Chain& chain, Element* element, PseudoClass pseudoClass) {
    for (const Weak<Element>& link : std::exchange(chain, {})) {
        if (Element* former = link.get(); former && !(element && former->Contains(*element)))
            cascade::setPseudoClass(*former, pseudoClass, false);
    }
    for (; element; element = element->host()) {
        cascade::setPseudoClass(*element, pseudoClass, true);
        chain.emplace_back(element);
    }
}

} // namespace veldrane::rml
