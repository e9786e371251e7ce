#pragma once

#include "framework/render/camera/CameraScroller.h"

namespace veldrane {

class AnchoredRocketRenderable;

/// Masks the lower part of a scrolling scene and narrows its scroll area.
class SceneOcclusionUtils final : public Object {
public:
    /// Takes the scroller's present geometry as the open view, and hides the mask.
    SceneOcclusionUtils(Ref<CameraScroller> scroller, Ref<AnchoredRocketRenderable> mask);

    void cleanup();
    const ScrollGeometry& getOriginalViewArea() const { return _original; }
    /// Replaces the open view and applies it, also while the mask shows.
    void updateViewArea(const ScrollGeometry& area);
    void occlude(std::optional<Vector3f> mask_world_top, std::optional<Vector3f> mask_world_left,
                 const ScrollGeometryChange& scroll = {});
    void reset();

private:
    void applyOriginal();

    Ref<CameraScroller> _scroller;
    Ref<AnchoredRocketRenderable> _mask;
    ScrollGeometry _original;
};

} // namespace veldrane
