#pragma once

#include "platform/gfx/Primitives.h"

#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace veldrane::gfx {

/// Pixels in memory, row by row from the top.
class Image {
public:
    /// No image is wider or higher than this.
    static constexpr int kMaxSide = 8192;

    Image() = default;
    /// Throws ScriptError for a side that is negative or above `kMaxSide`.
    Image(int width, int height, Rgba color = {});

    /// Each gives nothing for data that is malformed or too large.
    static std::optional<Image> FromRgbaBytes(int width, int height, std::span<const std::uint8_t> bytes);
    static std::optional<Image> FromPng(std::string_view data);
    static std::optional<Image> FromSvg(std::string_view text, int width, int height);
    /// The size that an SVG document declares, read without drawing it.
    static std::optional<SizeF> MeasureSvg(std::string_view text);

    /// Logs a failure.
    bool savePng(const std::string& path) const;

    int width() const { return _width; }
    int height() const { return _height; }
    bool empty() const { return _pixels.empty(); }
    Rgba& at(int x, int y) { return _pixels[indexOf(x, y)]; }
    const Rgba& at(int x, int y) const { return _pixels[indexOf(x, y)]; }
    std::span<Rgba> pixels() { return _pixels; }
    std::span<const Rgba> pixels() const { return _pixels; }

private:
    std::size_t indexOf(int x, int y) const {
        return static_cast<std::size_t>(y) * static_cast<std::size_t>(_width) + static_cast<std::size_t>(x);
    }

    int _width = 0;
    int _height = 0;
    std::vector<Rgba> _pixels;
};

} // namespace veldrane::gfx
