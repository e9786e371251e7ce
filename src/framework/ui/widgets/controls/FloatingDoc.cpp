/*
 * Moves a document along with the pointer while its handle is held. `mouseDown` tests whether the
 * press hit the handle and notes the grip, `mouseMove` applies it, and `mouseUp` ends the drag.
 */
#include "framework/ui/widgets/controls/FloatingDoc.h"

#include "framework/core/tasks/TaskScheduler.h"
#include "framework/scene/SceneManager.h"
#include "framework/ui/widgets/timers/WhileLoaded.h"
#include "platform/rml/Context.h"

namespace veldrane {

namespace {

PointF pointerOf(const rml::Event& event) {
    return PointF(event.GetParameter("mouse_x").integer(-1), event.GetParameter("mouse_y").integer(-1));
}

} // namespace

void FloatingDoc::init() {
    const auto listen = [this](std::string_view type, rml::EventHandler handler) {
        // Listening on the whole context, not on the handle, lets a drag go on when the pointer
        // gets ahead of the handle.
        _listeners +=
            SceneManager::GetInstance().getUIContext()->AddEventListener(type, std::move(handler), rml::Phase::Capture);
    };
    listen("mousedown", [this](rml::Event& event) { mouseDown(event); });
    listen("mousemove", [this](rml::Event& event) { mouseMove(event); });
    listen("mouseup", [this](rml::Event&) { mouseUp(); });
    _listeners += keepWhileLoaded(*this, _element->GetOwnerDocument());
}

void FloatingDoc::mouseDown(rml::Event& event) {
    // A release where no document lies reaches no listener, so a new press ends a drag that was left open.
    _mouse_downing = false;
    const PointF pointer = pointerOf(event);
    const Vector2f within = pointer - _element->GetAbsoluteOffset();
    if (within.x < 0 || within.x > _element->GetClientWidth() || within.y < 0 || within.y > _element->GetClientHeight())
        return;
    _mouse_downing = true;
    // With the document at (100, 50) and a press at (130, 60), the grip is (-30, -10). A move to
    // (200, 90) then puts the corner at (170, 80), so the document does not jump to the pointer.
    _grip = _element->GetOwnerDocument()->GetAbsoluteOffset() - pointer;
    event.StopPropagation();
}

void FloatingDoc::mouseMove(const rml::Event& event) {
    if (!_mouse_downing)
        return;
    _mouse_moved = true;
    const PointF corner = pointerOf(event) + _grip;
    const Ref<rml::Document> document = _element->GetOwnerDocument();
    document->SetProperty("left", corner.x);
    document->SetProperty("top", corner.y);
}

void FloatingDoc::mouseUp() {
    _mouse_downing = false;
    // Cleared in a later task, because the click handlers of this release still have to read it.
    if (_mouse_moved)
        TaskScheduler::GetInstance().spawn(guard([this] { _mouse_moved = false; }));
}

void FloatingDoc::close() {
    // One of the listeners keeps this object alive, so clearing them could drop the last
    // reference. `self` holds it until the members below are reset.
    const Ref<FloatingDoc> self(this);
    _listeners.clear();
    _mouse_downing = false;
    _element.reset();
}

} // namespace veldrane
