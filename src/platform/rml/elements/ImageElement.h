#pragma once

#include "platform/gfx/Texture.h"
#include "platform/rml/Element.h"
#include "platform/rml/Hooks.h"

namespace veldrane::rml {

/// `img`: a texture, a composite sprite or the view of a scene, with any children laid out over it.
class ImageElement final : public Element {
public:
    using Element::Element;

    void SetRenderScene(std::string_view sceneName) override;

    bool advance(double seconds) override;
    std::optional<SizeF> naturalSize() override;
    bool keepsAspectRatio() const override { return _texture || _picture; }
    void drawContent(const Painter& painter, const RectF& contentBox) override;
    void releaseResources() override;

private:
    void onAttributeChanged(std::string_view name) override;
    void forgetImage();
    /// The attributes "flip-horizontal" and "flip-vertical" ("yes" or "no") mirror the image.
    void applyFlip();
    void loadImage();
    /// In points.
    SizeF imageSize() const;
    void followSize();

    std::string _sceneName;
    Ref<gfx::Texture> _texture;
    Ref<Picture> _picture;
    SizeF _size;
    bool _isLoaded = false;
};

} // namespace veldrane::rml
