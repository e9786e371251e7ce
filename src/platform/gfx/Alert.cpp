/*
 * Keeps a stack of modal alerts, paints the newest one and routes input to it. Alert::Show pushes
 * onto the stack, and dismiss() takes the alert off again and queues its callback for the next
 * frame. Painting and hit testing each build an AlertLayout from the same options and window size,
 * so the boxes agree without being stored. The restart dialog is an ordinary alert whose callback
 * restarts the application, with an optional timer that dismisses it.
 */
#include "platform/gfx/Alert.h"

#include "base/Log.h"
#include "platform/app/Application.h"
#include "platform/gfx/Window.h"
#include "platform/input/Input.h"

#include <algorithm>

namespace veldrane::gfx {
namespace {

using input::Input;
using platform::Application;

constexpr double kWidth = 260;
constexpr double kPadding = 16;
constexpr double kGap = 8;
constexpr double kButtonHeight = 36;
constexpr double kRadius = 12;

constexpr Rgba kScrim{0, 0, 0, 150};
constexpr Rgba kPanel{246, 246, 249};
constexpr Rgba kInk{28, 30, 38};
constexpr Rgba kConfirmButton{42, 106, 214};
constexpr Rgba kCancelButton{222, 224, 232};

/// Where the parts of an alert lie, in points.
struct AlertLayout {
    // Works from the text heights outwards: the panel is sized to fit, centred on the screen, and
    // then filled from the top with title, message and buttons.
    AlertLayout(const AlertOptions& options, SizeF screen) {
        const double inner = kWidth - 2 * kPadding;
        // An empty text takes no room, not even the gap below it.
        const auto heightOf = [=](const Typeface& font, const std::string& text) {
            return text.empty() ? 0 : font.measure(text, inner).h + kGap;
        };
        const double titleHeight = heightOf(titleFont, options.title);
        // Everything but the message: 76 points plus the title, from two paddings of 16, a gap of
        // 8 and a button of 36.
        const double frameHeight = 2 * kPadding + titleHeight + kGap + kButtonHeight;
        // A long message gets what the screen has left, which keeps the buttons on it; paint()
        // clips the text to this box.
        const double messageHeight = std::min(heightOf(messageFont, options.message), screen.h - frameHeight);
        const double height = frameHeight + messageHeight;

        panel = {(screen.w - kWidth) / 2, (screen.h - height) / 2, kWidth, height};
        title = {panel.left() + kPadding, panel.top() + kPadding, inner, titleHeight};
        message = {title.left(), title.bottom(), inner, messageHeight};
        confirm = {title.left(), message.bottom() + kGap, inner, kButtonHeight};
        if (options.cancelText.empty())
            return;
        // The inner width is 228, so two buttons get (228 - 8) / 2 = 110 each.
        confirm.size.w = (inner - kGap) / 2;
        // Copied before confirm is moved, which puts cancel on the left and confirm 118 points to
        // its right.
        cancel = confirm;
        confirm.pos.x += confirm.size.w + kGap;
    }

    Typeface titleFont{{}, 14, {.bold = true}};
    Typeface messageFont{{}, 11};
    RectF panel;
    RectF title;
    RectF message;
    RectF confirm;
    std::optional<RectF> cancel;
};

void paintButton(Canvas& canvas, const RectF& box, const std::string& label, Rgba background, Rgba ink) {
    Typeface font({}, 12, {.bold = true});
    // Shrinks a label that is too wide and never enlarges one. In a button of 228 points a label
    // of 440 is drawn at (228 - 8) / 440, half the size. The lower bound of 1 avoids dividing by
    // zero for an empty label.
    font = font.withSize(font.size() * std::min((box.size.w - kGap) / std::max(font.measure(label), 1.0), 1.0));
    canvas.fillRect(box, background, kRadius - 4);
    canvas.drawText(font, label,
                    {box.left() + (box.size.w - font.measure(label)) / 2,
                     box.top() + (box.size.h - font.lineHeight()) / 2 + font.ascent()},
                    ink);
}

/// Holds the alerts that are up, draws the newest and keeps all input from the layers below.
class AlertStack {
public:
    AlertStack() {
        _connections +=
            Window::GetInstance().addPainter(input::Layer::Alerts, [this](Canvas& canvas) { paint(canvas); });
        // The handlers return whether an alert is up, not whether they acted on the event, so
        // input that does nothing here is swallowed too.
        _connections += Input::GetInstance().addReceiver(
            input::Layer::Alerts, {.cursor = [this](const input::Cursor& cursor) { return onCursor(cursor); },
                                   .key = [this](const input::KeyPress& press) { return onKey(press.key); },
                                   .text = [this](std::string_view) { return !shown.empty(); }});
    }

    Ref<Alert> top() const { return shown.empty() ? nullptr : shown.back(); }

    std::vector<Ref<Alert>> shown;

private:
    void paint(Canvas& canvas) const {
        if (shown.empty() || !canvas.isRasterizing())
            return;
        const Window& window = Window::GetInstance();
        const AlertOptions& options = top()->options();
        const AlertLayout layout(options, window.getFrame().size);
        // The layout is in points, while the canvas is scaled by the window's content scale.
        canvas.transform(Affine::Scale(window.getContentScale(), window.getContentScale()));
        canvas.fillRect(window.getFrame(), kScrim);
        canvas.fillRect(layout.panel, kPanel, kRadius);
        paintButton(canvas, layout.confirm, options.confirmText, kConfirmButton, kWhite);
        if (layout.cancel)
            paintButton(canvas, *layout.cancel, options.cancelText, kCancelButton, kInk);
        canvas.drawTextBlock(layout.titleFont, options.title, layout.title, kInk, TextAlign::Center);
        // The clip holds for whatever is drawn after it, so the message has to come last.
        canvas.clip(layout.message);
        canvas.drawTextBlock(layout.messageFont, options.message, layout.message, kInk, TextAlign::Center);
    }

    bool onCursor(const input::Cursor& cursor) const {
        // Holds the alert while dismiss() takes it off the stack.
        const Ref<Alert> alert = top();
        // An alert reacts to the release alone; the other phases are just kept from the layers
        // below.
        if (!alert || cursor.phase != input::CursorPhase::Up)
            return bool(alert);
        const AlertLayout layout(alert->options(), Window::GetInstance().getFrame().size);
        // Press and release must lie in the same box, so sliding off a button before letting go
        // cancels the tap.
        const auto tapped = [&](const RectF& box) {
            return box.contains(cursor.startLocation) && box.contains(cursor.changedLocation);
        };
        if (tapped(layout.confirm))
            alert->dismiss(AlertResult::Confirm);
        else if (layout.cancel && tapped(*layout.cancel))
            alert->dismiss(AlertResult::Cancel);
        else if (alert->options().dismissible && !layout.panel.contains(cursor.startLocation))
            alert->dismiss();
        return true;
    }

    // Enter confirms even an alert that is not dismissible; Escape needs that option.
    bool onKey(input::Key key) const {
        const Ref<Alert> alert = top();
        if (alert && key == input::Key::Enter)
            alert->dismiss(AlertResult::Confirm);
        else if (alert && key == input::Key::Escape && alert->options().dismissible)
            alert->dismiss();
        return bool(alert);
    }

    Connections _connections;
};

// The alert is still referenced here after it has closed, and showRestartDialog() relies on that
// to ignore later calls.
struct RestartState {
    Ref<Alert> alert;
    ScopedTimer timeout;
};

} // namespace

Ref<Alert> Alert::Show(AlertOptions options) {
    log::info("Alert: %s", options.title);
    const Ref<Alert> alert = make<Alert>(std::move(options));
    Runtime::get<AlertStack>().shown.push_back(alert);
    // From now on the stack swallows cursor events, so a press begun in a layer below would not
    // see its release there.
    Input::GetInstance().cancelCursors();
    return alert;
}

Ref<Alert> Alert::Top() {
    return Runtime::get<AlertStack>().top();
}

bool Alert::isShown() const {
    const std::vector<Ref<Alert>>& shown = Runtime::get<AlertStack>().shown;
    return std::find(shown.begin(), shown.end(), this) != shown.end();
}

void Alert::dismiss(AlertResult result) {
    // The stack may hold the last other reference. Without this one, the erase could destroy the
    // alert before _options is read.
    const Ref<Alert> self = this;
    // Nothing is erased for an alert that is already closed, so a second dismissal cannot queue
    // the callback again.
    if (std::erase(Runtime::get<AlertStack>().shown, self) > 0 && _options.onDismissed) {
        // The callback is moved out and no longer needs the alert to exist. Waiting a frame also
        // keeps it from running inside the input handler that closed the alert.
        Application::GetInstance().callNextFrame(
            [callback = std::exchange(_options.onDismissed, nullptr), result] { callback(result); });
    }
}

void showRestartDialog(RestartDialog dialog) {
    RestartState& state = Runtime::get<RestartState>();
    if (state.alert)
        return;
    // The result is ignored: the button and the timeout both lead to the restart.
    state.alert = Alert::Show({.title = std::move(dialog.title),
                               .message = std::move(dialog.body),
                               .confirmText = std::move(dialog.button),
                               .onDismissed = [](AlertResult) { Application::GetInstance().restart(); }});
    // If the user has answered before the timer fires, the dismissal finds the alert gone and does
    // nothing.
    if (dialog.timeout > 0)
        state.timeout = make<ZRTimer>(dialog.timeout, [alert = state.alert] { alert->dismiss(); });
}

} // namespace veldrane::gfx
