#include "base/Log.h"
#include "base/Random.h"
#include "platform/app/Application.h"
#include "platform/app/Process.h"
#include "platform/gfx/Window.h"

#include <cstdlib>
#include <random>

namespace {

using namespace veldrane;

/// Runs on each new `Runtime`, before the application launches.
void startPlatform() {
    Random::GetInstance().seed(std::random_device()());
    if (!platform::Process::Current().headless && !gfx::Window::GetInstance().open("Veldrane"))
        platform::Application::GetInstance().exit(EXIT_FAILURE);
}

} // namespace

int main(int argc, char** argv) {
    log::showOnConsole(log::Level::Info);
    platform::Process::Current() = platform::Process::FromEnvironment({argv + (argc > 0 ? 1 : 0), argv + argc});
    return platform::runApplication(startPlatform);
}
