#pragma once

#include "framework/render/camera/CameraRoles.h"
#include "framework/render/documents/RocketRenderable.h"

namespace veldrane {

struct AnchoredProps {
    std::string id = {};
    std::string automation_id = {};
    /// The middles of the element's top and left edges. With both, they also give its size.
    std::optional<Vector3f> world_top = {};
    std::optional<Vector3f> world_left = {};
    bool visible = true;
};

/// An element that stands at a point of the world. Clicks on it also reach the scene. After a change of its world
/// points, call `forceLayout`.
class AnchoredRocketRenderable : public RocketRenderable, public Anchorable, public Showable {
public:
    explicit AnchoredRocketRenderable(const AnchoredProps& anchor = {}, Children children = {})
        : RocketRenderable(RenderableProps::Of(anchor), std::move(children)), _visible(anchor.visible) {}

    void load() override;
    void cleanup() override;

    void forceLayout() override;
    void setLayoutService(CameraLayoutService& service) override;
    Ref<BasicRenderable> getContainer() const override;
    void onAnchorLayout(const AnchorLayout& event) override;
    /// By its opacity, so it keeps its place.
    void setVisible(bool visible) override;

private:
    Weak<CameraLayoutService> _layoutService;
    bool _visible;
};

class AnchoredTip : public AnchoredRocketRenderable {
public:
    AnchoredTip(std::string tip, const AnchoredProps& anchor) : AnchoredRocketRenderable(anchor), tip(std::move(tip)) {}

    Markup getTemplate() const override;
    void formatTemplate(rml::Element& element) override;

    /// A text key.
    std::string tip;
};

/// Its owner binds the "click" of the element "anchored_btn" in an action of LOAD.
class AnchoredButton : public AnchoredRocketRenderable {
public:
    AnchoredButton(std::string text, const AnchoredProps& anchor)
        : AnchoredRocketRenderable(anchor), text(std::move(text)) {}

    Markup getTemplate() const override;
    void formatTemplate(rml::Element& element) override;

    /// A text key.
    std::string text;
};

class AnchoredFog : public AnchoredRocketRenderable {
public:
    using AnchoredRocketRenderable::AnchoredRocketRenderable;

    Markup getTemplate() const override;
    void hide() override { setHidden(true, "occlusion_fog"); }
    void show() override { setHidden(false, "occlusion_fog"); }
};

} // namespace veldrane
