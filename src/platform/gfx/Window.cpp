/*
 * Runs the client's screen from two phases of the application's frame: input is polled from the
 * display, and drawing goes through `drawFrame`. That picks where the canvas leads: to the
 * display, to a headless screen, or nowhere. Each way ends in `paint`, as does `capture` with an
 * image of its own, so painters need not know which it is. Sizes are kept in points, and canvases
 * are given the size in pixels.
 */
#include "platform/gfx/Window.h"

#include "base/Errors.h"
#include "base/Numbers.h"
#include "base/Printf.h"
#include "platform/app/Application.h"
#include "platform/device/Device.h"
#include "platform/gfx/TextureCache.h"
#include "platform/gfx/device/Display.h"
#include "platform/gfx/device/FramePresenter.h"
#include "platform/gfx/device/SoftwareBackend.h"

#include <cmath>

namespace veldrane::gfx {

using platform::Application;
using platform::Device;
using platform::FramePhase;

Window::Window() {
    Application& application = Application::GetInstance();
    _connections += application.onPhase(FramePhase::Input, [this] { pollEvents(); });
    _connections += application.onPhase(FramePhase::Draw, [this] { drawFrame(); });
}

Window::~Window() {
    if (_display)
        _display->forgetFrames();
}

bool Window::open(const std::string& title) {
    // A display that is already open comes back as it is, so the title and size count only for the
    // first. The window does not own it.
    _display = Display::Open(title, _size);
    return isOpen();
}

void Window::configure(const WindowSettings& settings) {
    // Written as a negation so that NaN is refused too. The check comes before the assignment, so
    // the old settings survive a refusal.
    if (!(settings.uiScale > 0 && settings.contentScale > 0))
        throw ScriptError("The scales of the window must be positive");
    _settings = settings;
    resized();
}

void Window::setSize(SizeF points) {
    if (points.w < 1 || points.h < 1)
        throw ScriptError("The window cannot be " + points.toString());
    _size = points;
    resized();
}

Connection Window::addPainter(input::Layer layer, Painter painter) {
    // The value of `layer` is the index that `paint` walks upwards, so it alone decides which
    // layer covers which.
    return _painters[static_cast<std::size_t>(layer)].connect([painter = std::move(painter)](Canvas& canvas) {
        const Canvas::Scope scope(canvas);
        protect([&] { painter(canvas); });
    });
}

void Window::setShowsMetrics(bool shows, std::function<bool()> isChannelConnected) {
    _showsMetrics = shows;
    _isChannelConnected = std::move(isChannelConnected);
}

Image Window::capture(double scale) {
    Image image(toInt(std::round(_size.w * scale)), toInt(std::round(_size.h * scale)), kBlack);
    SoftwareBackend backend(image);
    // The canvas is already in pixels, so the content scale is divided out again. A screen 320
    // points wide with a content scale of 4 has a canvas of 1280; at scale 2 the image is 640 wide
    // and the magnification 0.5.
    const double magnification = scale / getContentScale();
    Canvas canvas(&backend, getDimensions(), Affine::Scale(magnification, magnification));
    // This is a full paint: it also replaces the statistics and may release the pixels of undrawn
    // textures.
    paint(canvas);
    // A screen is opaque, whatever was blended into it.
    for (Rgba& pixel : image.pixels())
        pixel.a = 255;
    return image;
}

bool Window::saveScreenshot(const std::string& path, double scale) {
    return capture(scale).savePng(path);
}

void Window::setClipboardText(const std::string& text) {
    if (_display)
        _display->setClipboardText(text);
    else
        _clipboard = text;
}

std::string Window::getClipboardText() const {
    return _display ? _display->getClipboardText() : _clipboard;
}

void Window::pollEvents() {
    if (_display)
        _display->pollEvents(_size);
}

void Window::showHeadlessOn(Screen* screen) {
    _headlessPresenter = screen ? std::make_unique<FramePresenter>(*screen) : nullptr;
}

void Window::drawFrame() {
    // The display goes before a headless screen if both are set.
    if (_display)
        return _display->drawFrame(getDimensions(), [this](Canvas& canvas) { paint(canvas); });
    if (_headlessPresenter) {
        _headlessPresenter->present(getDimensions(), {}, getDimensions(), [this](Canvas& canvas) { paint(canvas); });
        return;
    }
    // Painters run even with no backend, so a frame takes the same course when nothing is shown.
    Canvas canvas(nullptr, getDimensions());
    paint(canvas);
}

void Window::paint(Canvas& canvas) {
    for (const Signal<Canvas&>& layer : _painters)
        layer(canvas);
    // Painted after all layers, so it lies on top. The batches it shows are those of the previous
    // paint, as `_statistics` is set only below.
    if (_showsMetrics)
        paintMetrics(canvas);
    canvas.flush();
    _statistics = canvas.statistics();
    // What this frame drew has just been marked as drawn; what it did not draw may go.
    TextureCache::GetInstance().releaseUndrawn();
}

void Window::paintMetrics(Canvas& canvas) const {
    constexpr double kMebibyte = 1024 * 1024;
    Device& device = Device::GetInstance();
    std::string text = formatText(
        "%.0f fps  %.0f MiB  %d-bit  %sx%s  %d batches  %.1f MiB in", Application::GetInstance().getFramesPerSecond(),
        static_cast<double>(device.getUsedMemory()) / kMebibyte, device.description().is64Bit ? 64 : 32,
        getDimensions().w, getDimensions().h, _statistics.batches, _payloadSize / kMebibyte);
    if (_isChannelConnected)
        text += _isChannelConnected() ? "  channel up" : "  channel down";
    // With a UI scale of 1 and a content scale of 2, this gives a size of 14 canvas pixels.
    const Typeface font("monospace", 7 * getPointScale());
    // Wrapped to the screen's width, so that a narrow screen shows every figure.
    const SizeF size = font.measure(text, canvas.size().w);
    // Anchored to the bottom edge: each further line moves the top of the box up.
    const RectF box(0, canvas.size().h - size.h, size.w, size.h);
    canvas.fillRect(box, kBlack.withOpacity(0.6));
    canvas.drawTextBlock(font, text, box, kWhite);
}

} // namespace veldrane::gfx
