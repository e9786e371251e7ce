#include "platform/gfx/device/X11Errors.h"

#include "base/Log.h"

#include <X11/Xlib.h>
#include <atomic>
#include <dlfcn.h>

namespace veldrane::gfx::X11Errors {
namespace {

std::atomic<bool> lostWindow{false};
std::atomic<int> otherErrors{0};

int onError(::Display*, XErrorEvent* error) {
    if (error->error_code == BadWindow || error->error_code == BadDrawable)
        lostWindow = true;
    else
        ++otherErrors;
    return 0;
}

} // namespace

void Catch() {
    // The video driver loads Xlib itself; its handler is the one to replace, and the game links no Xlib of its own.
    void* xlib = dlopen("libX11.so.6", RTLD_NOW | RTLD_NOLOAD);
    if (!xlib)
        return;
    using SetHandler = XErrorHandler (*)(XErrorHandler);
    if (const auto setHandler = reinterpret_cast<SetHandler>(dlsym(xlib, "XSetErrorHandler")))
        setHandler(onError);
    dlclose(xlib);
}

bool TakeLostWindow() {
    if (const int others = otherErrors.exchange(0))
        log::warning("The X server refused %d requests of the window's", others);
    return lostWindow.exchange(false);
}

} // namespace veldrane::gfx::X11Errors
