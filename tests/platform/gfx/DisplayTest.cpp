/*
 * Drives the game's window with made-up SDL events and checks what reaches the rest of the
 * program: application state, cursor input, notifications and the diagnostics alert. Each fixture
 * test opens the window on SDL's dummy driver, and its helpers push an event and then run a frame,
 * so that expectations can follow at once. The last test instead needs a real X server, which a
 * child process starts, connects to and then kills.
 */
#include "base/Printf.h"
#include "platform/app/Application.h"
#include "platform/app/ApplicationInfo.h"
#include "platform/app/NotificationNames.h"
#include "platform/app/ZRNotificationCenter.h"
#include "platform/gfx/Alert.h"
#include "platform/gfx/Window.h"
#include "platform/input/Input.h"
#include "support/TestClient.h"

#include <SDL2/SDL.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <string>

namespace veldrane::gfx {
namespace {

using platform::ApplicationState;

/// The desktop window, on the video driver that shows nothing.
class DisplayTest : public testing::Test {
protected:
    void SetUp() override {
        // Set before the window opens, since SDL reads the driver's name when its video starts.
        SDL_setenv("SDL_VIDEODRIVER", "dummy", 1);
        ASSERT_TRUE(Window::GetInstance().open("Test"));
        client.frame();
    }

    void send(SDL_Event event) {
        SDL_PushEvent(&event);
        client.frame();
    }

    void press(SDL_Keycode key, bool repeat = false) {
        send({.key = {.type = SDL_KEYDOWN, .repeat = repeat, .keysym = {.sym = key}}});
    }

    void announce(SDL_WindowEventID id) {
        send({.window = {.type = SDL_WINDOWEVENT, .event = static_cast<Uint8>(id)}});
    }

    void click(int x, int y) {
        // A full click takes two frames, one for each event, so a receiver that wants one entry
        // per click has to pick a phase.
        for (const Uint32 type : {SDL_MOUSEBUTTONDOWN, SDL_MOUSEBUTTONUP})
            send({.button = {.type = type, .button = SDL_BUTTON_LEFT, .x = x, .y = y}});
    }

    TestClient client;
};

TEST_F(DisplayTest, LosingTheFocusOrBeingMinimisedIsNeverBackground) {
    const auto& application = platform::Application::GetInstance();
    announce(SDL_WINDOWEVENT_FOCUS_LOST);
    announce(SDL_WINDOWEVENT_MINIMIZED);
    EXPECT_EQ(application.getState(), ApplicationState::Inactive);
    announce(SDL_WINDOWEVENT_FOCUS_GAINED);
    EXPECT_EQ(application.getState(), ApplicationState::Active);
}

TEST_F(DisplayTest, ClicksFindTheirPlaceInAResizedWindowAndMissItsMargins) {
    std::vector<PointF> presses;
    const auto note = [&](const input::Cursor& cursor) {
        if (cursor.phase == input::CursorPhase::Press)
            presses.push_back(cursor.changedLocation);
        return true;
    };
    // Declared after the vector that its callback fills, so it is destroyed first.
    const Connection receiver = input::Input::GetInstance().addReceiver(input::Layer::Scenes, {.cursor = note});
    SDL_Window* window = nullptr;
    // SDL counts window ids upwards, so the id depends on how many windows this process has
    // already opened.
    for (Uint32 id = 1; !window && id < 16; ++id)
        window = SDL_GetWindowFromID(id);
    ASSERT_NE(window, nullptr);

    // Twice the screen's size, with 100 pixels to spare on either side.
    SDL_SetWindowSize(window, 840, 1136);
    // The first click falls in the left margin, as 50 < 100, and leaves no entry. The second maps
    // to ((160 - 100) / 2, 200 / 2) = (30, 100).
    click(50, 200);
    click(160, 200);
    EXPECT_EQ(presses, std::vector{PointF(30, 100)});

    // It never gets smaller than the phone's screen that it shows.
    SDL_SetWindowSize(window, 100, 150);
    int width = 0, height = 0;
    SDL_GetWindowSize(window, &width, &height);
    EXPECT_EQ(formatText("%dx%d", width, height), "320x568");
}

TEST_F(DisplayTest, EscapeAndLowMemoryArePostedOnce) {
    int backs = 0, warnings = 0;
    auto& center = ZRNotificationCenter::GetInstance();
    Connections observers;
    observers += center.addObserver(platform::notifications::kOnBackPressed, [&] { ++backs; });
    observers += center.addObserver(platform::notifications::kApplicationMemoryWarning, [&] { ++warnings; });
    press(SDLK_ESCAPE);
    // A held key's repeat must not count as another press, so the total stays at one.
    press(SDLK_ESCAPE, true);
    send({.type = SDL_APP_LOWMEMORY});
    EXPECT_EQ(backs, 1);
    EXPECT_EQ(warnings, 1);
}

TEST_F(DisplayTest, F1ShowsAndHidesTheDiagnostics) {
    platform::ApplicationInfo::GetInstance().diagnostics = {"SC: 1", "NEO: 6f1c", "CIC: false", "XYZ: 2"};
    press(SDLK_F1);
    // Were the repeat taken as a press, it would hide the alert that the next line reads.
    press(SDLK_F1, true);
    // Known prefixes gain a readable label, while an entry with an unknown one, such as XYZ, is
    // shown as it stands.
    EXPECT_EQ(Alert::Top()->options().message,
              "Shader level (SC): 1\nMetrics session (NEO): 6f1c\nContent check failed (CIC): false\nXYZ: 2");
    press(SDLK_F1);
    EXPECT_FALSE(Alert::Top());
}

/// Runs in a process of its own: the game's window on an X server of its own, which then goes away while the game
/// draws.
void loseTheXServer() {
    // A process that waits on the lost server for ever fails the test rather than holding it up.
    alarm(60);
    int number = 90;
    // Either the socket or the lock file marks a display number as in use; with 90 taken, 91 is
    // tried next.
    const auto taken = [](int display) {
        return std::filesystem::exists("/tmp/.X11-unix/X" + std::to_string(display)) ||
               std::filesystem::exists("/tmp/.X" + std::to_string(display) + "-lock");
    };
    while (taken(number))
        ++number;
    const std::string display = ":" + std::to_string(number);
    const pid_t server = fork();
    if (server == 0) {
        execlp("Xvfb", "Xvfb", display.c_str(), "-nolisten", "tcp", "-screen", "0", "640x480x24", nullptr);
        // Reached only if Xvfb could not be started; _exit leaves the parent's exit handlers and
        // buffered output alone.
        _exit(127);
    }
    // Waits at most 600 times 50 ms, 30 seconds, which is within the alarm's 60. A result other
    // than 0 from waitpid means that the server has already ended.
    for (int wait = 0; !std::filesystem::exists("/tmp/.X11-unix/X" + std::to_string(number)); ++wait) {
        if (wait == 600 || waitpid(server, nullptr, WNOHANG) != 0)
            std::exit(2);
        usleep(50'000);
    }
    setenv("DISPLAY", display.c_str(), 1);
    SDL_setenv("SDL_VIDEODRIVER", "x11", 1);
    TestClient client;
    if (!Window::GetInstance().open("Test"))
        std::exit(3);
    client.frame();
    kill(server, SIGTERM);
    // Returns once the server is gone, so the frames that follow are drawn with no server behind
    // the connection.
    waitpid(server, nullptr, 0);
    // Has no way out of its own: the process ends from within a frame or by the alarm's signal,
    // which is not a normal exit and so fails the test.
    for (;;)
        client.frame();
}

TEST(DisplayOnXTest, ALostConnectionToTheXServerEndsTheGameAtOnce) {
    if (std::system("command -v Xvfb >/dev/null") != 0)
        GTEST_SKIP() << "Xvfb is not installed";
    // Runs the child by starting the test program afresh, so it inherits no SDL state from tests
    // that ran earlier in this process.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // EXIT_FAILURE is 1, distinct from the 2 and 3 used for a failed setup, so those cannot pass
    // for a lost connection.
    EXPECT_EXIT(loseTheXServer(), testing::ExitedWithCode(EXIT_FAILURE), "");
}

} // namespace
} // namespace veldrane::gfx
