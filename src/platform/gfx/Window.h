#pragma once

#include "base/Runtime.h"
#include "base/Signal.h"
#include "platform/gfx/Canvas.h"
#include "platform/input/Layer.h"

#include <array>
#include <functional>
#include <memory>

namespace veldrane::gfx {

class Display;
class FramePresenter;
class Screen;

enum class PixelFormat { Rgba8, Rgb565 };

/// The device chooses its own pixel format and needs no depth or stencil buffer; those three are only kept.
struct WindowSettings {
    PixelFormat pixelFormat = PixelFormat::Rgba8;
    int depthBits = 16;
    int stencilBits = 0;
    double uiScale = 1;
    double contentScale = 1;
};

/// The client's screen: a phone held upright, which the desktop window magnifies to fit. It is headless until `open`.
///
/// Device coordinates are points from the top left; window coordinates are points from the bottom left, y up; pixels
/// (of documents and the canvas) are device coordinates times the content scale.
class Window final : public Singleton<Window> {
public:
    using Painter = std::function<void(Canvas&)>;

    static constexpr SizeF kDefaultSize{320, 568};
    /// Output pixels to a point in a screenshot.
    static constexpr double kScreenshotScale = 2;

    Window();
    /// The desktop window stays for the next run, and lets go of what this one drew.
    ~Window();

    /// Shows the desktop window, which outlives an in-app restart. Logs and returns false when there is no display.
    bool open(const std::string& title);
    bool isOpen() const { return _display != nullptr; }

    void configure(const WindowSettings& settings);
    double getContentScale() const { return _settings.contentScale; }
    double getUIScale() const { return _settings.uiScale; }
    /// Pixels to the unit "pt" of documents.
    double getPointScale() const { return getUIScale() * getContentScale(); }

    /// In points.
    RectF getFrame() const { return {{}, _size}; }
    /// In pixels.
    SizeF getDimensions() const { return _size * getContentScale(); }
    /// Makes the screen that of another device. Resizing the desktop window does not do this.
    void setSize(SizeF points);
    /// The dimensions or the scales have changed.
    Signal<> resized;

    PointF deviceToWindow(PointF point) const { return {point.x, _size.h - point.y}; }
    PointF windowToDevice(PointF point) const { return {point.x, _size.h - point.y}; }
    PointF deviceToPixels(PointF point) const { return point * getContentScale(); }
    PointF pixelsToDevice(PointF point) const { return point / getContentScale(); }

    /// Painters run in the draw phase of every frame, the lowest layer first, each on a canvas in its first state.
    /// They also run for a screenshot, so they must not move anything on.
    [[nodiscard]] Connection addPainter(input::Layer layer, Painter painter);
    /// Those of the last frame or screenshot.
    const DrawStatistics& getStatistics() const { return _statistics; }
    /// Shows the frame rate, the memory in use and the like in a corner; also the state of the real-time channel, if
    /// there is a way to ask for it.
    void setShowsMetrics(bool shows, std::function<bool()> isChannelConnected = {});

    /// The bytes of content that have been downloaded, which are among those metrics.
    void setPayloadSize(double bytes) { _payloadSize = bytes; }
    /// The draw phase calls this, and so may code that holds the frame up.
    void drawFrame();
    /// Without a display, frames are shown on this screen as the desktop window shows them: only what changed since
    /// the last frame is drawn on it. Null, the default, rasterises nothing. The screen must outlive its use here.
    void showHeadlessOn(Screen* screen);

    /// Paints the screen as it is now into an image, with or without a display.
    Image capture(double scale = kScreenshotScale);
    bool saveScreenshot(const std::string& path, double scale = kScreenshotScale);

    /// A headless window has a clipboard of its own.
    void setClipboardText(const std::string& text);
    std::string getClipboardText() const;

private:
    void pollEvents();
    void paint(Canvas& canvas);
    void paintMetrics(Canvas& canvas) const;

    Display* _display = nullptr;
    std::unique_ptr<FramePresenter> _headlessPresenter;
    SizeF _size = kDefaultSize;
    WindowSettings _settings;
    std::array<Signal<Canvas&>, input::kLayerCount> _painters;
    DrawStatistics _statistics;
    bool _showsMetrics = false;
    std::function<bool()> _isChannelConnected;
    double _payloadSize = 0;
    std::string _clipboard;
    Connections _connections;
};

} // namespace veldrane::gfx
