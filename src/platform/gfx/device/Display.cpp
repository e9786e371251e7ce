/*
 * Shows the client's screen in an SDL window and turns the window's events into input and changes
 * of application state. Frames go through `letterbox` to a presenter that redraws what changed, so
 * whatever spoils the window's pixels must invalidate it. Positions of the mouse and of fingers go
 * back through the inverse of the same placement, which keeps them in line with what is drawn. One
 * display serves the whole process.
 */
#include "platform/gfx/device/Display.h"

#include "base/Log.h"
#include "base/Numbers.h"
#include "platform/app/Application.h"
#include "platform/gfx/DiagnosticsDisplay.h"
#include "platform/gfx/device/X11Errors.h"
#include "platform/input/Input.h"
#if !VELDRANE_STORE_BUILD
#include "platform/devtools/DeveloperConsole.h"
#endif

#include <SDL.h>

#include <algorithm>
#include <array>
#include <cmath>

namespace veldrane::gfx {
namespace {

using input::Input;
using input::Key;
using platform::Application;
using platform::ApplicationState;

constexpr double kShareOfDesktopHeight = 0.85;
constexpr double kMagnifyPerWheelStep = 0.05;

/// Places `content` in the middle of `area`, as large as it fits.
Affine letterbox(SizeF content, SizeF area) {
    // The smaller ratio makes both sides fit: 320x568 in 800x1136 gives a scale of 2, not 2.5, and
    // bars of 80 at the left and right. The offsets are in units of the area, hence rounded down
    // to whole ones and applied after the scale.
    const double scale = std::min(area.w / content.w, area.h / content.h);
    return Affine::Scale(scale, scale) * Affine::Translation(std::floor((area.w - content.w * scale) / 2),
                                                             std::floor((area.h - content.h * scale) / 2));
}

SizeF firstWindowSize(SizeF screen) {
    SDL_Rect desktop{};
    if (SDL_GetDisplayUsableBounds(0, &desktop) != 0)
        return screen;
    // With 1040 units of usable height and a screen 568 high, the factor is 884 / 568, about 1.56.
    // The lower bound of 1 agrees with the minimum size that `Open` sets.
    return screen * std::clamp(desktop.h * kShareOfDesktopHeight / screen.h, 1.0, 2.0);
}

/// SDL falls back to a driver that shows nothing rather than fail.
bool startVideo() {
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0)
        return false;
    const std::string_view driver = SDL_GetCurrentVideoDriver();
    // A driver named in the environment was asked for, so it is accepted even if it shows nothing.
    if (SDL_getenv("SDL_VIDEODRIVER") || (driver != "offscreen" && driver != "dummy"))
        return true;
    // Starting SDL did succeed, so without this `Open` would have no reason to log.
    SDL_SetError("there is no display");
    return false;
}

/// Whether a renderer is OpenGL carried out on the processor, as on a machine without a graphics card, where each
/// frame that it shows costs a copy of the whole window.
bool drawsOnTheProcessor(SDL_Renderer* renderer) {
    SDL_RendererInfo info{};
    if (SDL_GetRendererInfo(renderer, &info) != 0 || !std::string_view(info.name).starts_with("opengl"))
        return false;
    using GetString = const unsigned char* (*)(unsigned);
    constexpr unsigned kRendererName = 0x1F01;
    // Looked up through SDL, which needs the renderer's OpenGL context to exist. If the function
    // or the name is missing, the text is empty, matches nothing and the answer is false.
    const auto getString = reinterpret_cast<GetString>(SDL_GL_GetProcAddress("glGetString"));
    const unsigned char* name = getString ? getString(kRendererName) : nullptr;
    const std::string_view text = name ? reinterpret_cast<const char*>(name) : "";
    return std::ranges::any_of(std::array<std::string_view, 3>{"llvmpipe", "softpipe", "Software Rasterizer"},
                               [&](std::string_view kind) { return text.find(kind) != std::string_view::npos; });
}

std::optional<Key> shortcutFor(SDL_Keycode code) {
    switch (code) {
    case SDLK_a: return Key::SelectAll;
    case SDLK_c: return Key::Copy;
    case SDLK_x: return Key::Cut;
    case SDLK_v: return Key::Paste;
    default: return std::nullopt;
    }
}

std::optional<Key> keyFor(const SDL_Keysym& key) {
    switch (key.sym) {
    case SDLK_ESCAPE:
    case SDLK_AC_BACK: return Key::Escape;
    case SDLK_RETURN:
    case SDLK_KP_ENTER: return Key::Enter;
    case SDLK_TAB: return Key::Tab;
    case SDLK_BACKSPACE: return Key::Backspace;
    case SDLK_DELETE: return Key::Delete;
    case SDLK_LEFT: return Key::Left;
    case SDLK_RIGHT: return Key::Right;
    case SDLK_UP: return Key::Up;
    case SDLK_DOWN: return Key::Down;
    case SDLK_HOME: return Key::Home;
    case SDLK_END: return Key::End;
    // Letters count only with Ctrl or the GUI key: Ctrl+C gives `Copy`, while a plain "c" gives
    // nothing here and arrives as `SDL_TEXTINPUT`.
    default: return (key.mod & (KMOD_CTRL | KMOD_GUI)) != 0 ? shortcutFor(key.sym) : std::nullopt;
    }
}

void handleKey(const SDL_KeyboardEvent& event) {
    // Repeats are left out, or holding the key would switch the display on and off.
    if (event.keysym.sym == SDLK_F1 && !event.repeat)
        return toggleDiagnosticsDisplay();
#if !VELDRANE_STORE_BUILD
    if (event.keysym.sym == SDLK_F2 && !event.repeat)
        return platform::DeveloperConsole::GetInstance().toggle();
#endif
    const std::optional<Key> key = keyFor(event.keysym);
    // Holding Escape counts as one press, while keys such as Backspace and the arrows do repeat.
    if (key && !(key == Key::Escape && event.repeat))
        Input::GetInstance().pressKey(*key, (event.keysym.mod & KMOD_SHIFT) != 0);
}

/// Those that leave the window's pixels as they were.
bool keepsPixels(const SDL_WindowEvent& event) {
    // An event not listed counts as damage: a needless full redraw costs time, a missed one would
    // leave stale pixels.
    switch (event.event) {
    case SDL_WINDOWEVENT_FOCUS_GAINED:
    case SDL_WINDOWEVENT_FOCUS_LOST:
    case SDL_WINDOWEVENT_ENTER:
    case SDL_WINDOWEVENT_LEAVE:
    case SDL_WINDOWEVENT_MOVED:
    case SDL_WINDOWEVENT_TAKE_FOCUS: return true;
    default: return false;
    }
}

} // namespace

Display* Display::Open(const std::string& title, SizeF screen) {
    // Static, so the pointer stays valid until the process ends. A failed attempt leaves it empty,
    // and a later call tries again.
    static std::optional<Display> display;
    if (display)
        return &*display;

    // SDL would otherwise also report touches as mouse events, and each would arrive through both
    // `handleFinger` and `handleMouse`.
    SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");
    // The click that brings the window to the front also counts as a click in it.
    SDL_SetHint(SDL_HINT_MOUSE_FOCUS_CLICKTHROUGH, "1");
    SDL_SetHint(SDL_HINT_VIDEO_X11_NET_WM_BYPASS_COMPOSITOR, "0");
    SDL_Window* window = nullptr;
    if (startVideo()) {
        const SizeF size = firstWindowSize(screen);
        window = SDL_CreateWindow(title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, toInt(size.w),
                                  toInt(size.h), SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
    }
    SDL_Renderer* renderer = window ? SDL_CreateRenderer(window, -1, SDL_RENDERER_TARGETTEXTURE) : nullptr;
    // Covers a failure at any step: video, window or renderer. The error is logged before the
    // window is destroyed, as further SDL calls may change it.
    if (!renderer) {
        log::error("Cannot open a window: %s", SDL_GetError());
        if (window)
            SDL_DestroyWindow(window);
        return nullptr;
    }
    if (std::string_view(SDL_GetCurrentVideoDriver()) == "x11")
        X11Errors::Catch();
    // The screen is drawn as large as it fits; any smaller than its own size in points and its texts blur away.
    SDL_SetWindowMinimumSize(window, toInt(screen.w), toInt(screen.h));
    return &display.emplace(window, renderer);
}

Display::Display(SDL_Window* window, SDL_Renderer* renderer)
    : _window(window), _renderer(renderer), _backend(renderer), _presenter(_backend) {
    // `showInWindowPixels` is tried only for a software renderer; if it declines, frames go on
    // through the renderer.
    if (drawsOnTheProcessor(renderer) && _backend.showInWindowPixels(window))
        log::info("The renderer draws on the processor: frames are shown by sending the window what changed");
}

Display::~Display() {
    // The order matters: textures belong to the renderer and the renderer to the window, and SDL
    // must outlast them all.
    _backend.forgetTextures();
    SDL_DestroyRenderer(_renderer);
    SDL_DestroyWindow(_window);
    SDL_Quit();
}

void Display::forgetFrames() {
    _presenter.forget();
    _backend.forgetTextures();
}

void Display::pollEvents(SizeF screen) {
    for (SDL_Event event; SDL_PollEvent(&event);)
        handle(event, screen);
    // A window that another program destroyed ends the game as closing it does.
    if (X11Errors::TakeLostWindow()) {
        log::info("The window has gone");
        Application::GetInstance().exit();
    }
}

void Display::drawFrame(SizeF canvasSize, const std::function<void(Canvas&)>& paint) {
    int width = 0;
    int height = 0;
    // The renderer's size in pixels, which on a high-density display exceeds the window size that
    // input is measured in.
    SDL_GetRendererOutputSize(_renderer, &width, &height);
    const Affine placement = letterbox(canvasSize, SizeF(width, height));
    // Painters still run while minimized, but onto no backend. Invalidating tells the presenter
    // not to build on its last frame when the window returns.
    if ((SDL_GetWindowFlags(_window) & SDL_WINDOW_MINIMIZED) != 0) {
        Canvas canvas(nullptr, canvasSize, placement);
        paint(canvas);
        return _presenter.invalidate();
    }
    _presenter.present(canvasSize, placement, SizeF(width, height), paint);
}

void Display::handleWindowEvent(const SDL_WindowEvent& event) {
    if (!keepsPixels(event))
        _presenter.invalidate();
    if (event.event == SDL_WINDOWEVENT_FOCUS_GAINED) {
        Application::GetInstance().setState(ApplicationState::Active);
    } else if (event.event == SDL_WINDOWEVENT_FOCUS_LOST) {
        // The button or finger may be lifted while another window has the focus, and that release
        // might not arrive here.
        Input::GetInstance().cancelCursors();
        Application::GetInstance().setState(ApplicationState::Inactive);
    }
}

void Display::setClipboardText(const std::string& text) {
    SDL_SetClipboardText(text.c_str());
}

std::string Display::getClipboardText() const {
    // SDL allocates this text, so it has to be released with `SDL_free`.
    const std::unique_ptr<char, decltype(&SDL_free)> text(SDL_GetClipboardText(), SDL_free);
    return text ? text.get() : "";
}

void Display::handle(const SDL_Event& event, SizeF screen) {
    switch (event.type) {
    case SDL_QUIT: return Application::GetInstance().exit();
    case SDL_APP_LOWMEMORY: return Application::GetInstance().reportMemoryWarning();
    case SDL_WINDOWEVENT: return handleWindowEvent(event.window);
    // A device reset loses the textures themselves, so they must be made again. A reset of the
    // targets loses only what was drawn into them, so a redraw is enough.
    case SDL_RENDER_DEVICE_RESET: _presenter.invalidate(); return _backend.forgetTextures();
    case SDL_RENDER_TARGETS_RESET: return _presenter.invalidate();
    case SDL_KEYDOWN: return handleKey(event.key);
    case SDL_TEXTINPUT: return Input::GetInstance().typeText(event.text.text);
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
    case SDL_MOUSEMOTION:
    case SDL_MOUSEWHEEL: return handleMouse(event, screen);
    case SDL_FINGERDOWN:
    case SDL_FINGERMOTION:
    case SDL_FINGERUP: return handleFinger(event, screen);
    default: return;
    }
}

void Display::handleMouse(const SDL_Event& event, SizeF screen) {
    Input& input = Input::GetInstance();
    if (event.type == SDL_MOUSEMOTION) {
        const PointF location = toDevice(PointF(event.motion.x, event.motion.y), screen);
        if ((event.motion.state & SDL_BUTTON_LMASK) != 0)
            input.touchMove(location);
        else
            input.hover(location);
    } else if (event.type == SDL_MOUSEWHEEL) {
        const PointF location = toDevice(PointF(event.wheel.mouseX, event.wheel.mouseY), screen);
        // Two wheel steps with Ctrl held magnify by 0.1; without Ctrl they scroll.
        if ((SDL_GetModState() & KMOD_CTRL) != 0)
            input.magnify(location, event.wheel.preciseY * kMagnifyPerWheelStep);
        else
            input.scroll(location, {event.wheel.preciseX, event.wheel.preciseY});
    } else if (event.button.button == SDL_BUTTON_LEFT) {
        const PointF location = toDevice(PointF(event.button.x, event.button.y), screen);
        // A release counts anywhere, so a drag that ends on the bars still ends, but a press must
        // begin on the screen.
        if (event.type == SDL_MOUSEBUTTONUP)
            input.touchUp(location);
        else if (RectF({}, screen).contains(location))
            input.touchDown(location);
    }
}

void Display::handleFinger(const SDL_Event& event, SizeF screen) {
    const SDL_TouchFingerEvent& finger = event.tfinger;
    // Only touches on the display itself count. A trackpad reports fingers as well, but it already
    // moves the mouse.
    if (SDL_GetTouchDeviceType(finger.touchId) != SDL_TOUCH_DEVICE_DIRECT)
        return;
    const SizeF size = windowSize();
    // SDL gives finger positions as shares of the window: 0.5 in a window 640 wide is 320.
    const PointF location = toDevice({finger.x * size.w, finger.y * size.h}, screen);
    // Keeps clear of the mouse, which is finger 0.
    const Input::TouchId id = ~finger.fingerId;
    Input& input = Input::GetInstance();
    if (event.type == SDL_FINGERMOTION)
        input.touchMove(location, id);
    else if (event.type == SDL_FINGERUP)
        input.touchUp(location, id);
    else if (RectF({}, screen).contains(location))
        input.touchDown(location, id);
}

SizeF Display::windowSize() const {
    int width = 0;
    int height = 0;
    // In the units of mouse events, not in the renderer's pixels.
    SDL_GetWindowSize(_window, &width, &height);
    return SizeF(width, height);
}

PointF Display::toDevice(PointF inWindow, SizeF screen) const {
    // In an 800x1136 window showing 320x568, the point (400, 568) becomes (160, 284). A point on
    // the left bar gets a negative x, which is how callers tell that it is off the screen. If the
    // placement has no inverse, a default `Affine` stands in.
    return letterbox(screen, windowSize()).inverse().value_or(Affine{}).apply(inWindow);
}

} // namespace veldrane::gfx
