/*
 * Starts particle emitters at points or over element boxes in the UI particle context and
 * remembers their handles in a per-runtime set. Element triggers reduce to the positional one,
 * which does the recording, so an emitter started through any of them can be ended with the
 * others. Killing or releasing them together empties that set.
 */
#include "framework/render/effects/ParticleUtils.h"

#include "base/Log.h"
#include "base/Runtime.h"
#include "platform/rml/Element.h"

#include <cmath>
#include <set>

namespace veldrane::ParticleUtils {

namespace {

constexpr int kNoEmitter = -1;

struct Record {
    std::set<int> handles;
};

std::set<int>& started() {
    return Runtime::get<Record>().handles;
}

RectF boxOf(rml::Element& element) {
    return {element.GetAbsoluteOffset(), {element.GetClientWidth(), element.GetClientHeight()}};
}

// A box at (100, 40) of 60 by 20 has its centre at (130, 50).
PointF centerOf(rml::Element& element) {
    const RectF box = boxOf(element);
    return box.pos + Vector2f(box.size.w, box.size.h) / 2;
}

} // namespace

Ref<scenegraph::ParticleContext> cxt() {
    return scenegraph::ParticleContext::Named(scenegraph::ParticleContext::kUI);
}

int triggerOnPosition(double x, double y, std::string_view effectName) {
    const int handle = cxt()->createEmitter(effectName, {x, y, 0});
    // Failed starts give a negative handle, which must not get into the set that is later killed
    // or released.
    if (handle >= 0)
        started().insert(handle);
    return handle;
}

int triggerOnVolume(double x, double y, double w, double h, std::string_view effectName) {
    const int handle = triggerOnPosition(x, y, effectName);
    // Position and size are floored separately: x 10.7 and width 20.6 become 10 and 20, so the
    // right edge moves from 31.3 to 30.
    cxt()->setEmitterBounds(handle, {std::floor(x), std::floor(y), std::floor(w), std::floor(h)});
    return handle;
}

int triggerOnElementVolume(const Element& element, std::string_view effectName) {
    if (!element)
        return kNoEmitter;
    const RectF box = boxOf(*element);
    return triggerOnVolume(box.pos.x, box.pos.y, box.size.w, box.size.h, effectName);
}

// Passes the box as measured, without the flooring done when a volume is triggered. The emitter
// does not follow its element by itself, so callers repeat this when the element moves or resizes.
void updateOnElementVolume(int handle, const Element& element) {
    if (element)
        cxt()->setEmitterBounds(handle, boxOf(*element));
}

int triggerOnElementCenter(const Element& element, std::string_view effectName) {
    if (!element)
        return kNoEmitter;
    const PointF center = centerOf(*element);
    return triggerOnPosition(center.x, center.y, effectName);
}

void triggerOnElementCenterToElement(const Element& elementSrc, const Element& elementDst, std::string_view effectName,
                                     double speed, double intensity) {
    if (!elementDst)
        return;
    // The target's centre is read once. If the element moves later, the attraction point stays
    // where it was.
    const PointF target = centerOf(*elementDst);
    triggerOnElementCenterToPosition(elementSrc, target.x, target.y, effectName, speed, intensity);
}

void triggerOnElementCenterToPosition(const Element& elementSrc, double x, double y, std::string_view effectName,
                                      double speed, double intensity) {
    // Speed and intensity change places between the two signatures. Both are doubles, so the
    // compiler would not notice a mix-up.
    setAttractionPointOnPosition(triggerOnElementCenter(elementSrc, effectName), x, y, intensity, speed);
}

void setAttractionPointOnPosition(int handle, double x, double y, double intensity, double speed) {
    cxt()->setAttractionPoint(handle, {x, y, 0}, intensity, speed);
}

void setKillPointOnPosition(int handle, double x, double y, double radius) {
    if (!cxt()->setKillPoint(handle, {x, y, 0}, radius))
        log::warning("ParticleUtils: setKillPoint failed!");
}

void killEmitters() {
    // The set is emptied before the loop starts, so a second call finds nothing to end.
    for (const int handle : std::exchange(started(), {}))
        cxt()->killEmitter(handle);
}

void releaseEmitters() {
    for (const int handle : std::exchange(started(), {}))
        cxt()->releaseEmitter(handle);
}

// Also takes handles that were started directly on the context; erasing one that is not in the set
// has no effect.
void killEmitterByHandle(int handle) {
    cxt()->killEmitter(handle);
    started().erase(handle);
}

} // namespace veldrane::ParticleUtils
