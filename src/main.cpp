/*
 * Starts the process, then hands control to `platform::runApplication`. What `main` does before
 * that happens once, while `startPlatform` and `enterClient` run for the first start and again for
 * each restart.
 */
#include "base/Log.h"
#include "base/Random.h"
#include "framework/ui/documents/Documents.h"
#include "game/boot/Entry.h"
#include "platform/app/Application.h"
#include "platform/app/Process.h"
#include "platform/audio/AudioSystem.h"
#include "platform/diagnostics/LogFile.h"
#include "platform/gfx/Window.h"
#include "platform/gfx/WindowOptions.h"

#include <cstdlib>
#include <random>

namespace {

using namespace veldrane;

/// Runs on each new `Runtime`, before the application launches.
void startPlatform(const gfx::WindowOptions& window) {
    Random::GetInstance().seed(std::random_device()());
    Documents::Install();
    window.scheduleScreenshot();
    // A headless process gets neither a window nor sound.
    if (platform::Process::Current().headless)
        return;
    // A failed window only records the exit: `enterClient` still runs, but the launch after it is
    // skipped.
    if (gfx::Window::GetInstance().open("Veldrane"))
        audio::AudioSystem::GetInstance().openDevice();
    else
        platform::Application::GetInstance().exit(EXIT_FAILURE);
}

} // namespace

int main(int argc, char** argv) {
    log::showOnConsole(log::Level::Info);
    platform::Process& process = platform::Process::Current();
    // Leaves out the program name; with `argc` 0 the range is empty.
    process = platform::Process::FromEnvironment({argv + (argc > 0 ? 1 : 0), argv + argc});
    platform::LogFile::Open(process.directories.data);
    const std::optional<gfx::WindowOptions> window = gfx::WindowOptions::Take(process.arguments);
    if (!window)
        return EXIT_FAILURE;
    // Either the environment or the arguments can ask for headless.
    process.headless = process.headless || window->headless;
    return platform::runApplication([&] {
        startPlatform(*window);
        enterClient();
    });
}
