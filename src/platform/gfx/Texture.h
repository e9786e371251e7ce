#pragma once

#include "base/Ref.h"
#include "platform/gfx/ColorShift.h"
#include "platform/gfx/Image.h"

#include <cstdint>
#include <map>
#include <memory>

namespace veldrane::gfx {

struct Bitmap;

enum class TextureFilter { Linear, Nearest };

/// A picture that the canvas can draw. Its size is known from the start; its edges clamp.
class Texture final : public Object {
public:
    /// Art is made at twice the size that it has in points.
    static constexpr double kScale = 2;

    Texture(std::string name, SizeF size) : _name(std::move(name)), _size(size) {}

    static Ref<Texture> FromImage(Image image, std::string name = {});
    /// Drawn afresh for each size at which it is shown. Empty when the text is not SVG.
    static Ref<Texture> FromSvg(std::string text, std::string name = {});
    /// A transparent texture for `Canvas::pushTarget`.
    static Ref<Texture> RenderTarget(SizeF size);
    /// What stands in for missing art.
    static Ref<Texture> Placeholder(std::string name);

    const std::string& getName() const { return _name; }
    /// In the texture's own pixels.
    SizeF getSize() const { return _size; }
    /// False for a placeholder.
    bool isValid() const { return !_placeholder; }
    /// The bytes of the pixels that it keeps now, at every size and in every colour shift.
    std::uint64_t getBytesInUse() const;

    /// Everything that shows this texture shows the new pixels, and takes their size.
    void replacePixels(Image image, TextureFilter filter = TextureFilter::Linear);
    /// This picture in other colours; the last few are kept. A render target gives itself.
    Ref<Texture> shifted(ColorShift shift);
    /// Lets go of every drawing of the SVG that has not been drawn for a while, the last one too, and so do its colour
    /// shifts: a picture that stands in a scene which is not shown keeps no pixels, and is drawn afresh, in its
    /// colours, when it shows again.
    void releaseUndrawn();

private:
    friend class Canvas;

    /// The pixels to draw where one pixel of the texture covers `magnification` pixels of the output.
    const std::shared_ptr<Bitmap>& bitmapFor(double magnification);
    /// The pixels to draw into, at that many for each pixel of the texture.
    const std::shared_ptr<Bitmap>& targetBitmap(double magnification);
    bool isScalable() const { return !_svg.empty(); }
    /// Drops the drawings of the SVG that were last drawn too long before `frame`.
    void dropDrawingsOlderThan(std::uint64_t frame);

    std::string _name;
    SizeF _size;
    bool _placeholder = false;
    std::shared_ptr<Bitmap> _bitmap;
    std::string _svg;
    struct Rasterization {
        std::shared_ptr<Bitmap> bitmap;
        std::uint64_t lastDrawnFrame = 0;
    };
    /// By the base-2 logarithm of their magnification. One that has not been drawn for a while is let go, or a map
    /// zoomed in and out would keep a copy of every picture at every size it ever showed, and a scene left behind
    /// would keep the pixels of all its art.
    std::map<int, Rasterization> _svgBitmaps;
    /// What is done to the SVG once it is drawn.
    ColorShift _shift;
    std::map<ColorShift, Ref<Texture>> _shifted;
};

} // namespace veldrane::gfx
