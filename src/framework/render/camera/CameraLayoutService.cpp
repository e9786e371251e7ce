/*
 * Keeps what is placed in the world in step with the camera. Loaded renderables are sorted into
 * sets by what they can do, and `onUpdate` runs a pass over these sets when the view has moved or
 * enough time has gone by. The pass sets scroll positions and offsets at once, but leaves deferred
 * triggers and pool borrowing to a queue that a task works off within a time allowance. `_pending`
 * holds what is still due, `_order` the sequence. Until `_worldTopLeft` is set, updates do
 * nothing.
 */
#include "framework/render/camera/CameraLayoutService.h"

#include "framework/core/tasks/TaskScheduler.h"
#include "framework/engine/ZRGraphics.h"
#include "framework/render/tree/Renderer.h"
#include "platform/app/Clock.h"
#include "platform/rml/Document.h"
#include "platform/scenegraph/camera/Camera.h"

#include <cmath>

namespace veldrane {

namespace {

/// The longest time between two passes while the camera stands still.
constexpr double kCameraProcessDelay = 0.01;
/// The queue rests while the camera moves further than this in a pass.
constexpr double kCameraPathStopping = 100;
constexpr double kPerFrameLimit = 0.03;
/// A run of the queue does not stop for time within this many entries.
constexpr int kProcessCountTotal = 6;
constexpr std::size_t kQueueLimit = 10000;
// Frames count from 1 to 61, so the pool check falls on 30 and 60; from 60 to the next 30 it is 31
// frames.
constexpr int kFrameCycle = 61;
constexpr int kPoolCheckInterval = 30;
/// Just under 2, so that what touches the edge of the window is in view.
constexpr double kViewDivisor = 1.99;

double processorTime() {
    return platform::Clock::GetInstance().getProcessorTime();
}

} // namespace

// The position is read through `_camera`, because the parameter has been moved from by then;
// `_camera` must therefore be initialized first.
CameraLayoutService::CameraLayoutService(Renderer& renderer, Ref<scenegraph::Camera> camera)
    : _renderer(&renderer), _camera(std::move(camera)), _ptScale(ZRGraphics::getPTScale()),
      _reach(ZRGraphics::getWindowSize() / kViewDivisor), _windowHeight(ZRGraphics::getDimensions().h),
      _cameraPosition(_camera->getPosition()) {}

void CameraLayoutService::cleanup() {
    _renderer.reset();
    _camera.reset();
    // Without this point `onUpdate` returns at once and does not touch the camera dropped above.
    _worldTopLeft.reset();
    _anchorables.clear();
    _parallaxables.clear();
    _lockables.clear();
    _cameraPoolables.clear();
    _borrowing.clear();
    _deferrables.clear();
    _containers.clear();
    _pending.clear();
    _order.clear();
    _queueTask.cancel();
}

void CameraLayoutService::onRenderableRegister(BasicRenderable& renderable) {
    if (renderable.isDeferred())
        _deferrables.add(renderable);
}

void CameraLayoutService::onRenderableLoad(BasicRenderable& renderable) {
    // A renderable may belong to several sets, so each one is tried in turn.
    if (Anchorable* anchorable = _anchorables.add(renderable)) {
        anchorable->setLayoutService(*this);
        if (const Ref<BasicRenderable> container = anchorable->getContainer())
            _containers.add(*container);
        forceLayout(renderable);
    }
    if (Parallaxable* parallaxable = _parallaxables.add(renderable))
        shift(*parallaxable);
    if (Lockable* lockable = _lockables.add(renderable))
        lockable->offsetCenter(_cameraPosition);
    // Queued right away when in view, or it would stay without its object until the next pool
    // check.
    if (_cameraPoolables.add(renderable) && isInView(renderable))
        enqueue(renderable);
}

void CameraLayoutService::onRenderableUnload(BasicRenderable& renderable) {
    _anchorables.remove(renderable);
    _parallaxables.remove(renderable);
    _lockables.remove(renderable);
    _cameraPoolables.remove(renderable);
    _borrowing.remove(renderable);
    _deferrables.remove(renderable);
    _containers.remove(renderable);
    // Its entries in `_order` may stay: the queue skips whatever is no longer pending.
    _pending.remove(renderable);
}

void CameraLayoutService::onUpdate() {
    if (!_worldTopLeft)
        return;
    _frameId = _frameId % kFrameCycle + 1;
    _frameTime = processorTime();

    const PointF anchor = _camera->worldToScreen({});
    // Where the world's origin lands on the screen tells whether the view has changed. The
    // exchange stands first so that the new point is stored on every update.
    if (std::exchange(_anchor, anchor) != anchor || _frameTime - _passTime > kCameraProcessDelay)
        layOut();
    // One task at a time. Entries left over by a run keep `_pending` filled, so a later update
    // spawns the next one.
    if (_cameraPathDiff <= kCameraPathStopping && !_pending.empty() && !_queueTask.isActive())
        _queueTask = TaskScheduler::GetInstance().spawn(guard([this] { workQueue(); }));
}

void CameraLayoutService::layOut() {
    // The distance has to be taken before the position is overwritten, and the position has to be
    // new before the steps below, which all read it or the camera.
    _cameraPathDiff = (_camera->getPosition() - _cameraPosition).getLength();
    _cameraPosition = _camera->getPosition();
    // While the queue rests, each pass adds the same renderables again. Those in view are queued
    // anew by the scans below, so the old order can go.
    if (_order.size() > kQueueLimit)
        _order.clear();

    _containers.forEach([this](BasicRenderable& container, auto&) { scrollContainer(container); });
    _parallaxables.forEach([this](BasicRenderable&, Parallaxable& sprite) { shift(sprite); });
    _lockables.forEach([this](BasicRenderable&, Lockable& locked) { locked.offsetCenter(_cameraPosition); });
    _deferrables.scan([this](BasicRenderable& renderable) {
        // A renderable stays in this set after it was triggered; the second test keeps it from
        // being queued again.
        if (isInView(renderable) && renderable.isDeferred())
            enqueue(renderable);
    });
    if (_frameId % kPoolCheckInterval == 0) {
        // One that holds what it borrowed is looked at out of view too, so that it gives it back.
        _cameraPoolables.scan([this](BasicRenderable& renderable) {
            if (isInView(renderable) || _borrowing.find(renderable))
                enqueue(renderable);
        });
    }
    _passTime = processorTime();
}

void CameraLayoutService::forceLayout(BasicRenderable& renderable) {
    auto* anchorable = dynamic_cast<Anchorable*>(&renderable);
    if (!anchorable || !_worldTopLeft)
        return;
    // Screen y grows upwards and document y downwards from the world's top. With the top at 1000,
    // a point at 400, no notch and a scale of 2, the document y is (1000 - 400) / 2 = 300.
    const double top = _camera->worldToScreen(*_worldTopLeft).y;
    const auto inDocument = [&](const std::optional<Vector3f>& point) -> std::optional<PointF> {
        if (!point)
            return std::nullopt;
        const PointF screen = _camera->worldToScreen(*point);
        return PointF(screen.x, top - screen.y - _notchOffsetY) / _ptScale;
    };
    anchorable->onAnchorLayout({inDocument(renderable.props.world_top), inDocument(renderable.props.world_left)});
}

void CameraLayoutService::scrollContainer(const BasicRenderable& container) const {
    const auto element = container.getZrObject<rml::Element>();
    const Ref<rml::Document> document = element ? element->GetOwnerDocument() : nullptr;
    if (!document || !_worldTopLeft)
        return;
    // How far the world's top lies above the window. With the top at 2500 and a window height of
    // 1080, the document scrolls to 1420; a client height of 1080 then needs a scroll height of
    // 2500, which must be set before the scroll position.
    const double top = _camera->worldToScreen(*_worldTopLeft).y - _windowHeight;
    // A document scrolls no further than its content, and the camera may be well past the last element.
    if (const double needed = top + document->GetClientHeight(); needed > document->GetScrollHeight())
        document->SetScrollHeight(needed);
    document->SetScrollTop(top);
}

void CameraLayoutService::shift(Parallaxable& sprite) const {
    // Reckoned from the original position each time, so that no error adds up.
    sprite.onParallaxUpdate(sprite.getOriginalPosition() + sprite.getParallaxScale().mul(_cameraPosition));
}

bool CameraLayoutService::isInView(const BasicRenderable& renderable) const {
    const std::optional<Vector3f>& point =
        renderable.props.world_left ? renderable.props.world_left : renderable.props.world_top;
    // A renderable without a world point counts as in view. With a reach of 643 for a window 1280
    // wide, a point 640 from the camera is in, one at 650 is out.
    return !point ||
           (std::abs(point->x - _cameraPosition.x) <= _reach.w && std::abs(point->y - _cameraPosition.y) <= _reach.h);
}

void CameraLayoutService::enqueue(BasicRenderable& renderable) {
    // `_order` takes duplicates. Whichever entry comes up first does the work and clears the
    // pending mark, and the others are then skipped.
    _pending.add(renderable);
    _order.emplace_back(&renderable);
}

void CameraLayoutService::workQueue() {
    for (int count = 1; !_order.empty(); ++count) {
        const Ref<Renderer> renderer = _renderer.lock();
        if (!renderer || renderer->isPaused() || renderer->isCleanedUp())
            return;
        // Taken from the back, so what came into view last is served first. The reference keeps
        // the renderable alive during the work.
        const Ref<BasicRenderable> renderable = _order.back().lock();
        _order.pop_back();
        if (renderable && _pending.find(*renderable))
            bringUpToDate(*renderable, *renderer);

        // With a factor of 1, an entry that ends 0.04 into the frame is over the 0.03 allowed.
        // Among the first six it raises the factor to 2, which allows 0.06; from the seventh on it
        // ends the run.
        if (processorTime() - _frameTime <= kPerFrameLimit * _backoffFactor)
            continue;
        if (count > kProcessCountTotal)
            return;
        ++_backoffFactor;
    }
}

void CameraLayoutService::bringUpToDate(BasicRenderable& renderable, const Renderer& renderer) {
    // Judged again here, because the camera may have moved since the renderable was queued.
    const bool inView = isInView(renderable);
    // `borrowObj` is called again at later checks while in view, and `returnObj` may come without
    // a borrow before it, so both must bear that.
    if (CameraPoolable* pooled = _cameraPoolables.find(renderable); pooled && inView) {
        _borrowing.add(renderable);
        pooled->borrowObj();
        pooled->inCamera();
    } else if (pooled) {
        _borrowing.remove(renderable);
        pooled->returnObj();
    }
    // A deferred one that has left the view is dropped untriggered; a later pass queues it when it
    // is back.
    if (inView && _deferrables.find(renderable))
        renderable.triggerDeferred(renderer);
    _pending.remove(renderable);
}

} // namespace veldrane
