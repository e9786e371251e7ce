#pragma once

#include "platform/gfx/Canvas.h"
#include "platform/gfx/device/FramePresenter.h"
#include "platform/gfx/device/SdlBackend.h"

#include <functional>

struct SDL_Window;
struct SDL_WindowEvent;
union SDL_Event;

namespace veldrane::gfx {

/// The desktop window. There is one for the process, so that it stays put across an in-app restart.
class Display {
public:
    /// Null, after a log line, when no window can be opened. `screen` gives it its first shape.
    static Display* Open(const std::string& title, SizeF screen);

    Display(SDL_Window* window, SDL_Renderer* renderer);
    Display(const Display&) = delete;
    Display& operator=(const Display&) = delete;
    ~Display();

    /// Feeds what has happened to `Input` and `Application`. `screen` is the size in points of what is shown.
    void pollEvents(SizeF screen);
    /// Shows a canvas of that size as large as it fits, in the middle of the window. Only the parts of the window
    /// that come out other than in the last frame are drawn, and a frame in which none do is not shown at all, unless
    /// the window has lost what it showed.
    void drawFrame(SizeF canvasSize, const std::function<void(Canvas&)>& paint);

    /// Lets go of what the frames of a run that ends drew: the bitmaps that the last frames kept and the device's
    /// copies of every bitmap, while the run's bitmaps go. The window outlives the run, and what it still held of it
    /// would be freed only amid the next run's start. A bitmap that outlives the run is copied again when it is next
    /// drawn.
    void forgetFrames();

    void setClipboardText(const std::string& text);
    std::string getClipboardText() const;

private:
    void handle(const SDL_Event& event, SizeF screen);
    void handleWindowEvent(const SDL_WindowEvent& event);
    void handleMouse(const SDL_Event& event, SizeF screen);
    void handleFinger(const SDL_Event& event, SizeF screen);
    SizeF windowSize() const;
    PointF toDevice(PointF inWindow, SizeF screen) const;

    SDL_Window* _window;
    SDL_Renderer* _renderer;
    SdlBackend _backend;
    FramePresenter _presenter;
};

} // namespace veldrane::gfx
