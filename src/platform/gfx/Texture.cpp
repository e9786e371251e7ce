/*
 * Keeps a picture either as one fixed bitmap or as SVG text that is rasterized on demand. For SVG,
 * bitmapFor rounds the asked magnification to a power of two, draws that size once and stamps it
 * with the current frame. The stamps decide which drawings are dropped later. Colour shifts are
 * separate textures owned by the one they came from, so releasing and byte counting recurse into
 * them.
 */
#include "platform/gfx/Texture.h"

#include "base/Numbers.h"
#include "platform/app/Clock.h"
#include "platform/gfx/device/Backend.h"

#include <algorithm>
#include <cmath>

namespace veldrane::gfx {
namespace {

/// Neither an SVG nor a target is ever drawn at a longer side than this.
constexpr double kMaxRasterSide = 2048;
// Keeps the magnification above zero, so that its logarithm stays finite.
constexpr double kLeastMagnification = 1.0 / 16;
/// A drawing may be stretched this much before a sharper one is made.
constexpr double kToleratedStretch = 1.15;
/// How many frames a drawing at one size outlives its last use, whether the texture is drawn at another size meanwhile
/// or not at all.
constexpr std::uint64_t kFramesKeptUnused = 120;

constexpr std::string_view kPlaceholderSvg = R"(<svg width="64" height="64">
  <rect x="2" y="2" width="60" height="60" rx="12" fill="#8b93a6" fill-opacity="0.22"/>
  <path d="M32 21 43 32 32 43 21 32Z" fill="#b9c0d0" fill-opacity="0.35"/>
</svg>)";

// Rounds to whole pixels and never gives 0, so a very thin picture still gets a side of 1.
int rasterSide(double side) {
    return toInt(std::clamp(std::round(side), 1.0, kMaxRasterSide));
}

double limitMagnification(double magnification, SizeF size) {
    // The 1.0 avoids a division by zero for an empty size. A 4096 x 100 picture is held to 0.5,
    // which makes its longer side 2048.
    const double most = kMaxRasterSide / std::max({size.w, size.h, 1.0});
    // Written as a comparison so that NaN falls to the least magnification. The upper limit is
    // applied last and wins if the two conflict.
    return std::min(magnification > kLeastMagnification ? magnification : kLeastMagnification, most);
}

Image shiftColors(Image image, ColorShift shift) {
    if (!shift.changesNothing())
        std::ranges::for_each(image.pixels(), [&](Rgba& pixel) { pixel = shift.apply(pixel); });
    return image;
}

} // namespace

Ref<Texture> Texture::FromImage(Image image, std::string name) {
    Ref<Texture> texture = make<Texture>(std::move(name), SizeF());
    texture->replacePixels(std::move(image));
    return texture;
}

Ref<Texture> Texture::FromSvg(std::string text, std::string name) {
    const std::optional<SizeF> size = Image::MeasureSvg(text);
    if (!size)
        return {};
    Ref<Texture> texture = make<Texture>(std::move(name), *size);
    texture->_svg = std::move(text);
    return texture;
}

Ref<Texture> Texture::RenderTarget(SizeF size) {
    return make<Texture>(std::string(), size);
}

Ref<Texture> Texture::Placeholder(std::string name) {
    Ref<Texture> texture = FromSvg(std::string(kPlaceholderSvg), std::move(name));
    texture->_placeholder = true;
    return texture;
}

void Texture::replacePixels(Image image, TextureFilter filter) {
    // The size has to be read before the image is moved from below.
    _size = SizeF(image.width(), image.height());
    _placeholder = false;
    // Without its text the texture no longer counts as scalable, so bitmapFor turns to the new
    // bitmap. The old drawings and shifted copies show the former picture and go too.
    _svg.clear();
    _svgBitmaps.clear();
    _shifted.clear();
    _bitmap = image.empty() ? nullptr : std::make_shared<Bitmap>(Bitmap{.image = std::move(image), .filter = filter});
}

Ref<Texture> Texture::shifted(ColorShift shift) {
    constexpr std::size_t kMostKept = 8;
    if (shift.changesNothing() || (!isScalable() && (!_bitmap || _bitmap->isTarget)))
        return this;
    if (const auto known = _shifted.find(shift); known != _shifted.end())
        return known->second;
    // A ninth shift empties the whole set; copies that others still hold live on.
    if (_shifted.size() == kMostKept)
        _shifted.clear();

    const Ref<Texture> copy = make<Texture>(_name, _size);
    if (isScalable()) {
        // The copy gets the text and not the drawings, so it rasterizes its own sizes when they
        // are first needed.
        copy->_svg = _svg;
        copy->_shift = shift;
    } else {
        copy->replacePixels(shiftColors(_bitmap->image, shift), _bitmap->filter);
    }
    return _shifted[shift] = copy;
}

// The reference points into this texture and holds until that drawing is dropped or the pixels are
// replaced.
const std::shared_ptr<Bitmap>& Texture::bitmapFor(double magnification) {
    if (!isScalable())
        return _bitmap;

    const double wanted = limitMagnification(magnification, _size) / kToleratedStretch;
    // The key is the power of two that needs at most the tolerated stretch. Magnification 1.1
    // gives 1.1 / 1.15 = 0.96 and key 0, drawn at 1x; 1.2 gives 1.04 and key 1, drawn at 2x.
    const auto [entry, isNew] = _svgBitmaps.try_emplace(toInt(std::ceil(std::log2(wanted))));
    if (isNew) {
        // Rounding up can pass the limit, so it is applied again. With a longer side of 800 the
        // most is 2.56, whose key 2 would mean 4x and 3200 pixels.
        const SizeF size = _size * limitMagnification(std::exp2(entry->first), _size);
        if (std::optional<Image> image = Image::FromSvg(_svg, rasterSide(size.w), rasterSide(size.h)))
            entry->second.bitmap = std::make_shared<Bitmap>(Bitmap{.image = shiftColors(std::move(*image), _shift)});
    }
    const std::uint64_t frame = platform::Clock::GetInstance().getFrameNumber();
    // Stamped on every call, before the sweep, so that the entry about to be returned survives it.
    entry->second.lastDrawnFrame = frame;
    // The drawing that is returned was drawn on this frame, so it stays.
    if (_svgBitmaps.size() > 1)
        dropDrawingsOlderThan(frame);
    return entry->second.bitmap;
}

void Texture::dropDrawingsOlderThan(std::uint64_t frame) {
    // Adding on the left avoids unsigned wraparound in the first 120 frames. A drawing last used
    // on frame 10 stays through frame 130 and goes on 131.
    std::erase_if(_svgBitmaps,
                  [frame](const auto& drawn) { return drawn.second.lastDrawnFrame + kFramesKeptUnused < frame; });
}

void Texture::releaseUndrawn() {
    const std::uint64_t frame = platform::Clock::GetInstance().getFrameNumber();
    // Only SVG drawings can be made again, so a fixed bitmap or a target is left in place.
    dropDrawingsOlderThan(frame);
    // A shift of an SVG keeps the SVG and the shift, and applies the shift again to each drawing it makes.
    for (const auto& [shift, texture] : _shifted)
        if (texture.get() != this)
            texture->releaseUndrawn();
}

const std::shared_ptr<Bitmap>& Texture::targetBitmap(double magnification) {
    const SizeF size = _size * limitMagnification(magnification, _size);
    const int width = rasterSide(size.w);
    const int height = rasterSide(size.h);
    // A target of the same pixel size is reused with its contents. Any change of size starts a new
    // transparent one, and what was drawn before is lost from it.
    if (!_bitmap || !_bitmap->isTarget || _bitmap->image.width() != width || _bitmap->image.height() != height)
        _bitmap = std::make_shared<Bitmap>(Bitmap{.image = Image(width, height), .isTarget = true});
    return _bitmap;
}

std::uint64_t Texture::getBytesInUse() const {
    const auto bytesOf = [](const std::shared_ptr<Bitmap>& bitmap) -> std::uint64_t {
        return bitmap ? std::uint64_t(bitmap->image.width()) * std::uint64_t(bitmap->image.height()) * sizeof(Rgba) : 0;
    };
    // A texture has a fixed bitmap, drawings by size, or neither yet, and the sum covers each
    // case. A 100 x 50 bitmap counts 20000 bytes.
    std::uint64_t bytes = bytesOf(_bitmap);
    for (const auto& [magnification, drawn] : _svgBitmaps)
        bytes += bytesOf(drawn.bitmap);
    for (const auto& [shift, texture] : _shifted)
        if (texture.get() != this)
            bytes += texture->getBytesInUse();
    return bytes;
}

} // namespace veldrane::gfx
