/*
 * Creates the flying images and takes them through the animation list in lockstep. `startStep`
 * gives each image its own animation and `finishStep` counts the completions; the last one starts
 * the following step, until the list runs out and the document is closed. Unbinding empties the
 * list of flights, which the loops take as the sign to stop.
 */
#include "framework/render/flying/FlyingObjectController.h"

namespace veldrane {

void FlyingObjectController::onLoad(const Value& params) {
    const Ref<rml::Element> stage = child("flying_objects").getImpl();
    const Ref<rml::Element> source = findElementOnScreen(params["sourceId"_k].text());
    // Screen position made relative to the stage, since "left" and "top" are set on its children.
    // Without a source the images start at the stage's centre.
    const PointF origin = centerOnScreen(source ? *source : *stage) - stage->GetAbsoluteOffset();
    for (int left = std::max(1, params["count"_k].integer()); left > 0; --left) {
        const auto image = stage->AppendChildFromRML(
            markup("<img class='flying_object' src='{}'/>", params["imageSrc"_k].text()), true);
        image->SetProperty("left", origin.x - image->GetOffsetWidth() / 2);
        image->SetProperty("top", origin.y - image->GetOffsetHeight() / 2);
        _flights.push_back({make<FlyingObject>(image)});
    }
    startStep(0);
}

void FlyingObjectController::onUnbind() {
    for (const Flight& flight : std::exchange(_flights, {}))
        flight.object->cancel();
}

void FlyingObjectController::startStep(std::size_t index) {
    const Value description = params()["animationList"_k].at(index);
    // Not `close`, which would take this for the scene's back action.
    if (!description)
        return model().getImpl()->GetOwnerDocument()->Close();

    // The full count is set before any animation starts, because a step without a target finishes
    // inside `animate`. Counting up one by one would end the step after the first image.
    const std::size_t count = _underWay = _flights.size();
    for (std::size_t i = 0; i < count && !_flights.empty(); ++i) {
        const Ref<FlyingObjectAnimation> step = _flights[i].step = FlyingObjectAnimation::Create(description);
        if (!step)
            return startStep(index + 1);
        step->init(_flights[i].object, guard([this, index] { finishStep(index); }));
        step->animate();
    }
}

void FlyingObjectController::finishStep(std::size_t index) {
    if (--_underWay > 0)
        return;
    if (const Value callback = params()["stepCompleteCallback"_k]; callback.isFunction())
        callback(index + 1);
    // The script callback may have closed the view, which leaves no flights to go on with.
    if (!_flights.empty())
        startStep(index + 1);
}

} // namespace veldrane
