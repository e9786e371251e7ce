/*
 * Switches a scroller between its open geometry, kept here as a copy, and a narrowed one under a
 * visible mask.
 */
#include "framework/render/camera/SceneOcclusionUtils.h"

#include "framework/render/documents/AnchoredRenderables.h"

namespace veldrane {

// The geometry is read through the member, as the parameter has been moved from by then; this
// relies on the scroller being declared before the copy.
SceneOcclusionUtils::SceneOcclusionUtils(Ref<CameraScroller> scroller, Ref<AnchoredRocketRenderable> mask)
    : _scroller(std::move(scroller)), _mask(std::move(mask)), _original(_scroller->getGeometry()) {
    _mask->hide();
}

void SceneOcclusionUtils::cleanup() {
    _scroller.reset();
    _mask.reset();
}

void SceneOcclusionUtils::updateViewArea(const ScrollGeometry& area) {
    _original = area;
    applyOriginal();
}

void SceneOcclusionUtils::occlude(std::optional<Vector3f> mask_world_top, std::optional<Vector3f> mask_world_left,
                                  const ScrollGeometryChange& scroll) {
    _mask->show();
    _mask->setWorldTop(mask_world_top);
    _mask->setWorldLeft(mask_world_left);
    // The mask must have its new world points before it is laid out.
    _mask->forceLayout();
    _scroller->update(scroll);
}

void SceneOcclusionUtils::reset() {
    _mask->hide();
    applyOriginal();
}

// Fills in each field, because one left out would keep its value from the occlusion.
void SceneOcclusionUtils::applyOriginal() {
    _scroller->update({_original.cam_width, _original.cam_height, _original.scroll_left, _original.scroll_bottom,
                       _original.scroll_width, _original.scroll_height});
}

} // namespace veldrane
