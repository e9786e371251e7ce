/*
 * Drives the window, its alerts and the screenshot option through simulated frames and input.
 * Painters and receivers register on a layer, the client's frames or a capture run them, and the
 * tests then read pixels, statistics, alert results or the exit status. A receiver on the
 * documents layer stands below the alerts and counts what gets past them.
 */
#include "platform/gfx/Window.h"
#include "base/Errors.h"
#include "platform/app/Application.h"
#include "platform/gfx/Alert.h"
#include "platform/gfx/DeveloperAlerts.h"
#include "platform/gfx/WindowOptions.h"
#include "platform/input/Input.h"
#include "platform/storage/Files.h"
#include "support/Pixels.h"
#include "support/TestClient.h"

#include <gtest/gtest.h>

namespace veldrane::gfx {
namespace {

using input::Key;
using input::Layer;

// The client is the first member, so it exists before the singletons are fetched and outlives the
// connection and the results.
class WindowTest : public testing::Test {
protected:
    WindowTest() {
        // Counts the event, then answers true, so whatever arrives here is taken and goes no
        // further down.
        const auto count = [this](const auto&) { return ++leakedEvents, true; };
        below = input.addReceiver(Layer::Documents, {.cursor = count, .key = count});
    }

    Ref<Alert> showAlert(bool dismissible) {
        return Alert::Show({.title = "Leave?",
                            .confirmText = "Yes",
                            .cancelText = "No",
                            .dismissible = dismissible,
                            .onDismissed = [this](AlertResult result) { results.push_back(result); }});
    }

    TestClient client;
    Window& window = Window::GetInstance();
    input::Input& input = input::Input::GetInstance();
    platform::Application& application = platform::Application::GetInstance();
    Connection below;
    int leakedEvents = 0;
    std::vector<AlertResult> results;
};

TEST_F(WindowTest, HeadlessFramesPaintWithoutRasterising) {
    const Connection painter =
        window.addPainter(Layer::Scenes, [](Canvas& canvas) { canvas.fillRect({0, 0, 9, 9}, kWhite); });
    client.frame();
    EXPECT_EQ(window.getStatistics().shapes, 1U);
    // The shape was recorded, but nothing was drawn from it.
    EXPECT_EQ(window.getStatistics().batches, 0U);
}

TEST_F(WindowTest, LayersPaintInOrderAndSurviveAFailingPainter) {
    window.setSize({10, 10});
    // At scale 2 the canvas measures 20 x 20 for a window of 10 x 10. A rectangle 10 wide
    // therefore covers columns 0 to 4 of an image captured at scale 1, and column 5 shows what
    // lies beneath.
    window.configure({.contentScale = 2});
    // Registered first but on the higher layer, so it must still paint last.
    const Connection upper =
        window.addPainter(Layer::Documents, [](Canvas& canvas) { canvas.fillRect({0, 0, 10, 20}, kWhite); });
    const Connection lower = window.addPainter(Layer::Scenes, [](Canvas& canvas) {
        canvas.fillRect({{}, canvas.size()}, Rgba(0, 0, 255));
        // The target is left pushed when the painter throws. The upper painter must nevertheless
        // reach the window and not this texture.
        canvas.pushTarget(*Texture::RenderTarget({4, 4}));
        throw ScriptError("bad painter");
    });
    client.expectLog("bad painter");
    const Image image = window.capture(1);
    EXPECT_EQ(image.at(4, 9), kWhite);
    EXPECT_EQ(image.at(5, 9), Rgba(0, 0, 255));
}

TEST_F(WindowTest, TheScreenshotOptionSavesAndExits) {
    const std::string path = client.scratchDirectory() + "/shot.png";
    std::vector<std::string> arguments{"-u", "a=1", "--screenshot", path, "--screenshot-after", "1", "--headless"};
    const std::optional<WindowOptions> options = WindowOptions::Take(arguments);
    // Take removes the options that it knows along with their values, and leaves the others in
    // order.
    EXPECT_EQ(arguments, (std::vector<std::string>{"-u", "a=1"}));
    EXPECT_TRUE(options->headless);

    window.setSize({10, 20});
    options->scheduleScreenshot();
    client.advance(1.1);
    EXPECT_EQ(application.getExitStatus(), 0);
    // A window 20 high gives an image of 40 rows, two for each unit.
    EXPECT_EQ(Image::FromPng(*platform::files::read(path))->height(), 40);

    client.expectLog("--screenshot lacks");
    arguments = {"--screenshot"};
    EXPECT_FALSE(WindowOptions::Take(arguments));
}

TEST_F(WindowTest, AnAlertIsModalAndAnswersOnceOnTheNextFrame) {
    const Ref<Alert> alert = showAlert(false);
    // An alert that can't be dismissed ignores both a tap beside it and Escape, yet neither
    // reaches the receiver below.
    input.tap({5, 5});
    input.pressKey(Key::Escape);
    EXPECT_TRUE(alert->isShown());

    input.tap({220, 300});
    // The tap on the confirm button has already settled the answer, so this adds no second one.
    // The handler itself waits for a frame, which is why the results are still empty.
    alert->dismiss();
    EXPECT_TRUE(results.empty());
    showAlert(false);
    input.tap({100, 300});
    showAlert(true);
    input.tap({5, 5});
    showAlert(true);
    input.pressKey(Key::Escape);
    client.frames(2);

    using enum AlertResult;
    EXPECT_EQ(results, (std::vector{Confirm, Cancel, Dismissed, Dismissed}));
    EXPECT_FALSE(Alert::Top());
    EXPECT_EQ(leakedEvents, 0);
}

TEST_F(WindowTest, TheRestartDialogRestartsAfterItsTimeout) {
    showRestartDialog({.timeout = 5, .title = "Oops"});
    showRestartDialog({.timeout = 1, .title = "Again"});
    // The second dialog neither replaces the first nor shortens its time: after 4.9 s "Oops" is
    // still on top, and the restart comes once its own 5 s are over.
    client.advance(4.9);
    EXPECT_EQ(Alert::Top()->options().title, "Oops");
    EXPECT_FALSE(application.getRestartRequest());
    client.advance(0.2);
    EXPECT_TRUE(application.getRestartRequest());
}

TEST_F(WindowTest, OnlyANoisyDeveloperAlertEndsTheApplication) {
    DeveloperAlerts& alerts = DeveloperAlerts::GetInstance();
    alerts.add(DeveloperAlerts::kUncategorized, "odd");
    alerts.add(DeveloperAlerts::kUncategorized, "odd");
    // Equal alerts share one entry with a count.
    ASSERT_EQ(alerts.list().size(), 1U);
    EXPECT_EQ(alerts.list()[0].count, 2);
    // A tap clears the list and is consumed. For an ordinary alert that is all, while a noisy one
    // also sets exit status 1.
    input.tap({5, 5});
    EXPECT_TRUE(alerts.list().empty());
    EXPECT_EQ(leakedEvents, 0);
    EXPECT_FALSE(application.getExitStatus());

    alerts.add(DeveloperAlerts::kNoisyTypes, "broken");
    input.tap({5, 5});
    EXPECT_EQ(application.getExitStatus(), 1);
}

} // namespace
} // namespace veldrane::gfx
