#include "platform/gfx/device/X11Errors.h"

#include "base/Log.h"
#include "platform/app/Application.h"

#include <X11/Xlib.h>
#include <atomic>
#include <cstdlib>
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

/// Xlib ends the process after this whatever it returns, and the exit's destructors would wait on the lost connection
/// for ever: the window's own teardown asks the server for its events. So the process ends here, without them.
int onLostConnection(::Display*) {
    log::error("The connection to the X server is lost");
    platform::Application::exitWithoutShutdown(EXIT_FAILURE);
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
    using SetIOHandler = XIOErrorHandler (*)(XIOErrorHandler);
    if (const auto setHandler = reinterpret_cast<SetIOHandler>(dlsym(xlib, "XSetIOErrorHandler")))
        setHandler(onLostConnection);
    dlclose(xlib);
}

bool TakeLostWindow() {
    if (const int others = otherErrors.exchange(0))
        log::warning("The X server refused %d requests of the window's", others);
    return lostWindow.exchange(false);
}

} // namespace veldrane::gfx::X11Errors
