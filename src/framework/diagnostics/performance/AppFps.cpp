/*
 * Keeps running figures of the frame rate and shows them in a debug document. PerfInfo owns an
 * AppFps without a timer and drives it from its own one-second tick, writing the text to the "fps"
 * element. RunDebugCommand opens or closes that document by way of a weak reference kept in the
 * runtime.
 */
#include "framework/diagnostics/performance/AppFps.h"

#include "base/Printf.h"
#include "framework/scene/SceneManager.h"
#include "framework/ui/documents/Documents.h"
#include "platform/app/Application.h"
#include "platform/rml/Context.h"

#include <algorithm>
#include <cmath>

namespace veldrane {

namespace {

constexpr std::string_view kDocument = "perf_info.rml";

struct DebugDocument {
    Weak<rml::Document> instance;
};

class PerfInfo final : public DocumentController {
    void onLoad() override {
        every(1, [this] {
            _meter.update();
            document().SetElementText("fps", _meter.getFpsText());
        });
        closeOnClick("fps");
    }

    void onUnload() override {
        if (const Value onClosed = param("on_close_func"_k); onClosed.isFunction())
            onClosed();
    }

    AppFps _meter{false};
};

} // namespace

AppFps::AppFps(bool useRepeatingTimer, std::function<void()> onUpdate) : _onUpdate(std::move(onUpdate)) {
    if (useRepeatingTimer)
        _timer = make<ZRTimer>(1.0, true, [this] { update(); });
    // The first sample is taken here, so the callback can run before the constructor has returned.
    update();
}

void AppFps::RegisterDocument() {
    Documents::Register<PerfInfo>(kDocument);
}

void AppFps::RunDebugCommand() {
    if (const Ref<rml::Document> open = Runtime::get<DebugDocument>().instance.lock())
        return open->Close();
    // PerfInfo calls this from onUnload. It clears the reference, so a closed document that
    // something still holds is not taken for an open one.
    const Value forget = Value::function([] {
        if (auto* shown = Runtime::find<DebugDocument>())
            shown->instance.reset();
    });
    const auto document =
        SceneManager::GetInstance().getUIContext().loadDocument(kDocument, {{"on_close_func", forget}});
    Runtime::get<DebugDocument>().instance = document;
    if (document)
        document->Show();
}

std::string AppFps::getFpsText() const {
    if (_samples.count == 0)
        return {};
    return formatText("FPS: %d (%d/%.2f/%d)", std::floor(_samples.last), std::floor(_samples.min), _samples.average,
                      std::floor(_samples.max));
}

void AppFps::update() {
    const double fps = platform::Application::GetInstance().getFramesPerSecond();
    // The first sample serves as its own minimum and maximum; from the initial 0, the minimum
    // could never rise.
    const Samples before = _samples.count > 0 ? _samples : Samples{.min = fps, .max = fps};
    // The old average is weighted by its count: 60 over two samples, then 30, gives (60 * 2 + 30)
    // / 3 = 50.
    _samples = {.last = fps,
                .min = std::min(before.min, fps),
                .max = std::max(before.max, fps),
                .average = (before.average * before.count + fps) / (before.count + 1),
                .count = before.count + 1};
    // Called through a copy, because the callback may call clear(), which empties _onUpdate.
    if (const auto callback = _onUpdate)
        callback();
}

void AppFps::clear() {
    _timer.cancel();
    _samples = {};
    _onUpdate = nullptr;
}

} // namespace veldrane
