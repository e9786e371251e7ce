#include "platform/rml/elements/ImageElement.h"

#include "platform/gfx/TextureCache.h"
#include "platform/rml/layout/Layout.h"
#include "platform/rml/paint/Painter.h"

#include <fmt/core.h>

namespace veldrane::rml {

void ImageElement::onAttributeChanged(std::string_view name) {
    Element::onAttributeChanged(name);
    if (name == "src")
        _sceneName.clear();
    if (name == "src" || name.starts_with("csprite-"))
        forgetImage();
    else if (name == "width" || name == "height")
        layout::invalidateBox(*this);
    else if (name == "rotation")
        SetProperty("rotation", GetAttribute("rotation", "0") + "deg");
    else if (name == "flip-horizontal" || name == "flip-vertical")
        applyFlip();
}

void ImageElement::applyFlip() {
    const bool horizontal = GetAttribute("flip-horizontal") == "yes";
    const bool vertical = GetAttribute("flip-vertical") == "yes";
    if (!horizontal && !vertical)
        RemoveProperty("transform");
    else
        SetProperty("transform", fmt::format("scale({}, {})", horizontal ? -1 : 1, vertical ? -1 : 1));
}

void ImageElement::SetRenderScene(std::string_view sceneName) {
    _sceneName = sceneName;
    forgetImage();
    requestFrames();
}

void ImageElement::forgetImage() {
    _texture.reset();
    _picture.reset();
    _isLoaded = false;
    layout::invalidateBox(*this);
}

void ImageElement::loadImage() {
    _isLoaded = true;
    const std::string source = GetAttribute("src");
    if (!_sceneName.empty())
        _picture = ImageProvider::GetInstance().createSceneView(*this, _sceneName);
    else if (source.ends_with(".xml"))
        _picture = ImageProvider::GetInstance().createComposite(*this, source);
    else if (!awaitsBinding(source))
        _texture = gfx::TextureCache::GetInstance().get(source);
    if (_picture) {
        releaseAtUnload();
        requestFrames();
    }
}

SizeF ImageElement::imageSize() const {
    return _picture ? _picture->getSize() : _texture ? _texture->getSize() / gfx::Texture::kScale : SizeF();
}

void ImageElement::followSize() {
    if (std::exchange(_size, imageSize()) != imageSize())
        layout::invalidateBox(*this);
}

bool ImageElement::advance(double seconds) {
    const bool needsMore = Element::advance(seconds);
    if (isAttached()) {
        // Loading a scene runs client code, which must not happen in the middle of a layout.
        if (!_isLoaded && !_sceneName.empty())
            loadImage();
        if (const Ref<Picture> picture = _picture)
            picture->advance(seconds);
        followSize();
    }
    return needsMore || _picture || (!_isLoaded && !_sceneName.empty());
}

std::optional<SizeF> ImageElement::naturalSize() {
    if (!_isLoaded && _sceneName.empty())
        loadImage();
    _size = imageSize();
    const SizeF size = _size * styleOf(*this).units.pointScale;
    const double width = GetNumberAttribute("width", -1), height = GetNumberAttribute("height", -1);
    if (width >= 0 && height >= 0)
        return SizeF(width, height);
    if (size.w <= 0 || size.h <= 0)
        return std::nullopt;
    return size * (width >= 0 ? width / size.w : height >= 0 ? height / size.h : 1);
}

void ImageElement::drawContent(const Painter& painter, const RectF& contentBox) {
    if (!_isLoaded && _sceneName.empty())
        loadImage();
    followSize();
    if (const Ref<Picture> picture = _picture)
        picture->draw(painter.canvas(), contentBox);
    else if (_texture)
        painter.drawTexture(*_texture, contentBox, styleOf(*this).paint.imageFit);
}

void ImageElement::releaseResources() {
    Element::releaseResources();
    _picture.reset();
}

} // namespace veldrane::rml
