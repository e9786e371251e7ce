#pragma once

#include "platform/gfx/Texture.h"
#include "platform/gfx/Typeface.h"
#include "platform/gfx/device/Backend.h"

namespace veldrane::gfx {

struct ImageOptions {
    /// The part to draw, in the texture's pixels; all of it by default. A negative size mirrors it.
    std::optional<RectF> source;
    Rgba color = kWhite;
    CornerRadii radii;
};

enum class TextAlign { Left, Center, Right };

class Canvas;

/// What a stretch of drawing sent to the device, kept so that it can be sent again as it was while nothing that it
/// shows has changed. It does not keep the textures and pixels that it draws: once one of them is let go, the
/// recording no longer holds.
class Recording {
public:
    bool isEmpty() const { return !_isComplete; }
    void clear() { *this = {}; }

private:
    friend class Canvas;

    struct Step {
        bool clears = false;
        /// Whether it drew into a target, and from a texture; a pointer of neither is empty.
        bool isTargeted = false, isTextured = false;
        std::weak_ptr<Bitmap> target;
        std::weak_ptr<Bitmap> texture;
        Blend blend;
        PixelRect clip;
        Rgba color;
        std::size_t firstVertex = 0, vertexCount = 0;
        std::size_t firstIndex = 0, indexCount = 0;
    };
    /// Which pixels a texture gave for a magnification, so that a texture that now gives others is a change.
    struct Resolution {
        Weak<Texture> texture;
        double magnification = 1;
        std::weak_ptr<Bitmap> bitmap;
    };

    bool _isComplete = false;
    /// The canvas's state when the recording began: it holds only under the same one.
    Affine _transform;
    RectF _clip;
    SizeF _size;
    Rgba _tint;
    double _brightness = 1;
    Blend _blend;
    bool _isTargeted = false;
    std::weak_ptr<Bitmap> _target;
    std::vector<Step> _steps;
    std::vector<Vertex> _vertices;
    std::vector<int> _indices;
    std::vector<Resolution> _resolutions;
};

/// What one frame has asked of the canvas. Only batches depend on whether it rasterises.
struct DrawStatistics {
    /// Calls of the `fill`, `stroke` and `draw` operations.
    std::size_t shapes = 0;
    /// Calls of the device.
    std::size_t batches = 0;
};

/// Immediate-mode drawing in document pixels, y down. Consecutive shapes with the same texture, blend and clip reach
/// the device as one batch.
///
/// Transform, clip, tint, brightness and blend hold until the enclosing `Scope` ends:
///
///     Canvas::Scope scope(canvas);
///     canvas.clip(box);
///     canvas.translate(-scroll);
///     canvas.drawImage(*icon, {0, 0, 32, 32});
class Canvas {
public:
    class Scope {
    public:
        explicit Scope(Canvas& canvas) : _canvas(canvas), _depth(canvas._saved.size()) { canvas.save(); }
        Scope(const Scope&) = delete;
        Scope& operator=(const Scope&) = delete;
        ~Scope() { _canvas.restoreTo(_depth); }

    private:
        Canvas& _canvas;
        std::size_t _depth;
    };

    /// Without a backend, nothing is rasterised. `placement` takes canvas pixels to those of the output.
    Canvas(Backend* backend, SizeF size, const Affine& placement = {});

    /// False in a headless frame that nobody will see: drawing is then free, and a caller may skip it altogether.
    bool isRasterizing() const { return _backend != nullptr; }
    /// Of the screen, or of the current target.
    SizeF size() const { return _state.size; }
    const DrawStatistics& statistics() const { return _statistics; }

    void save() { _saved.push_back(_state); }
    void restore();

    /// `transform` acts on shapes before the transforms that are already in force.
    void transform(const Affine& transform) { _state.transform = transform * _state.transform; }
    void translate(PointF offset) { transform(Affine::Translation(offset.x, offset.y)); }
    /// Narrows the clip. Under a rotation, the upright bounds of the rectangle are taken.
    void clip(const RectF& rect);
    /// Whether any of the rectangle lies within the clip.
    bool isVisible(const RectF& rect) const;
    /// These three multiply the values in force.
    void tint(Rgba color) { _state.tint = _state.tint * color; }
    void fade(double opacity) { _state.tint = _state.tint.withOpacity(opacity); }
    /// 0 is black, 1 changes nothing and 2, the most that shows, doubles each channel.
    void brighten(double factor) { _state.brightness *= factor; }
    void setBlend(Blend blend) { _state.blend = blend; }

    /// Like `save`, then clears a texture made by `Texture::RenderTarget` and draws into it, in its own pixels and
    /// with a fresh state, until the matching `popTarget` or the end of the enclosing `Scope`.
    void pushTarget(Texture& target, Rgba clearColor = {});
    void popTarget() { restore(); }

    /// Three indices a triangle, wound either way. `texture` may be null.
    void drawTriangles(std::span<const Vertex> vertices, std::span<const int> indices, Texture* texture = nullptr);
    /// Four vertices a quad, in order around it.
    void drawQuads(std::span<const Vertex> vertices, Texture* texture = nullptr);
    void drawImage(Texture& texture, const RectF& destination, const ImageOptions& options = {});

    /// Radii that do not fit the rectangle shrink together until they do.
    void fillRect(const RectF& rect, const Fill& fill, const CornerRadii& radii = {});
    /// A border just inside the rectangle.
    void strokeRect(const RectF& rect, const Sides<double>& widths, const Sides<Rgba>& colors,
                    const CornerRadii& radii = {});

    /// One line whose baseline starts at `origin`.
    void drawText(const Typeface& font, std::string_view text, PointF origin, Rgba color);
    /// Wraps the text to the width of `box` and draws it from the top down.
    void drawTextBlock(const Typeface& font, std::string_view text, const RectF& box, Rgba color,
                       TextAlign align = TextAlign::Left);

    /// Hands the pending batch to the device.
    void flush();

    /// From here to `endRecording`, what reaches the device is kept in `recording` too, in place of what it held.
    void beginRecording(Recording& recording);
    void endRecording();
    /// Sends what was recorded to the device again, when the canvas is in the state in which the recording began and
    /// each texture that it drew still gives the same pixels; otherwise sends nothing and answers false.
    bool replay(const Recording& recording);

private:
    /// What the device must be told before it draws.
    struct BatchKey {
        std::shared_ptr<Bitmap> bitmap;
        Blend blend;
        RectF clip;
    };

    struct State {
        SizeF size;
        /// To the pixels of the output or target, in which the clip is kept.
        Affine transform;
        RectF clip;
        Rgba tint = kWhite;
        double brightness = 1;
        Blend blend;
        std::shared_ptr<Bitmap> target;
    };

    void restoreTo(std::size_t depth);
    void clearTarget(Rgba color);
    void send(const Batch& batch);
    /// Counts a shape and says whether it needs drawing.
    bool beginShape();
    std::span<const int> quadIndices(std::size_t quads);
    /// Output pixels to a pixel of the texture, judged by the first triangle.
    double magnificationOf(const Texture& texture, std::span<const Vertex> vertices,
                           std::span<const int> indices) const;
    void submit(std::span<const Vertex> vertices, std::span<const int> indices, Texture* texture);
    void submit(std::span<const Vertex> vertices, std::span<const int> indices, const std::shared_ptr<Bitmap>& bitmap);
    void append(std::span<const Vertex> vertices, std::span<const int> indices, const std::shared_ptr<Bitmap>& bitmap,
                Blend blend, Rgba tint);
    /// Under an upright transform, these move points and edges onto pixel boundaries of the output.
    PointF snap(PointF point) const;
    RectF snap(const RectF& rect) const;
    /// The length, under the current transform, of one pixel of the output.
    double pixelSize() const { return 1 / _state.transform.scale(); }

    Backend* _backend;
    double _outputScale;
    State _state;
    std::vector<State> _saved;
    DrawStatistics _statistics;
    Recording* _recording = nullptr;
    /// The pixels of a recording being sent again, held while it is.
    std::vector<std::shared_ptr<Bitmap>> _replayed;

    BatchKey _batch;
    std::vector<Vertex> _vertices;
    std::vector<int> _indices;
    std::vector<int> _quadIndices;
};

} // namespace veldrane::gfx
