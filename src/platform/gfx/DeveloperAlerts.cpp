/*
 * Collects alerts and shows them over the whole canvas until a press or the Escape key dismisses
 * them. The constructor hooks painting and input to the same layer; `add` fills the list that both
 * of them consult, and an empty list makes them do nothing visible. Once an alert has been fatal,
 * dismissing ends the application with status 1.
 */
#include "platform/gfx/DeveloperAlerts.h"

#include "base/Printf.h"
#include "platform/app/Application.h"
#include "platform/gfx/Window.h"
#include "platform/input/Input.h"

#include <algorithm>

namespace veldrane::gfx {
namespace {

constexpr std::size_t kMostAlerts = 50;
constexpr Rgba kBackground{110, 14, 20, 240};
constexpr Rgba kHeading{255, 214, 140};

} // namespace

DeveloperAlerts::DeveloperAlerts() {
    const auto takes = [this](bool dismisses) {
        // Read before dismissing, which empties the list; otherwise the very press that closes the
        // alerts would answer false.
        const bool shown = !_alerts.empty();
        if (dismisses)
            dismiss();
        return shown;
    };
    constexpr auto kLayer = input::Layer::DeveloperAlerts;
    _connections += Window::GetInstance().addPainter(kLayer, [this](Canvas& canvas) { paint(canvas); });
    _connections += input::Input::GetInstance().addReceiver(
        kLayer, {.cursor = [=](const input::Cursor& cursor) { return takes(cursor.phase == input::CursorPhase::Down); },
                 .key = [=](const input::KeyPress& press) { return takes(press.key == input::Key::Escape); }});
}

void DeveloperAlerts::add(std::string_view category, std::string_view message) {
    // Set ahead of the limit on alerts, so a fatal one counts even when the list is full. Repeats
    // of a listed alert also go on counting then.
    _fatal = _fatal || category == kNoisyTypes;
    const auto same = std::find_if(_alerts.begin(), _alerts.end(), [&](const DeveloperAlert& alert) {
        return alert.category == category && alert.message == message;
    });
    if (same != _alerts.end())
        ++same->count;
    else if (_alerts.size() < kMostAlerts)
        _alerts.push_back({std::string(category), std::string(message)});
}

void DeveloperAlerts::dismiss() {
    _alerts.clear();
    if (_fatal)
        platform::Application::GetInstance().exit(1);
}

void DeveloperAlerts::paint(Canvas& canvas) const {
    if (_alerts.empty() || !canvas.isRasterizing())
        return;
    const double point = Window::GetInstance().getPointScale();
    const double margin = 8 * point;
    // The height stays 0 because `drawTextBlock` uses only the position and width. Each `write`
    // moves the top down by the wrapped height and half a margin, so the order of calls is the
    // layout.
    RectF box(margin, margin, canvas.size().w - 2 * margin, 0);
    const auto write = [&](const Typeface& font, std::string_view text, Rgba color) {
        canvas.drawTextBlock(font, text, box, color);
        box.pos.y += font.measure(text, box.size.w).h + margin / 2;
    };

    const Typeface heading({}, 10 * point, {.bold = true});
    canvas.fillRect({{}, canvas.size()}, kBackground);
    write(heading, _fatal ? "Tap to quit" : "Tap to go on", kWhite);
    for (const DeveloperAlert& alert : _alerts) {
        write(heading, alert.count > 1 ? formatText("%s (%d times)", alert.category, alert.count) : alert.category,
              kHeading);
        write(Typeface("monospace", 8 * point), alert.message, kWhite);
    }
}

} // namespace veldrane::gfx
